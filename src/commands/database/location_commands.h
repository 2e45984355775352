#pragma once
// get_database_path and delete_database: where the app database lives, and
// removing it. Neither opens or creates anything.
#include "core/command_registry.h"
#include "core/outcome.h"

#include <filesystem>

namespace gw::database {

// The file behind "sqlite:gridwren_local.db": gridwren_local.db in the config folder.
Result<std::filesystem::path> database_file();

Outcome get_database_path();
Outcome delete_database();

void register_location_commands(CommandRegistry& registry);

}  // namespace gw::database
