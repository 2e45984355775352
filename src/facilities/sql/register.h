#pragma once
// The sql.* facility operations: load, select, execute, close.
#include "core/command_registry.h"
#include "facilities/sql/sql_facility.h"

namespace gw::sql {

void register_sql_facility(CommandRegistry& registry, SqlFacility& facility);

}  // namespace gw::sql
