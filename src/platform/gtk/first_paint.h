#pragma once
// Paints the main window and its view in the page's background colour before the page loads.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace gw::platform::gtk {

void paint_before_page(GtkWindow* window, WebKitWebView* view);

}  // namespace gw::platform::gtk
