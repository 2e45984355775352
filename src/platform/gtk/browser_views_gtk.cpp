#include "platform/gtk/browser_views_gtk.h"

#include "platform/gtk/owned_webkit.h"

#include "core/app_config.h"
#include "core/log_throttle.h"
#include "core/logger.h"

#include <gdk/x11/gdkx.h>
// Xlib defines Status as a macro for int; below, Status is the host's own.
#undef Status

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gw::platform::gtk {

namespace {

const log::Logger kLog("gridwren::platform::browser_views");
// A page can try thousands of refused navigations or downloads a second; the
// log gets one line per second for each kind, with the count.
log::Throttle g_refused_navigations(kLog, log::Level::Warn);
log::Throttle g_refused_downloads(kLog, log::Level::Warn);

constexpr const char* kStuckReason = "the page stopped answering, so its web process was ended";
constexpr const char* kDownloadReason = "the address is a download, and browser views do not download files";

// Until the front end places it, an embedded view is a single pixel in the
// corner of its window, so that it draws no attention.
constexpr GdkRectangle kInitialRect{0, 0, 1, 1};
constexpr int kStandaloneWidth = 1024;
constexpr int kStandaloneHeight = 768;

Status failure(std::string text) { return Status::failure(std::move(text)); }

std::string not_found(std::string_view label) { return "no browser view with label '" + std::string(label) + "'"; }

// The address without its fragment.
std::string_view without_fragment(std::string_view address) { return address.substr(0, address.find('#')); }

void log_function_outcome(GObject* source, GAsyncResult* result, gpointer) {
  Owned<GError> error;
  Owned<JSCValue> value =
      adopt(webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, out(error)));
  if (error) kLog.debug(std::string("in-page navigation did not run: ") + error->message);
}

// Hands the address to the page's own location, for moves the page makes
// without loading anything: a jump to a fragment, a javascript: address. The
// address travels as an argument, never as code.
void assign_location_in_page(WebKitWebView* web_view, const std::string& address) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "address", "s", address.c_str());
  webkit_web_view_call_async_javascript_function(web_view, "window.location.href = address;", -1,
                                                 g_variant_dict_end(&arguments), nullptr, nullptr, nullptr,
                                                 log_function_outcome, nullptr);
}

std::string theme_css(ViewTheme theme) {
  return theme == ViewTheme::Dark ? ":root { color-scheme: dark !important; }"
                                  : ":root { color-scheme: light !important; }";
}

// An empty document: what a new view shows, and not a page of anyone's.
bool is_blank(std::string_view address) { return address == "about:blank" || address == "about:srcdoc"; }

// A script's answer comes back here on the UI thread; `data` is the heap copy of its ScriptDone.
void on_script_answer(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<BrowserViews::ScriptDone> done(static_cast<BrowserViews::ScriptDone*>(data));
  Owned<GError> error;
  Owned<JSCValue> value =
      adopt(webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, out(error)));
  if (error) return (*done)(Result<std::string>::failure(error->message));
  if (!value || !jsc_value_is_string(value.get())) {
    return (*done)(Result<std::string>::failure("the script's value is not a string"));
  }
  Owned<char> text = adopt(jsc_value_to_string(value.get()));
  (*done)(std::string(text.get()));
}

// Content-Disposition: attachment asks the browser to save the answer, not show it.
bool is_attachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* disposition = headers != nullptr ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  return disposition != nullptr && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

// Remembers a load the policy stopped (a page can stop thousands: the latest few suffice).
void remember_refused_load(std::vector<std::string>& refused, const std::string& address) {
  constexpr std::size_t kKept = 20;
  if (refused.size() == kKept) refused.erase(refused.begin());
  refused.push_back(address);
}

}  // namespace

// The navigation a command started and follows. A view follows one at a
// time: starting another supersedes it.
struct Follower {
  NavigationId id = 0;
  NavigationListener listener;
  // Load events that arrive before this navigation's own start belong to the
  // page it replaces (its last "finished", the cancellation of its load).
  bool started = false;
  bool committed = false;  // its document (or a later one the page moved to) exists
  std::string address;     // the address asked for; empty for history and reload
};

// A page script handed to a view before its first page committed.
struct WaitingScript {
  std::string body;
  BrowserViews::ScriptDone done;
};

