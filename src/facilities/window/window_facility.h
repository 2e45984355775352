#pragma once
// The window and main web-view operations the front end may call (window.*,
// webview.*), over the toolkit-free AppWindow.
#include "core/command_registry.h"
#include "platform/app_window.h"

namespace gw::facilities {

// `window` must outlive the registry.
void register_window_facility(CommandRegistry& registry, platform::AppWindow& window);

}  // namespace gw::facilities
