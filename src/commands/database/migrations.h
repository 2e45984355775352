#pragma once
// The app database's schema steps, registered with the SQL facility for its connection.
#include "core/outcome.h"
#include "facilities/sql/migration.h"
#include "facilities/sql/sql_facility.h"

#include <string_view>
#include <vector>

namespace gw::database {

inline constexpr std::string_view kTarget = "gridwren::commands::database";

// Version and description come from the script's file name (NNNN_<description>.sql).
const std::vector<sql::Migration>& migrations();

// Registers the steps for the app's connection (once) and writes the
// "Database migrations loaded: ..." line when it does.
void install_migrations(sql::SqlFacility& facility);

}  // namespace gw::database