struct BrowserViewsGtk::View {
  BrowserViewsGtk* owner = nullptr;
  std::string label;
  Owned<WebKitWebView> reference;     // the view's own reference, released with the View
  WebKitWebView* web_view = nullptr;  // reference.get()
  GtkOverlay* overlay = nullptr;      // embedded: the window the view lies over
  GtkWindow* window = nullptr;        // standalone: the view's own window
  GdkRectangle rect = kInitialRect;
  bool has_document = false;  // the first page has committed (or failed)
  std::vector<WaitingScript> waiting_scripts;
  std::vector<std::string> refused_downloads;
  // Loads this view's policy stopped; WebKit reports each as failed later,
  // when another navigation may already be followed.
  std::vector<std::string> refused_loads;
  Owned<WebKitUserStyleSheet> theme_sheet;
  std::optional<Follower> follower;
};

BrowserViewsGtk::BrowserViewsGtk(OverlayLookup overlays, BrowserViewsGtkOptions options)
    : overlays_(std::move(overlays)), options_(std::move(options)) {
  if (options_.app_origin.empty()) options_.app_origin = std::string(config::kAppOrigin);
}

BrowserViewsGtk::~BrowserViewsGtk() {
  *alive_ = false;
  close_all();
  if (session_) g_signal_handlers_disconnect_by_data(session_.get(), this);
}

void BrowserViewsGtk::close_all() {
  std::vector<std::string> labels;
  for (const auto& [label, view] : views_) labels.push_back(label);
  for (const auto& label : labels) close(label);
  for (GtkOverlay* overlay : watched_overlays_) {
    g_signal_handlers_disconnect_by_data(overlay, this);
    g_object_weak_unref(G_OBJECT(overlay), on_overlay_finalized, this);
  }
  watched_overlays_.clear();
}

void BrowserViewsGtk::ensure_engine() {
  if (context_) return;
  // A context of their own: the app's scheme is registered only in the main
  // view's. An ephemeral session: cookies, cache and storage live in memory
  // and go with the session, so nothing a page stores reaches the main view
  // or the next start.
  context_ = adopt(webkit_web_context_new());
  session_ = adopt(webkit_network_session_new_ephemeral());
  g_signal_connect(session_.get(), "download-started", G_CALLBACK(on_download_started), this);
}

BrowserViewsGtk::View* BrowserViewsGtk::find(std::string_view label) const {
  auto it = views_.find(label);
  return it == views_.end() ? nullptr : it->second.get();
}

WebKitWebView* BrowserViewsGtk::web_view(std::string_view label) const {
  View* view = find(label);
  return view != nullptr ? view->web_view : nullptr;
}

bool BrowserViewsGtk::window_exists(std::string_view label) const {
  return find(label) != nullptr || overlays_(label) != nullptr;
}

bool BrowserViewsGtk::view_exists(std::string_view label) const { return find(label) != nullptr; }

Status BrowserViewsGtk::create(const ViewRequest& request) {
  if (window_exists(request.label)) return failure("a window with label '" + request.label + "' already exists");

  auto view = std::make_unique<View>();
  view->owner = this;
  view->label = request.label;

  ensure_engine();
  // Each view has its own content manager, for its theme sheet. It registers
  // no message handler: a page has nothing of the host to call.
  Owned<WebKitUserContentManager> manager_reference = adopt(webkit_user_content_manager_new());
  WebKitUserContentManager* manager = manager_reference.get();
  view->reference =
      retain(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "network-session",
                                          session_.get(), "user-content-manager", manager, nullptr)));
  view->web_view = view->reference.get();

  g_signal_connect(view->web_view, "load-changed", G_CALLBACK(on_load_changed), view.get());
  g_signal_connect(view->web_view, "load-failed", G_CALLBACK(on_load_failed), view.get());
  g_signal_connect(view->web_view, "decide-policy", G_CALLBACK(on_decide_policy), view.get());
  g_signal_connect(view->web_view, "script-dialog", G_CALLBACK(on_script_dialog), view.get());
  g_signal_connect(view->web_view, "notify::is-loading", G_CALLBACK(on_loading_changed), view.get());

  View* raw = view.get();
  views_.emplace(request.label, std::move(view));
  if (request.theme && *request.theme != ViewTheme::Auto) set_theme(request.label, *request.theme);

  GtkOverlay* overlay = request.embed_in ? overlays_(*request.embed_in) : nullptr;
  if (overlay != nullptr) {
    raw->overlay = overlay;
    watch_overlay(overlay);
    gtk_overlay_add_overlay(overlay, GTK_WIDGET(raw->web_view));
  } else {
    raw->window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_title(raw->window, request.title.c_str());
    gtk_window_set_default_size(raw->window, kStandaloneWidth, kStandaloneHeight);
    gtk_window_set_child(raw->window, GTK_WIDGET(raw->web_view));
    g_signal_connect(raw->window, "destroy", G_CALLBACK(on_standalone_destroyed), raw);
    gtk_window_present(raw->window);
  }
  kLog.debug("browser view '" + request.label + "' created" +
             (overlay != nullptr ? " over its parent" : " standalone"));
  return ok_status();
}

