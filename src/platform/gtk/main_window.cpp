/*
 * Builds the main window around one web view and keeps that view on the front end's pages. The
 * constructor makes the web context, the network session and the view in that order, since each
 * needs the one before, then attaches the policy, bridge and event emitter before any page loads.
 * The GTK window comes next and is presented empty; the view joins it after the first frame. The
 * destructor first cuts the event hub off, then releases the web objects in reverse.
 */
#include "platform/gtk/main_window.h"

#include "core/app_config.h"
#include "core/folders.h"
#include "core/log_throttle.h"
#include "core/logger.h"
#include "platform/gtk/asset_scheme.h"
#include "platform/gtk/bridge.h"
#include "platform/gtk/event_emitter.h"
#include "platform/gtk/file_drop_target.h"
#include "platform/gtk/first_paint.h"
#include "platform/gtk/owned_webkit.h"

namespace gw::platform::gtk {

namespace {

const log::Logger kLog("gridwren::platform::window");

std::string origin_of(const std::string& uri) {
  auto scheme_end = uri.find("://");
  if (scheme_end == std::string::npos) return uri;
  auto path_start = uri.find('/', scheme_end + 3);
  return path_start == std::string::npos ? uri : uri.substr(0, path_start);
}

// The sessions owned by WebKit are retained and the new one is adopted, so the caller holds one
// reference in each case. With no data folder it falls back to WebKit's default session.
Owned<WebKitNetworkSession> make_session(WebKitWebContext* context, bool automation) {
  if (automation) return retain(webkit_web_context_get_network_session_for_automation(context));
  auto data = folders::data_dir();
  if (!data) return retain(webkit_network_session_get_default());
  std::string storage = (*data / "webview").string();
  std::string cache = (*data / "webview-cache").string();
  // The front end's stores persist in local storage: keep it in the app's own folder.
  return adopt(webkit_network_session_new(storage.c_str(), cache.c_str()));
}

// An injected form, meta refresh or script must not move the app's own view to
// another site: it keeps to the front end's pages. (Links the user clicks open
// in the desktop's browser through the opener, never in this view.)
gboolean on_main_view_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                             gpointer start_uri) {
  // Response decisions are of another class, so the cast below would not fit them; FALSE leaves
  // them to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  // Static, so that the refusals of all calls share one throttle.
  static log::Throttle refused(kLog, log::Level::Warn);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri != nullptr ? uri : "";
  if (is_front_end_uri(address, *static_cast<const std::string*>(start_uri))) return FALSE;
  webkit_policy_decision_ignore(decision);
  refused.write("the main view refused to open '" + address + "'");
  // TRUE tells WebKit that the decision is made; otherwise its default handler would go on to
  // decide.
  return TRUE;
}

// Gives the driver the existing main view when it asks for a new one, so tests run against the
// real window.
WebKitWebView* automation_view_for(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  kLog.info("automation session started");
  Owned<WebKitApplicationInfo> info = adopt(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), std::string(config::kProductName).c_str());
  webkit_application_info_set_version(info.get(), identity::kVersionMajor, identity::kVersionMinor,
                                      identity::kVersionPatch);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view_for), view);
}

}  // namespace

bool is_front_end_uri(const std::string& uri, const std::string& start_uri) {
  std::string app_origin(config::kAppOrigin);
  if (uri.rfind(app_origin + "/", 0) == 0 || uri == app_origin) return true;
  std::string start_origin = origin_of(start_uri);
  return start_origin != app_origin && (uri.rfind(start_origin + "/", 0) == 0 || uri == start_origin);
}

// The handler gets its own copy of the start URI, deleted when the signal is disconnected or the
// view is finalized, so the caller's string may go at once.
void keep_to_front_end(WebKitWebView* view, const std::string& start_uri) {
  g_signal_connect_data(
      view, "decide-policy", G_CALLBACK(on_main_view_policy), new std::string(start_uri),
      [](gpointer start, GClosure*) { delete static_cast<std::string*>(start); }, GConnectFlags(0));
}

MainWindow::MainWindow(GtkApplication* app, const Dispatcher& dispatcher, EventHub& events,
                       const MainWindowOptions& options)
    : label_(config::kMainWindowLabel), hub_(events) {
  context_ = adopt(webkit_web_context_new());
  register_asset_scheme(context_.get(), options.content_security_policy);
  // Must come before make_session(), because the context has an automation session to give only
  // once automation is allowed.
  if (options.automation) webkit_web_context_set_automation_allowed(context_.get(), TRUE);
  session_ = make_session(context_.get(), options.automation);

  // A new view is floating: retain() sinks it, so the window's container takes a second reference.
  view_ =
      retain(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "network-session",
                                          session_.get(), "is-controlled-by-automation", options.automation, nullptr)));
  WebKitWebView* view = view_.get();
  if (options.automation)
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started), view);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, TRUE);

  if (!options.document_start_script.empty()) {
    // The two null lists set no limit on addresses, so the script runs in every top-level
    // document, but not in embedded frames.
    Owned<WebKitUserScript> script =
        adopt(webkit_user_script_new(options.document_start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script.get());
  }

  keep_to_front_end(view, options.start_uri);
  // Copied because the bridge keeps the check beyond this constructor, when `options` may be gone.
  std::string start = options.start_uri;
  attach_bridge(view, dispatcher, label_, [start](const std::string& uri) { return is_front_end_uri(uri, start); });
  events_ = std::make_unique<ViewEventEmitter>(view);
  hub_.set_target(events_.get());

  // GTK owns its toplevel windows, and the window owns the overlay, so both are kept as plain
  // pointers and not released in the destructor.
  window_ = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(window_, std::string(config::kMainWindowTitle).c_str());
  gtk_window_set_default_size(window_, config::kMainWindowWidth, config::kMainWindowHeight);
  gtk_widget_set_size_request(GTK_WIDGET(window_), config::kMainWindowMinWidth, config::kMainWindowMinHeight);

  overlay_ = GTK_OVERLAY(gtk_overlay_new());
  gtk_window_set_child(window_, GTK_WIDGET(overlay_));
  if (options.file_drop) attach_file_drop_target(window_, view, options.file_drop);

  // The window shows at once in the page's colours; the view and its page follow the window's first frame.
  paint_before_page(window_, view);
  gtk_window_present(window_);
  load_page_after_first_frame(window_, overlay_, view, options.start_uri);
  kLog.info("main window opened on '" + options.start_uri + "'");
}

MainWindow::~MainWindow() {
  // The hub outlives this window and holds a plain pointer to the emitter, so it must be cleared
  // before the emitter is freed. Delivery jobs already queued keep their own share of the view and
  // can still run afterwards.
  hub_.set_target(nullptr);
  events_.reset();
  view_.reset();
  session_.reset();
  context_.reset();
}

}  // namespace gw::platform::gtk
