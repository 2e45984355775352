/*
 * Turns the embedded SQL scripts into migration steps and hands them to the SQL facility under the
 * app's connection string. The list is built on first use and shared afterwards; registration is
 * skipped when the facility already has steps for that connection.
 */
#include "commands/database/migrations.h"

#include "commands/database/embedded_migrations.h"
#include "core/app_config.h"
#include "core/logger.h"

#include <charconv>
#include <stdexcept>

namespace gw::database {

namespace {

const log::Logger kLog(kTarget);

sql::Migration from_script(const EmbeddedFile& script) {
  // "0004_add_output_path_to_transactions.sql" -> 4, "add_output_path_to_transactions"
  std::string_view name = script.name;
  const auto underscore = name.find('_');
  const auto dot = name.rfind(".sql");
  std::int64_t version = 0;
  const std::string_view number = name.substr(0, underscore);
  auto [end, ec] = std::from_chars(number.begin(), number.end(), version);
  // When there is no underscore, `number` is the whole name, which this check also rejects.
  // Comparing `end` refuses a partly numeric prefix such as "12a", and `ec` catches an empty or
  // overflowing one.
  if (underscore == std::string_view::npos || dot == std::string_view::npos || ec != std::errc() || end != number.end())
    throw std::logic_error("migration script with a malformed name: " + std::string(name));
  return sql::Migration{version, std::string(name.substr(underscore + 1, dot - underscore - 1)),
                        std::string(script.text), sql::MigrationKind::Up};
}

}  // namespace

const std::vector<sql::Migration>& migrations() {
  // Initialised once, even with several threads calling. If a script name makes from_script throw,
  // the list stays unset and the next call tries again.
  static const std::vector<sql::Migration> list = [] {
    std::vector<sql::Migration> out;
    for (const auto& script : embedded_migration_scripts()) out.push_back(from_script(script));
    return out;
  }();
  return list;
}

void install_migrations(sql::SqlFacility& facility) {
  const std::string url(config::kDatabaseConnection);
  if (facility.has_migrations(url)) return;
  const auto& list = migrations();
  facility.add_migrations(url, list);
  // back() needs at least one embedded script.
  const auto& last = list.back();
  kLog.info("Database migrations loaded: connection='" + url + "', total=" + std::to_string(list.size()) +
            ", latest=version " + std::to_string(last.version) + " (" + last.description + ")");
}

}  // namespace gw::database