Result<std::optional<NavigationId>> BrowserViewsGtk::navigate(std::string_view label, const NavigationTarget& target,
                                                              NavigationListener listener) {
  using Started = Result<std::optional<NavigationId>>;
  View* view = find(label);
  if (view == nullptr) return Started::failure(not_found(label));
  WebKitWebView* web_view = view->web_view;
  const char* shown = webkit_web_view_get_uri(web_view);
  const std::string current = shown != nullptr ? shown : "";

  std::string address;
  switch (target.kind) {
    case NavigationTarget::Kind::Back:
      if (!webkit_web_view_can_go_back(web_view)) return std::optional<NavigationId>();
      break;
    case NavigationTarget::Kind::Forward:
      if (!webkit_web_view_can_go_forward(web_view)) return std::optional<NavigationId>();
      break;
    case NavigationTarget::Kind::Reload:
      if (current.empty()) return std::optional<NavigationId>();
      break;
    case NavigationTarget::Kind::Address: {
      // Relative addresses mean what they mean to the page shown now.
      address = target.address;
      if (!current.empty()) {
        Owned<char> resolved =
            adopt(g_uri_resolve_relative(current.c_str(), target.address.c_str(), G_URI_FLAGS_NONE, nullptr));
        if (resolved) address = resolved.get();
      }
      const bool script_address = g_ascii_strncasecmp(address.c_str(), "javascript:", 11) == 0;
      if (!script_address && !is_browsable_address(address)) {
        g_refused_navigations.write("browser view '" + std::string(label) + "' refused to open '" + address + "'");
        return Started::failure(refused_address_text(address));
      }
      const bool page_only = script_address || (address.find('#') != std::string::npos && !current.empty() &&
                                                without_fragment(address) == without_fragment(current));
      if (page_only) {
        // Nothing is loaded, so no load event would ever come.
        assign_location_in_page(web_view, address);
        return std::optional<NavigationId>();
      }
      break;
    }
  }

  // The navigation this one replaces learns so before anything else happens.
  if (view->follower) {
    Follower superseded = std::move(*view->follower);
    view->follower.reset();
    superseded.listener(NavigationEvent{NavigationEvent::Kind::Superseded, current, {}});
    view = find(label);  // the listener may have closed the view
    if (view == nullptr) return Started::failure(not_found(label));
  }
  const NavigationId id = ++last_navigation_id_;
  view->follower = Follower{id, std::move(listener), false, false, address};
  switch (target.kind) {
    case NavigationTarget::Kind::Back:
      webkit_web_view_go_back(web_view);
      break;
    case NavigationTarget::Kind::Forward:
      webkit_web_view_go_forward(web_view);
      break;
    case NavigationTarget::Kind::Reload:
      webkit_web_view_reload(web_view);
      break;
    case NavigationTarget::Kind::Address:
      webkit_web_view_load_uri(web_view, address.c_str());
      break;
  }
  return std::optional<NavigationId>(id);
}

void BrowserViewsGtk::stop_following(std::string_view label, NavigationId id) {
  View* view = find(label);
  if (view != nullptr && view->follower && view->follower->id == id) view->follower.reset();
}

void BrowserViewsGtk::end_following(View& view, const NavigationEvent& event) {
  if (!view.follower) return;
  Follower ended = std::move(*view.follower);
  view.follower.reset();
  ended.listener(event);
}

void BrowserViewsGtk::run_call(View& view, const std::string& body, ScriptDone done) {
  // The main world: `evaluate` and the network-idle wait must see the page's own objects.
  webkit_web_view_call_async_javascript_function(view.web_view, body.data(), static_cast<gssize>(body.size()), nullptr,
                                                 nullptr, nullptr, nullptr, on_script_answer,
                                                 new ScriptDone(std::move(done)));
}

