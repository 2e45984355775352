#pragma once
// A drop target for file lists dragged from the desktop onto the main window.
#include "platform/file_drops.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>

namespace gw::platform::gtk {

// Adds the target to `window`, reporting positions relative to `view`. It
// runs in the capture phase: the web view has a drop target of its own that
// would otherwise take every drop over it. Only file lists are taken, so the
// page's own drag and drop of text and elements is untouched.
void attach_file_drop_target(GtkWindow* window, WebKitWebView* view, std::function<void(const FileDrop&)> report);

}  // namespace gw::platform::gtk
