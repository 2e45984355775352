/*
 * Puts text on the default display's clipboard, looking the display up on each call so that a
 * missing one becomes a failure status.
 */
#include "platform/gtk/clipboard_gtk.h"

#include <gtk/gtk.h>

namespace gw::platform::gtk {

Status ClipboardGtk::write_text(const std::string& text) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return Status::failure("clipboard is not available: no display");
  gdk_clipboard_set_text(gdk_display_get_clipboard(display), text.c_str());
  return ok_status();
}

}  // namespace gw::platform::gtk