Status BrowserViewsGtk::call_script(std::string_view label, std::string_view body, ScriptDone done) {
  View* view = find(label);
  if (view == nullptr) return failure(not_found(label));
  if (!view->has_document) {
    view->waiting_scripts.push_back(WaitingScript{std::string(body), std::move(done)});
    return ok_status();
  }
  run_call(*view, std::string(body), std::move(done));
  return ok_status();
}

void BrowserViewsGtk::restart_if_stuck(std::string_view label, std::chrono::milliseconds probe,
                                       std::function<void(bool restarted)> done) {
  struct Probe {
    bool ended = false;
    std::function<void(bool)> done;
  };
  auto state = std::make_shared<Probe>(Probe{false, std::move(done)});
  auto end = [state](bool restarted) {
    if (state->ended) return;
    state->ended = true;
    state->done(restarted);
  };
  // Any answer, even an error, shows the page's process still works.
  if (!call_script(label, "return 'answering';", [end](const Result<std::string>&) { end(false); })) return end(false);
  std::weak_ptr<bool> alive = alive_;
  run_after(probe, [this, alive, label = std::string(label), end, state] {
    if (state->ended) return;
    if (alive.expired()) return end(false);
    View* view = find(label);
    if (view != nullptr) restart(*view);
    end(view != nullptr);
  });
}

void BrowserViewsGtk::restart(View& view) {
  const char* shown = webkit_web_view_get_uri(view.web_view);
  const std::string address = shown != nullptr ? shown : "";
  kLog.warn("browser view '" + view.label + "' stopped answering; ending its web process");
  webkit_web_view_terminate_web_process(view.web_view);
  // A fresh web process starts with the next load.
  if (is_browsable_address(address)) {
    kLog.info("browser view '" + view.label + "' loads '" + address + "' again");
    webkit_web_view_load_uri(view.web_view, address.c_str());
  } else {
    kLog.warn("browser view '" + view.label + "' left blank: '" + address + "' cannot be loaded again");
  }
  // Last: the listener may close the view.
  end_following(view, NavigationEvent{NavigationEvent::Kind::Failed, "", kStuckReason});
}

std::vector<std::string> BrowserViewsGtk::take_refused_downloads(std::string_view label) {
  View* view = find(label);
  if (view == nullptr) return {};
  return std::exchange(view->refused_downloads, {});
}

Result<std::string> BrowserViewsGtk::current_url(std::string_view label) const {
  View* view = find(label);
  if (view == nullptr) return Result<std::string>::failure(not_found(label));
  const char* uri = webkit_web_view_get_uri(view->web_view);
  if (uri == nullptr) return Result<std::string>::failure("the view has no address yet");
  return std::string(uri);
}

Result<std::string> BrowserViewsGtk::current_title(std::string_view label) const {
  View* view = find(label);
  if (view == nullptr) return Result<std::string>::failure(not_found(label));
  const char* title = webkit_web_view_get_title(view->web_view);
  return std::string(title != nullptr ? title : "");
}

Status BrowserViewsGtk::set_size(std::string_view label, double width, double height) {
  View* view = find(label);
  if (view == nullptr) return failure(not_found(label));
  if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) {
    return failure("invalid size " + std::to_string(width) + " x " + std::to_string(height));
  }
  view->rect.width = static_cast<int>(std::lround(width));
  view->rect.height = static_cast<int>(std::lround(height));
  if (view->overlay != nullptr) {
    gtk_widget_queue_allocate(GTK_WIDGET(view->overlay));
  } else {
    gtk_window_set_default_size(view->window, view->rect.width, view->rect.height);
  }
  return ok_status();
}

