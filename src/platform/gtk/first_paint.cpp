#include "platform/gtk/first_paint.h"

#include "app/folders.h"
#include "app/window_paint.h"
#include "platform/gtk/owned.h"

#include <string>

namespace gw::platform::gtk {

namespace {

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
