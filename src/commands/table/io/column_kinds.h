#pragma once
// The kind of a column as the table screen shows it and fits its filters to:
// "text", "integer", "decimal", "boolean", "date", "timestamp", "time" or
// "other", from the engine's type name (BIGINT, DECIMAL(18,3), TIMESTAMP WITH TIME ZONE, …).
#include <string>

namespace gw::table::io {

std::string column_kind(const std::string& engine_type);

}  // namespace gw::table::io
