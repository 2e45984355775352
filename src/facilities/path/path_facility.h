#pragma once
// path.*: textual path operations and the well-known base folders.
#include "app/command_registry.h"

namespace gw::facilities {

void register_path_facility(CommandRegistry& registry);

}  // namespace gw::facilities
