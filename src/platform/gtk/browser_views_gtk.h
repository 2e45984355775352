#pragma once
// Browser views on WebKitGTK: each view is a WebKitWebView laid over an app
// window's GtkOverlay (or, when its parent window is unknown, a top-level
// window of its own). The pages are untrusted: they run in a web context and
// an ephemeral network session of the views' own (nothing shared with the main
// view, nothing kept after the views object goes), open http and https pages
// only, never download, and have no message handler of the host to call.
#include "platform/browser_views.h"
#include "platform/gtk/owned.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace gw::platform::gtk {

struct BrowserViewsGtkOptions {
  std::string app_origin;  // empty: the app's embedded origin
};

class BrowserViewsGtk final : public BrowserViews {
 public:
  // Answers the overlay of the app window with that label, or null.
  using OverlayLookup = std::function<GtkOverlay*(std::string_view parent_label)>;

  explicit BrowserViewsGtk(OverlayLookup overlays, BrowserViewsGtkOptions options = {});
  ~BrowserViewsGtk() override;
  BrowserViewsGtk(const BrowserViewsGtk&) = delete;
  BrowserViewsGtk& operator=(const BrowserViewsGtk&) = delete;

  bool window_exists(std::string_view label) const override;
  bool view_exists(std::string_view label) const override;
  Status create(const ViewRequest& request) override;
  Result<std::optional<NavigationId>> navigate(std::string_view label, const NavigationTarget& target,
                                               NavigationListener listener) override;
  void stop_following(std::string_view label, NavigationId id) override;
  Status call_script(std::string_view label, std::string_view body, ScriptDone done) override;
  void restart_if_stuck(std::string_view label, std::chrono::milliseconds probe,
                        std::function<void(bool restarted)> done) override;
  std::vector<std::string> take_refused_downloads(std::string_view label) override;
  Result<std::string> current_url(std::string_view label) const override;
  Result<std::string> current_title(std::string_view label) const override;
  Status set_size(std::string_view label, double width, double height) override;
  Status set_position(std::string_view label, double screen_x, double screen_y) override;
  Status set_visible(std::string_view label, bool visible) override;
  Status close(std::string_view label) override;
  Status set_theme(std::string_view label, ViewTheme theme) override;
  std::string app_origin() const override;
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void set_load_observer(LoadObserver observer) override;

  // The views' own web context and network session (made with the first view);
  // for tests that check what the views can and cannot see.
  WebKitNetworkSession* network_session() const { return session_.get(); }
  // Closes every view and lets go of the windows they were laid over (before the toolkit shuts down).
  void close_all();

  // The widget of a view (null when there is none); for the window layer and tests.
  WebKitWebView* web_view(std::string_view label) const;
  // Where the top-left corner of an overlay sits on screen, in logical pixels.
  static std::pair<double, double> overlay_screen_origin(GtkOverlay* overlay);

  struct View;

 private:
  View* find(std::string_view label) const;
  void watch_overlay(GtkOverlay* overlay);
  void forget(View* view);
  // Tells the view's follower, if any, that its navigation ended without a page.
  static void end_following(View& view, const NavigationEvent& event);
  static gboolean on_child_position(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation, gpointer self);
  static void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer data);
  static gboolean on_load_failed(WebKitWebView* web_view, WebKitLoadEvent event, gchar* uri, GError* error,
                                 gpointer data);
  static void on_loading_changed(WebKitWebView* web_view, GParamSpec* property, gpointer data);
  static gboolean on_decide_policy(WebKitWebView* web_view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data);
  static gboolean on_script_dialog(WebKitWebView* web_view, WebKitScriptDialog* dialog, gpointer data);
  static void on_download_started(WebKitNetworkSession* session, WebKitDownload* download, gpointer self);
  // Makes the views' context and session, once.
  void ensure_engine();
  void refuse_navigation(View& view, const std::string& address);
  void refuse_download(View* view, const std::string& address);
  void restart(View& view);
  void run_call(View& view, const std::string& body, ScriptDone done);
  static void on_standalone_destroyed(GtkWidget* window, gpointer data);
  static void on_overlay_finalized(gpointer self, GObject* overlay);

  OverlayLookup overlays_;
  BrowserViewsGtkOptions options_;
  Owned<WebKitWebContext> context_;
  Owned<WebKitNetworkSession> session_;
  // Timers and script answers that outlive this object find it gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  LoadObserver load_observer_;
  std::map<std::string, std::unique_ptr<View>, std::less<>> views_;
  std::set<GtkOverlay*> watched_overlays_;
  NavigationId last_navigation_id_ = 0;
};

}  // namespace gw::platform::gtk
