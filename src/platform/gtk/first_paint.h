#pragma once
// The main window's first frame: the page's background colour at once, the page after it.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

namespace gw::platform::gtk {

// Paints the window and the view in the page's background colour, in the theme the page will show.
void paint_before_page(GtkWindow* window, WebKitWebView* view);

// Puts the view into `overlay` and loads `uri` once the (presented) window has painted its first frame. Loading
// starts the web engine's sandboxed processes, which blocks the main thread for a while: the window is on
// screen, painted, before that. Should no frame come (a window started minimised), the page loads after a short
// wait all the same.
void load_page_after_first_frame(GtkWindow* window, GtkOverlay* overlay, WebKitWebView* view, std::string uri);

}  // namespace gw::platform::gtk
