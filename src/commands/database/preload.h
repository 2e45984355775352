#pragma once
// Start-up: open and migrate the app database before the window exists.
#include "facilities/sql/sql_facility.h"

#include <optional>
#include <string>

namespace gw::database {

// Registers the migrations (when not done yet), then loads
// "sqlite:gridwren_local.db": creates the folder and file when missing and
// applies pending migrations. Answers the error text when that fails, which
// must stop the start-up; nothing on success.
std::optional<std::string> preload(sql::SqlFacility& facility);

}  // namespace gw::database
