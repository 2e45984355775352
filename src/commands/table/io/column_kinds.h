#pragma once
// The kind of a column as the table screen shows it and fits its filters to:
// "text", "integer", "decimal", "boolean", "date", "timestamp", "time" or
// "other", from the engine's type name (BIGINT, DECIMAL(18,3), TIMESTAMP WITH TIME ZONE, …).
#include "commands/table/engine/duck.h"
#include "core/outcome.h"

#include <string>
#include <vector>

namespace gw::table::io {

std::string column_kind(const std::string& engine_type);

// The names and kinds of the columns of `from` (SQL for a FROM clause), as the engine types them.
struct DescribedColumns {
  std::vector<std::string> names;
  std::vector<std::string> kinds;
};
Result<DescribedColumns> describe_columns(engine::Connection& con, const std::string& from);

}  // namespace gw::table::io
