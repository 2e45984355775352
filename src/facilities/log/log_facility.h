#pragma once
// log.write: records from the front end go through the host log.
#include "core/command_registry.h"

namespace gw::facilities {

void register_log_facility(CommandRegistry& registry);

}  // namespace gw::facilities
