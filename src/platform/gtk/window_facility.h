#pragma once
// The window and web-view facility operations the front end may call.
#include "app/command_registry.h"
#include "app/events.h"

#include <functional>

namespace gw::platform::gtk {

class MainWindow;

// `main_window` answers the main window once it exists (null before).
void register_window_facility(CommandRegistry& registry, std::function<MainWindow*()> main_window);

// Sends "window-focus-changed" {label, focused} whenever the window gains or loses focus.
void watch_window_focus(MainWindow& window, EventEmitter& events);

}  // namespace gw::platform::gtk
