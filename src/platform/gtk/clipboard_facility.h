#pragma once
// Writes text to the desktop clipboard.
#include "app/command_registry.h"

namespace gw::platform::gtk {

void register_clipboard_facility(CommandRegistry& registry);

}  // namespace gw::platform::gtk
