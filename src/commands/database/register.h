#pragma once
// The database module's entry: the location commands (get_database_path,
// delete_database) and the SQL facility operations (sql.load, sql.select,
// sql.execute, sql.close), with the app's migrations registered for its connection.
#include "app/command_registry.h"

namespace gw::database {

void register_database_commands(CommandRegistry& registry);

}  // namespace gw::database
