/*
 * Registers the operations that read and change the main window and its web view, and reports the
 * window's focus changes as events. Each operation is built by window_op, which looks the window
 * up at call time, checks the requested label and only then runs the query; flag narrows this to
 * yes-or-no questions. The queries read GTK state directly, except for the window and pointer
 * positions, which come from Xlib and fail on any other display server. Focus reporting stands
 * apart from the commands: it hangs on a GTK signal and carries its own small heap record.
 */
#include "platform/gtk/window_facility.h"

#include "platform/gtk/main_window.h"

#include <gdk/x11/gdkx.h>

namespace gw::platform::gtk {

namespace {

// A call without a label means the main window, so front-end code with one window need not name
// it.
struct LabelArgs {
  std::string label;
  static LabelArgs decode(const ArgReader& r) { return {r.optional_or<std::string>("label", "main")}; }
};

using WindowQuery = std::function<Outcome(MainWindow&)>;

// Wraps a query as an inline command. The getter is stored and called anew on each invocation, so
// registration can run before the window exists and no window pointer is kept between calls.
Command window_op(std::string name, std::function<MainWindow*()> main_window, WindowQuery query) {
  Command c = sync_command<LabelArgs>(std::move(name), Execution::Inline,
                                      [main_window, query](const LabelArgs& args, const Caller&) {
                                        MainWindow* w = main_window();
                                        // The null test must come first, as label() needs a
                                        // window. Both cases give the same failure: a call with
                                        // label "other" gets "window not found: other", and so
                                        // does a call for "main" made before the window exists.
                                        if (w == nullptr || args.label != w->label())
                                          return Outcome::failure("window not found: " + args.label);
                                        return query(*w);
                                      });
  c.facility = true;
  c.needs_window = true;
  return c;
}

// A window has no surface until it is realized; the state is then empty, so any flag tested
// against it reads as unset.
GdkToplevelState toplevel_state(MainWindow& w) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(w.window()));
  return surface != nullptr ? gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) : GdkToplevelState(0);
}

// Sizes are in GTK's application pixels, not device pixels, and are 0 for a widget that has not
// been laid out yet.
json size_of(GtkWidget* widget) {
  return {{"width", gtk_widget_get_width(widget)}, {"height", gtk_widget_get_height(widget)}};
}

// GTK 4 keeps window positions to the display server; X11 can be asked directly,
// Wayland does not tell clients where their windows are.
Outcome x11_window_origin(MainWindow& w) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(w.window()));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window()));
  // This must precede the gdk_x11 calls below, which are valid only for an X11 display and an
  // existing surface.
  if (surface == nullptr || !GDK_IS_X11_DISPLAY(display))
    return Outcome::failure("window position is not available on this display server");
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  Window child;
  int x = 0, y = 0;
  // Translating the window's own (0, 0) into root coordinates gives its place on the screen. Its
  // plain X geometry would not do, because a window manager may put it inside a frame window and
  // the geometry is relative to that parent.
  XTranslateCoordinates(xdisplay, gdk_x11_surface_get_xid(surface), DefaultRootWindow(xdisplay), 0, 0, &x, &y, &child);
  return Outcome::success(json{{"x", x}, {"y", y}});
}

Outcome cursor_position(MainWindow& w) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window()));
  if (!GDK_IS_X11_DISPLAY(display)) return Outcome::failure("cursor position is not available on this display server");
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  Window root, child;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned mask = 0;
  // The root window is the one queried, so root_x and root_y are screen coordinates wherever the
  // pointer is. The other results are unused, but Xlib needs somewhere to write them.
  XQueryPointer(xdisplay, DefaultRootWindow(xdisplay), &root, &child, &root_x, &root_y, &win_x, &win_y, &mask);
  return Outcome::success(json{{"x", root_x}, {"y", root_y}});
}

// Dark if the application preference is set or the theme's name contains "dark" or "Dark":
// "Adwaita-dark" is dark by name alone, while "Adwaita" is dark only with the preference.
std::string theme_of(MainWindow& w) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(w.window()));
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  // g_object_get hands back a newly allocated copy of the string property, which is why it is
  // freed once the std::string has its own copy. The closing nullptr ends the variable argument
  // list.
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name, nullptr);
  std::string name = theme_name != nullptr ? theme_name : "";
  g_free(theme_name);
  bool dark = prefer_dark || name.find("dark") != std::string::npos || name.find("Dark") != std::string::npos;
  return dark ? "dark" : "light";
}

// Describes the monitors of the widget's display as a JSON array, empty when the display lists
// none. The list belongs to the display and is not released here.
json monitors(GtkWidget* widget) {
  json out = json::array();
  GListModel* list = gdk_display_get_monitors(gtk_widget_get_display(widget));
  for (guint i = 0; i < g_list_model_get_n_items(list); ++i) {
    // Unlike the list, each item comes with a new reference that the loop must give back.
    auto* monitor = GDK_MONITOR(g_list_model_get_item(list, i));
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    const char* connector = gdk_monitor_get_connector(monitor);
    // The connector name can be null and then becomes a JSON null. The string belongs to the
    // monitor, so it is copied into the JSON before the reference is dropped.
    out.push_back({{"name", connector != nullptr ? json(connector) : json(nullptr)},
                   {"position", {{"x", geometry.x}, {"y", geometry.y}}},
                   {"size", {{"width", geometry.width}, {"height", geometry.height}}},
                   {"scaleFactor", gdk_monitor_get_scale_factor(monitor)}});
    g_object_unref(monitor);
  }
  return out;
}

// Turns a boolean test into a window operation, so the lookup and label check stay in window_op
// alone.
Command flag(std::string name, std::function<MainWindow*()> mw, std::function<bool(MainWindow&)> test) {
  return window_op(std::move(name), std::move(mw), [test](MainWindow& w) { return Outcome::success(test(w)); });
}

}  // namespace