std::pair<double, double> BrowserViewsGtk::overlay_screen_origin(GtkOverlay* overlay) {
  GtkWidget* widget = GTK_WIDGET(overlay);
  GtkNative* native = gtk_widget_get_native(widget);
  if (native == nullptr) return {0, 0};
  graphene_point_t inside{0, 0};
  graphene_point_t in_native{0, 0};
  if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &inside, &in_native)) in_native = inside;
  double surface_dx = 0, surface_dy = 0;
  gtk_native_get_surface_transform(native, &surface_dx, &surface_dy);
  double x = in_native.x + surface_dx;
  double y = in_native.y + surface_dy;
  // Only X11 tells a client where its windows are; elsewhere the window's own
  // corner is the best origin there is.
  GdkSurface* surface = gtk_native_get_surface(native);
  GdkDisplay* display = gtk_widget_get_display(widget);
  if (surface != nullptr && GDK_IS_X11_DISPLAY(display)) {
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    Window child;
    int root_x = 0, root_y = 0;
    XTranslateCoordinates(xdisplay, gdk_x11_surface_get_xid(surface), DefaultRootWindow(xdisplay), 0, 0, &root_x,
                          &root_y, &child);
    const double scale = gdk_surface_get_scale_factor(surface);
    x += root_x / scale;
    y += root_y / scale;
  }
  return {x, y};
}

Status BrowserViewsGtk::set_position(std::string_view label, double screen_x, double screen_y) {
  View* view = find(label);
  if (view == nullptr) return failure(not_found(label));
  if (!std::isfinite(screen_x) || !std::isfinite(screen_y)) return failure("invalid position");
  if (view->overlay != nullptr) {
    auto [origin_x, origin_y] = overlay_screen_origin(view->overlay);
    view->rect.x = static_cast<int>(std::lround(screen_x - origin_x));
    view->rect.y = static_cast<int>(std::lround(screen_y - origin_y));
    gtk_widget_queue_allocate(GTK_WIDGET(view->overlay));
    return ok_status();
  }
  // A standalone window: GTK 4 leaves placement to the display server; X11 takes a request.
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(view->window));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(view->window));
  if (surface != nullptr && GDK_IS_X11_DISPLAY(display)) {
    const double scale = gdk_surface_get_scale_factor(surface);
    XMoveWindow(gdk_x11_display_get_xdisplay(display), gdk_x11_surface_get_xid(surface),
                static_cast<int>(std::lround(screen_x * scale)), static_cast<int>(std::lround(screen_y * scale)));
  }
  return ok_status();
}

Status BrowserViewsGtk::set_visible(std::string_view label, bool visible) {
  View* view = find(label);
  if (view == nullptr) return failure(not_found(label));
  GtkWidget* widget = view->overlay != nullptr ? GTK_WIDGET(view->web_view) : GTK_WIDGET(view->window);
  gtk_widget_set_visible(widget, visible);
  return ok_status();
}

Status BrowserViewsGtk::close(std::string_view label) {
  View* view = find(label);
  if (view == nullptr) return failure(not_found(label));
  // Take the view out of the table first: destroying a standalone window calls back.
  auto owned = std::move(views_.find(label)->second);
  views_.erase(views_.find(label));
  g_signal_handlers_disconnect_by_data(owned->web_view, owned.get());
  if (owned->overlay != nullptr) {
    gtk_overlay_remove_overlay(owned->overlay, GTK_WIDGET(owned->web_view));
  } else if (owned->window != nullptr) {
    g_signal_handlers_disconnect_by_data(owned->window, owned.get());
    gtk_window_destroy(owned->window);
  }
  webkit_web_view_try_close(owned->web_view);
  end_following(*owned, NavigationEvent{NavigationEvent::Kind::Failed, "", "the view was closed"});
  return ok_status();
}

Status BrowserViewsGtk::set_theme(std::string_view label, ViewTheme theme) {
  View* view = find(label);
  if (view == nullptr) return failure(not_found(label));
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view->web_view);
  if (view->theme_sheet) {
    webkit_user_content_manager_remove_style_sheet(manager, view->theme_sheet.get());
    view->theme_sheet.reset();
  }
  if (theme == ViewTheme::Auto) return ok_status();
  // WebKitGTK has no per-view appearance switch; a user style sheet that sets
  // the root's color-scheme makes the page's default colours, form controls
  // and scroll bars light or dark.
  view->theme_sheet = adopt(webkit_user_style_sheet_new(theme_css(theme).c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                        WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr));
  webkit_user_content_manager_add_style_sheet(manager, view->theme_sheet.get());
  return ok_status();
}

std::string BrowserViewsGtk::app_origin() const { return options_.app_origin; }

