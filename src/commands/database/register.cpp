/*
 * Wires the database commands together: migrations are registered first, then the location
 * commands and the SQL operations join the same registry.
 */
#include "commands/database/register.h"

#include "commands/database/location_commands.h"
#include "commands/database/migrations.h"
#include "facilities/sql/register.h"

namespace gw::database {

void register_database_commands(CommandRegistry& registry, sql::SqlFacility& facility) {
  install_migrations(facility);
  register_location_commands(registry);
  sql::register_sql_facility(registry, facility);
}

}  // namespace gw::database
