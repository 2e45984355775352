#include "platform/gtk/first_paint.h"

#include "core/folders.h"
#include "platform/gtk/owned.h"
#include "platform/window_paint.h"

#include <string>

namespace gw::platform::gtk {

namespace {

// Long enough for a first frame on a busy machine, short enough not to be noticed when none comes.
constexpr guint kNoFrameWaitMs = 500;

struct PendingPage {
  Owned<GtkOverlay> overlay;
  Owned<WebKitWebView> view;
  std::string uri;
  Owned<GdkFrameClock> clock;
  gulong after_paint = 0;
  guint no_frame = 0;
};

// Once, from the first of: the first frame, the wait. Runs from idle, outside the frame's paint.
void load_pending(PendingPage* pending) {
  if (pending->after_paint != 0) g_signal_handler_disconnect(pending->clock.get(), pending->after_paint);
  if (pending->no_frame != 0) g_source_remove(pending->no_frame);
  pending->after_paint = 0;
  pending->no_frame = 0;
  g_idle_add_once(
      [](gpointer data) {
        auto* p = static_cast<PendingPage*>(data);
        GtkWidget* view = GTK_WIDGET(p->view.get());
        gtk_overlay_set_child(p->overlay.get(), view);
        // The window took the keyboard focus while it had nothing to give it to: the page gets it, as it
        // would have had the view been there from the start.
        GtkRoot* root = gtk_widget_get_root(view);
        if (root != nullptr && gtk_root_get_focus(root) == nullptr) gtk_widget_grab_focus(view);
        webkit_web_view_load_uri(p->view.get(), p->uri.c_str());
        delete p;
      },
      pending);
}

// As the page's "system" choice sees it: WebKitGTK answers prefers-color-scheme from these settings.
bool desktop_prefers_dark() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return false;
  gboolean prefer_dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, nullptr);
  return prefer_dark != FALSE;
}

}  // namespace

void paint_before_page(GtkWindow* window, WebKitWebView* view) {
  std::optional<ThemeChoice> choice;
  if (auto data = folders::data_dir()) choice = saved_theme_choice(*data);
  const Rgb colour = window_background(paints_dark(choice, desktop_prefers_dark()));

  // The view draws this until the page paints its own background; the window behind it shows through
  // before the view has a frame at all.
  GdkRGBA rgba{colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, 1.0f};
  webkit_web_view_set_background_color(view, &rgba);

  char css[96];
  g_snprintf(css, sizeof css, "window.gridwren-main { background-color: #%02x%02x%02x; }", colour.red, colour.green,
             colour.blue);
  Owned<GtkCssProvider> provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1);
  gtk_style_context_add_provider_for_display(gtk_widget_get_display(GTK_WIDGET(window)),
                                             GTK_STYLE_PROVIDER(provider.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_widget_add_css_class(GTK_WIDGET(window), "gridwren-main");
}

}  // namespace gw::platform::gtk

namespace gw::platform::gtk {

void load_page_after_first_frame(GtkWindow* window, GtkOverlay* overlay, WebKitWebView* view, std::string uri) {
  auto* pending = new PendingPage{retain(overlay), retain(view), std::move(uri), {}, 0, 0};
  pending->no_frame = g_timeout_add_once(
      kNoFrameWaitMs,
      [](gpointer data) {
        auto* p = static_cast<PendingPage*>(data);
        p->no_frame = 0;
        load_pending(p);
      },
      pending);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window));
  if (clock == nullptr) return;  // not realized: the wait loads it
  pending->clock = retain(clock);
  pending->after_paint =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](PendingPage* p) { load_pending(p); }), pending);
}

}  // namespace gw::platform::gtk
