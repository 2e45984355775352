#pragma once
// The main window: a GTK window whose overlay holds the front end's web view
// (browser views are laid over it later).
#include "core/dispatcher.h"
#include "core/events.h"
#include "platform/file_drops.h"
#include "platform/gtk/owned.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>

namespace gw::platform::gtk {

struct MainWindowOptions {
  std::string start_uri;    // the front end's entry page
  bool automation = false;  // started by a WebDriver: allow it to drive the main view
  // Runs in the main view before any page script, in every document it loads.
  std::string document_start_script;
  // Sent with every page of the app's own scheme.
  std::string content_security_policy;
  // Told about files dragged onto the window; without it the window takes no file drops.
  std::function<void(const FileDrop&)> file_drop;
};

class MainWindow {
 public:
  MainWindow(GtkApplication* app, const Dispatcher& dispatcher, EventHub& events, const MainWindowOptions& options);
  ~MainWindow();

  GtkWindow* window() const { return window_; }
  GtkOverlay* overlay() const { return overlay_; }
  WebKitWebView* view() const { return view_.get(); }
  WebKitWebContext* context() const { return context_.get(); }
  WebKitNetworkSession* network_session() const { return session_.get(); }
  const std::string& label() const { return label_; }

 private:
  std::string label_;
  GtkWindow* window_ = nullptr;
  GtkOverlay* overlay_ = nullptr;
  // Released after the events target is cleared (see the destructor), view first.
  Owned<WebKitWebContext> context_;
  Owned<WebKitNetworkSession> session_;
  Owned<WebKitWebView> view_;
  std::unique_ptr<EventEmitter> events_;
  EventHub& hub_;
};

// Whether `uri` is the app's own front end (the embedded origin, or the
// development server when the app was started against it).
bool is_front_end_uri(const std::string& uri, const std::string& start_uri);

// Keeps the view on the front end's pages: every other navigation, of any
// frame, by any means (a form, a meta refresh, a script), is refused and logged.
void keep_to_front_end(WebKitWebView* view, const std::string& start_uri);

}  // namespace gw::platform::gtk
