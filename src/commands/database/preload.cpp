/*
 * Opens the app database at start-up. The migrations are registered before the load, so the
 * facility knows them when it opens the connection.
 */
#include "commands/database/preload.h"

#include "commands/database/migrations.h"
#include "core/app_config.h"
#include "core/logger.h"

namespace gw::database {

std::optional<std::string> preload(sql::SqlFacility& facility) {
  install_migrations(facility);
  auto loaded = facility.load(std::string(config::kDatabaseConnection));
  if (!loaded) {
    log::Logger(kTarget).error("Failed to open the database: " + loaded.error());
    return loaded.error();
  }
  return std::nullopt;
}

}  // namespace gw::database
