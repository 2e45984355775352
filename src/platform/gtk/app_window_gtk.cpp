/*
 * Answers questions about the main window, and acts on it, by asking GTK or the X server afresh on
 * each call; no window state is cached. The methods reach the window through window(), which
 * dereferences whatever main_window_ returns, so callers must see is_open() answer true first.
 * Sizes come from widget allocations, while screen and cursor positions need an X11 display and
 * fail on any other. Focus is also pushed: watch_window_focus hooks a property notification and
 * emits an event for each change.
 */
#include "platform/gtk/app_window_gtk.h"

#include "platform/gtk/main_window.h"
#include "platform/gtk/owned.h"

#include <gdk/x11/gdkx.h>
// Xlib defines Status as a macro for int; below, Status is the host's own.
#undef Status

namespace gw::platform::gtk {

namespace {

// A window has no surface until it is realized; it then counts as having no state bits set, so
// Minimized reads false.
GdkToplevelState toplevel_state(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  return surface != nullptr ? gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) : GdkToplevelState(0);
}

// These are allocated sizes in GTK's logical pixels, zero until the widget has been laid out.
Size size_of(GtkWidget* widget) { return {gtk_widget_get_width(widget), gtk_widget_get_height(widget)}; }

}  // namespace

std::string AppWindowGtk::label() const { return window().label(); }

std::vector<MonitorInfo> AppWindowGtk::monitors() const {
  std::vector<MonitorInfo> out;
  GListModel* list = gdk_display_get_monitors(gtk_widget_get_display(GTK_WIDGET(window().window())));
  for (guint i = 0; i < g_list_model_get_n_items(list); ++i) {
    // g_list_model_get_item hands out a new reference, which adopt releases on each pass; the list
    // itself is borrowed from the display and must not be released.
    Owned<GdkMonitor> monitor = adopt(GDK_MONITOR(g_list_model_get_item(list, i)));
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor.get(), &geometry);
    const char* connector = gdk_monitor_get_connector(monitor.get());
    out.push_back({connector != nullptr ? std::optional<std::string>(connector) : std::nullopt,
                   {geometry.x, geometry.y},
                   {geometry.width, geometry.height},
                   gdk_monitor_get_scale_factor(monitor.get())});
  }
  return out;
}

// The overlay is the window's content area, so this size leaves out whatever the window draws
// around it; outer_size measures the window widget itself.
Size AppWindowGtk::inner_size() const { return size_of(GTK_WIDGET(window().overlay())); }
Size AppWindowGtk::outer_size() const { return size_of(GTK_WIDGET(window().window())); }

// GTK 4 keeps window positions to the display server; X11 can be asked directly,
// Wayland does not tell clients where their windows are.
Result<Point> AppWindowGtk::screen_position() const {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window().window()));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window().window()));
  if (surface == nullptr || !GDK_IS_X11_DISPLAY(display))
    return Result<Point>::failure("window position is not available on this display server");
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  Window child;
  int x = 0, y = 0;
  // Translates the window's own origin (0, 0) into root window coordinates. Xlib works in device
  // pixels, unlike the logical pixels of size_of.
  XTranslateCoordinates(xdisplay, gdk_x11_surface_get_xid(surface), DefaultRootWindow(xdisplay), 0, 0, &x, &y, &child);
  return Point{x, y};
}

Result<Point> AppWindowGtk::cursor_position() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window().window()));
  if (!GDK_IS_X11_DISPLAY(display))
    return Result<Point>::failure("cursor position is not available on this display server");
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  Window root, child;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned mask = 0;
  // Only the root-relative pair is used; the other out arguments are there because Xlib writes to
  // all of them.
  XQueryPointer(xdisplay, DefaultRootWindow(xdisplay), &root, &child, &root_x, &root_y, &win_x, &win_y, &mask);
  return Point{root_x, root_y};
}

int AppWindowGtk::scale_factor() const { return gtk_widget_get_scale_factor(GTK_WIDGET(window().window())); }

std::string AppWindowGtk::theme() const {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window().window()));
  gboolean prefer_dark = FALSE;
  Owned<char> theme_name;
  // g_object_get is variadic, so the OutParam must be cast to char** by hand. The temporary gives
  // the string to theme_name when this statement ends, which is why it is read only afterwards.
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               static_cast<char**>(out(theme_name)), nullptr);
  std::string name = theme_name ? theme_name.get() : "";
  // Either sign is enough: "Adwaita-dark" gives dark even with the preference off, while "Adwaita"
  // needs the preference on.
  bool dark = prefer_dark || name.find("dark") != std::string::npos || name.find("Dark") != std::string::npos;
  return dark ? "dark" : "light";
}

std::string AppWindowGtk::title() const {
  const char* title = gtk_window_get_title(window().window());
  return title != nullptr ? title : "";
}

bool AppWindowGtk::flag(WindowFlag flag) const {
  GtkWindow* w = window().window();
  switch (flag) {
    case WindowFlag::Focused:
      return gtk_window_is_active(w);
    case WindowFlag::Visible:
      return gtk_widget_get_visible(GTK_WIDGET(w));
    case WindowFlag::Minimized:
      return (toplevel_state(w) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
    case WindowFlag::Maximized:
      return gtk_window_is_maximized(w);
    case WindowFlag::Fullscreen:
      return gtk_window_is_fullscreen(w);
    case WindowFlag::Decorated:
      return gtk_window_get_decorated(w);
    case WindowFlag::Resizable:
      return gtk_window_get_resizable(w);
    case WindowFlag::Closable:
      return gtk_window_get_deletable(w);
    case WindowFlag::Enabled:
      return gtk_widget_get_sensitive(GTK_WIDGET(w));
    // GTK 4 offers no "keep above"; the app never asks the window manager for it.
    case WindowFlag::AlwaysOnTop:
      return false;
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return false;
}

void AppWindowGtk::toggle_maximize() {
  GtkWindow* w = window().window();
  if (gtk_window_is_maximized(w))
    gtk_window_unmaximize(w);
  else
    gtk_window_maximize(w);
}

// Takes the same path as the user's close button: a close-request handler can still keep the
// window open.
void AppWindowGtk::close() { gtk_window_close(window().window()); }

void AppWindowGtk::set_view_visible(bool visible) { gtk_widget_set_visible(GTK_WIDGET(window().view()), visible); }

Size AppWindowGtk::view_size() const { return size_of(GTK_WIDGET(window().view())); }

void AppWindowGtk::toggle_devtools() {
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(window().view());
  if (webkit_web_inspector_is_attached(inspector))
    webkit_web_inspector_close(inspector);
  else
    webkit_web_inspector_show(inspector);
}

void watch_window_focus(MainWindow& window, EventEmitter& events) {
  struct Watch {
    EventEmitter* events;
    std::string label;
  };
  // The signal connection owns this and deletes it when the handler is disconnected or the window
  // is finalized. The label is a copy, but the emitter is only pointed to and must outlive the
  // connection.
  auto* watch = new Watch{&events, window.label()};
  g_signal_connect_data(
      window.window(), "notify::is-active", G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer data) {
        auto* w = static_cast<Watch*>(data);
        w->events->emit("window-focus-changed",
                        {{"label", w->label}, {"focused", bool(gtk_window_is_active(GTK_WINDOW(object)))}});
      }),
      watch, [](gpointer data, GClosure*) { delete static_cast<Watch*>(data); }, GConnectFlags(0));
}

}  // namespace gw::platform::gtk
