#pragma once
// The table commands with their bodies, as the engine process runs them.
#include "core/command_registry.h"

namespace gw::table {

void register_local_table_commands(CommandRegistry& registry);

}  // namespace gw::table