void register_window_facility(CommandRegistry& r, std::function<MainWindow*()> mw) {
  auto win = [](MainWindow& w) { return GTK_WIDGET(w.window()); };
  r.add(window_op("window.list", mw, [](MainWindow& w) { return Outcome::success(json::array({w.label()})); }));
  r.add(window_op("window.monitors", mw, [win](MainWindow& w) { return Outcome::success(monitors(win(w))); }));
  // The inner size is measured on the overlay, the outer size below on the whole window widget.
  r.add(window_op("window.inner_size", mw, [](MainWindow& w) { return Outcome::success(size_of(GTK_WIDGET(w.overlay()))); }));
  r.add(window_op("window.outer_size", mw, [win](MainWindow& w) { return Outcome::success(size_of(win(w))); }));
  r.add(window_op("window.inner_position", mw, x11_window_origin));
  r.add(window_op("window.outer_position", mw, x11_window_origin));
  r.add(window_op("window.scale_factor", mw,
                  [win](MainWindow& w) { return Outcome::success(gtk_widget_get_scale_factor(win(w))); }));
  r.add(window_op("window.theme", mw, [](MainWindow& w) { return Outcome::success(theme_of(w)); }));
  r.add(window_op("window.title", mw, [](MainWindow& w) {
    const char* title = gtk_window_get_title(w.window());
    return Outcome::success(title != nullptr ? title : "");
  }));
  r.add(window_op("window.cursor_position", mw, cursor_position));
  r.add(flag("window.is_focused", mw, [](MainWindow& w) { return gtk_window_is_active(w.window()); }));
  r.add(flag("window.is_visible", mw, [win](MainWindow& w) { return gtk_widget_get_visible(win(w)); }));
  // GtkWindow has no getter for the minimized state, so it is read from the surface's state bits.
  r.add(flag("window.is_minimized", mw, [](MainWindow& w) { return (toplevel_state(w) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0; }));
  r.add(flag("window.is_maximized", mw, [](MainWindow& w) { return gtk_window_is_maximized(w.window()); }));
  r.add(flag("window.is_fullscreen", mw, [](MainWindow& w) { return gtk_window_is_fullscreen(w.window()); }));
  r.add(flag("window.is_decorated", mw, [](MainWindow& w) { return gtk_window_get_decorated(w.window()); }));
  r.add(flag("window.is_resizable", mw, [](MainWindow& w) { return gtk_window_get_resizable(w.window()); }));
  r.add(flag("window.is_closable", mw, [](MainWindow& w) { return gtk_window_get_deletable(w.window()); }));
  r.add(flag("window.is_enabled", mw, [win](MainWindow& w) { return gtk_widget_get_sensitive(win(w)); }));
  // GTK 4 offers no "keep above"; the app never asks the window manager for it.
  r.add(flag("window.is_always_on_top", mw, [](MainWindow&) { return false; }));
  // GTK passes the change to the window system as a request, so success means it was asked for;
  // the window may still report its old state just afterwards.
  r.add(window_op("window.toggle_maximize", mw, [](MainWindow& w) {
    if (gtk_window_is_maximized(w.window())) gtk_window_unmaximize(w.window());
    else gtk_window_maximize(w.window());
    return Outcome::success();
  }));
  // Not on the permission list: the front end is refused, the host may use it.
  r.add(window_op("window.close", mw, [](MainWindow& w) {
    // This acts like the user's close button: it raises close-request, and a handler of that
    // signal can keep the window open. Success therefore does not prove that it closed.
    gtk_window_close(w.window());
    return Outcome::success();
  }));

  // The main window's own web view; browser views have commands of their own.
  r.add(window_op("webview.list", mw, [](MainWindow& w) { return Outcome::success(json::array({w.label()})); }));
  // Showing and hiding act on the web view widget alone; the window around it stays as it is.
  r.add(window_op("webview.show", mw, [](MainWindow& w) {
    gtk_widget_set_visible(GTK_WIDGET(w.view()), TRUE);
    return Outcome::success();
  }));
  r.add(window_op("webview.hide", mw, [](MainWindow& w) {
    gtk_widget_set_visible(GTK_WIDGET(w.view()), FALSE);
    return Outcome::success();
  }));
  r.add(window_op("webview.size", mw, [](MainWindow& w) { return Outcome::success(size_of(GTK_WIDGET(w.view()))); }));
  r.add(window_op("webview.toggle_devtools", mw, [](MainWindow& w) {
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(w.view());
    if (webkit_web_inspector_is_attached(inspector)) webkit_web_inspector_close(inspector);
    else webkit_web_inspector_show(inspector);
    return Outcome::success();
  }));
}

// The emitter is kept by address and must outlive the signal connection. The label is copied once
// here, so events carry the label the window had at this call.
void watch_window_focus(MainWindow& window, EventEmitter& events) {
  struct Watch {
    EventEmitter* events;
    std::string label;
  };
  auto* watch = new Watch{&events, window.label()};
  // The full connect call is used for its destroy notifier: GLib runs it when the handler is
  // disconnected or the window goes away, and that frees the Watch. The unary plus turns the
  // captureless lambda into the plain function pointer G_CALLBACK needs.
  g_signal_connect_data(
      window.window(), "notify::is-active",
      G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer data) {
        auto* w = static_cast<Watch*>(data);
        w->events->emit("window-focus-changed",
                        {{"label", w->label}, {"focused", bool(gtk_window_is_active(GTK_WINDOW(object)))}});
      }),
      watch, [](gpointer data, GClosure*) { delete static_cast<Watch*>(data); }, GConnectFlags(0));
}

}  // namespace gw::platform::gtk