void BrowserViewsGtk::run_after(std::chrono::milliseconds delay, std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void BrowserViewsGtk::set_load_observer(LoadObserver observer) { load_observer_ = std::move(observer); }

void BrowserViewsGtk::watch_overlay(GtkOverlay* overlay) {
  if (!watched_overlays_.insert(overlay).second) return;
  g_signal_connect(overlay, "get-child-position", G_CALLBACK(on_child_position), this);
  g_object_weak_ref(G_OBJECT(overlay), on_overlay_finalized, this);
}

void BrowserViewsGtk::on_overlay_finalized(gpointer self, GObject* overlay) {
  static_cast<BrowserViewsGtk*>(self)->watched_overlays_.erase(reinterpret_cast<GtkOverlay*>(overlay));
}

gboolean BrowserViewsGtk::on_child_position(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation,
                                            gpointer self) {
  for (const auto& [label, view] : static_cast<BrowserViewsGtk*>(self)->views_) {
    if (view->overlay == overlay && GTK_WIDGET(view->web_view) == child) {
      *allocation = view->rect;
      return TRUE;
    }
  }
  return FALSE;  // not one of ours: the overlay places it
}

void BrowserViewsGtk::on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer data) {
  auto* view = static_cast<View*>(data);
  const char* shown = webkit_web_view_get_uri(web_view);
  const std::string uri = shown != nullptr ? shown : "";
  if (event == WEBKIT_LOAD_REDIRECTED) {
    kLog.debug("browser view '" + view->label + "' redirected to '" + uri + "'");
    // The engine follows some redirects to other schemes without asking the
    // policy (to file:, which it then never loads): stopped here.
    if (!is_browsable_address(uri) && !is_blank(uri)) {
      webkit_web_view_stop_loading(web_view);
      view->owner->refuse_navigation(*view, uri);
    }
    return;
  }
  if (!view->has_document && (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED)) {
    view->has_document = true;
    auto scripts = std::move(view->waiting_scripts);
    view->waiting_scripts.clear();
    for (auto& script : scripts) view->owner->run_call(*view, script.body, std::move(script.done));
  }
  if (view->owner->load_observer_) {
    PageLoadEvent stage = event == WEBKIT_LOAD_STARTED     ? PageLoadEvent::Started
                          : event == WEBKIT_LOAD_COMMITTED ? PageLoadEvent::Committed
                                                           : PageLoadEvent::Finished;
    view->owner->load_observer_(view->label, stage, uri);
  }
  if (!view->follower) return;
  if (event == WEBKIT_LOAD_STARTED) view->follower->started = true;
  if (event == WEBKIT_LOAD_COMMITTED && view->follower->started) {
    // WebKit answers some refusals (a restricted port such as 9) with an
    // empty page instead of a failure.
    if (uri == "about:blank" && !view->follower->address.empty() && view->follower->address != uri) {
      const std::string asked = view->follower->address;
      return end_following(*view, NavigationEvent{NavigationEvent::Kind::Failed, asked, "refused by the web engine"});
    }
    view->follower->committed = true;
    // A copy: the listener may stop following, start another navigation or close the view.
    NavigationListener listener = view->follower->listener;
    listener(NavigationEvent{NavigationEvent::Kind::Committed, uri, {}});
  }
}

void BrowserViewsGtk::on_loading_changed(WebKitWebView* web_view, GParamSpec*, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (webkit_web_view_is_loading(web_view) || !view->follower || !view->follower->started ||
      view->follower->committed) {
    return;
  }
  // The engine dropped the load without a page and without a failure: it does
  // so for a server redirect to a local file. The navigation fails now, not at its limit.
  const std::string asked = view->follower->address;
  end_following(*view, NavigationEvent{NavigationEvent::Kind::Failed, asked, "the load ended without a page"});
}

gboolean BrowserViewsGtk::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* view = static_cast<View*>(data);
  const std::string address = uri != nullptr ? uri : "";
  // An address of another scheme fails for that reason, whatever the engine's words.
  const std::string reason = !is_browsable_address(address) && !is_blank(address) ? refused_address_text(address)
                             : error != nullptr                                   ? error->message
                                                                                  : "unknown error";
  kLog.debug("browser view '" + view->label + "' failed to load '" + address + "': " + reason);
  if (view->owner->load_observer_) view->owner->load_observer_(view->label, PageLoadEvent::Failed, address);
  // A cancelled load was replaced by another one: by a later navigation (which
  // told the follower when it began), or by the page moving on by itself, whose
  // new page the follower then hears about. Any other failure is the
  // follower's own, even one refused before its load started (a blocked port):
  // the error page WebKit shows next must not pass for the page asked for.
  const bool cancelled =
      error != nullptr && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  // A load the view's own policy stopped was dealt with when it was stopped.
  if (error != nullptr &&
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    auto refused = std::find(view->refused_loads.begin(), view->refused_loads.end(), address);
    if (refused != view->refused_loads.end()) {
      view->refused_loads.erase(refused);
      return TRUE;
    }
  }
  if (view->follower && !cancelled) {
    end_following(*view, NavigationEvent{NavigationEvent::Kind::Failed, address, reason});
  }
  // No error page: the view keeps the page it had, and the command that asked
  // says why the new one did not come. (WebKit's error page would be one more
  // load, and its commit could pass for the next navigation's.)
  return TRUE;
}

