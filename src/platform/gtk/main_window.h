#pragma once
// The main window: a GTK window whose overlay holds the front end's web view
// (browser views are laid over it later).
#include "app/host.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

namespace gw::platform::gtk {

struct MainWindowOptions {
  std::string start_uri;    // the front end's entry page
  bool automation = false;  // started by a WebDriver: allow it to drive the main view
  // Runs in the main view before any page script, in every document it loads.
  std::string document_start_script;
};

class MainWindow {
 public:
  MainWindow(GtkApplication* app, Host& host, const MainWindowOptions& options);
  ~MainWindow();

  GtkWindow* window() const { return window_; }
  GtkOverlay* overlay() const { return overlay_; }
  WebKitWebView* view() const { return view_; }
  WebKitWebContext* context() const { return context_; }
  WebKitNetworkSession* network_session() const { return session_; }
  const std::string& label() const { return label_; }

 private:
  std::string label_;
  GtkWindow* window_ = nullptr;
  GtkOverlay* overlay_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitNetworkSession* session_ = nullptr;
  std::unique_ptr<EventEmitter> events_;
  Host& host_;
};

// Whether `uri` is the app's own front end (the embedded origin, or the
// development server when the app was started against it).
bool is_front_end_uri(const std::string& uri, const std::string& start_uri);

}  // namespace gw::platform::gtk
