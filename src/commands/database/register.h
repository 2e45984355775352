#pragma once
// The database module's entry: the location commands (get_database_path,
// delete_database) and the SQL facility operations (sql.load, sql.select,
// sql.execute, sql.close), with the app's migrations registered for its connection.
#include "core/command_registry.h"
#include "facilities/sql/sql_facility.h"

namespace gw::database {

// `facility` serves the sql.* operations; it must outlive the registry.
void register_database_commands(CommandRegistry& registry, sql::SqlFacility& facility);

}  // namespace gw::database
