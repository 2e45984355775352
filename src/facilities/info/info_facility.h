#pragma once
// Read-only facility operations about the application and the operating system.
#include "core/command_registry.h"

namespace gw::facilities {

void register_info_facility(CommandRegistry& registry);

}  // namespace gw::facilities