gboolean BrowserViewsGtk::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* answer = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(answer);
    if (webkit_response_policy_decision_is_mime_type_supported(answer) && !is_attachment(response)) return FALSE;
    // What the engine cannot show it would save: refused, in every frame.
    const char* uri = webkit_uri_response_get_uri(response);
    const std::string address = uri != nullptr ? uri : "";
    const bool own_page = webkit_response_policy_decision_is_main_frame_main_resource(answer);
    webkit_policy_decision_ignore(decision);
    remember_refused_load(view->refused_loads, address);
    view->owner->refuse_download(view, address);
    if (own_page && view->follower && view->follower->started && !view->follower->committed) {
      end_following(*view, NavigationEvent{NavigationEvent::Kind::Failed, address, kDownloadReason});
    }
    return TRUE;
  }
  // Navigations of every frame, and pages asking for new windows.
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri != nullptr ? uri : "";
  if (is_browsable_address(address) || is_blank(address)) return FALSE;
  webkit_policy_decision_ignore(decision);
  view->owner->refuse_navigation(*view, address);
  return TRUE;
}

void BrowserViewsGtk::refuse_navigation(View& view, const std::string& address) {
  g_refused_navigations.write("browser view '" + view.label + "' refused to open '" + address + "'");
  remember_refused_load(view.refused_loads, address);
  // Before its page committed, the only navigation of the main frame is the
  // one being followed (a redirect of it): it fails now, not at its time limit.
  if (view.follower && view.follower->started && !view.follower->committed) {
    end_following(view, NavigationEvent{NavigationEvent::Kind::Failed, address, refused_address_text(address)});
  }
}

void BrowserViewsGtk::refuse_download(View* view, const std::string& address) {
  const std::string where = view != nullptr ? "browser view '" + view->label + "'" : "a browser view";
  g_refused_downloads.write("refused a download in " + where + ": '" + address + "'");
  // Kept for the agent to read; a page starting thousands keeps only the latest few.
  constexpr std::size_t kKept = 20;
  if (view == nullptr) return;
  if (view->refused_downloads.size() == kKept) view->refused_downloads.erase(view->refused_downloads.begin());
  view->refused_downloads.push_back(address);
}

void BrowserViewsGtk::on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer self) {
  // Whatever reached the download stage (a link with a download attribute, a
  // script-made blob) is cancelled before it has a destination, so nothing is written.
  auto* views = static_cast<BrowserViewsGtk*>(self);
  webkit_download_cancel(download);
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  WebKitWebView* source = webkit_download_get_web_view(download);
  View* view = nullptr;
  for (const auto& [label, candidate] : views->views_) {
    if (candidate->web_view == source) view = candidate.get();
  }
  views->refuse_download(view, uri != nullptr ? uri : "");
}

gboolean BrowserViewsGtk::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  // A page cannot hold a navigation with "leave this page?": the answer is always yes.
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
  webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  return TRUE;
}

void BrowserViewsGtk::on_standalone_destroyed(GtkWidget*, gpointer data) {
  // The user closed the view's own window: the view is gone.
  auto* view = static_cast<View*>(data);
  view->window = nullptr;
  view->owner->forget(view);
}

void BrowserViewsGtk::forget(View* view) {
  auto it = views_.find(view->label);
  if (it == views_.end() || it->second.get() != view) return;
  auto owned = std::move(it->second);
  views_.erase(it);
  g_signal_handlers_disconnect_by_data(owned->web_view, owned.get());
  end_following(*owned, NavigationEvent{NavigationEvent::Kind::Failed, "", "the view was closed"});
}

}  // namespace gw::platform::gtk
