#pragma once
// Brings a database to the latest shipped version. The bookkeeping table
// records every applied step with a checksum of its script; a step that
// failed earlier or whose script changed since it ran stops the migration.
#include "facilities/sql/connection.h"
#include "facilities/sql/migration.h"

#include <string_view>
#include <vector>

namespace gw::sql {

inline constexpr std::string_view kMigrationsTable = "_gw_migrations";

// Hex SHA-256 of the script text: what the bookkeeping stores per version.
std::string migration_checksum(const std::string& script);

// Applies, in ascending version, every Up step not yet recorded; each step
// and its record commit in one transaction. Returns the versions it applied.
Result<std::vector<std::int64_t>> apply_migrations(Connection& connection, std::vector<Migration> migrations);

}  // namespace gw::sql
