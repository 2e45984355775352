#include "commands/database/register.h"

#include "commands/database/location_commands.h"
#include "commands/database/migrations.h"
#include "facilities/sql/register.h"

namespace gw::database {

void register_database_commands(CommandRegistry& registry) {
  install_migrations(sql::SqlFacility::shared());
  register_location_commands(registry);
  sql::register_sql_facility(registry, sql::SqlFacility::shared());
}

}  // namespace gw::database
