#pragma once
// The SQL generator tells the model a fixed list of functions and clauses.
// DuckDB has most of them; the rest are defined here as temporary macros in
// each query's own engine, with the meaning the listed name usually has.
#include "commands/table/engine/duck.h"
#include "core/outcome.h"

#include <string>
#include <vector>

namespace gw::table::analytics {

// The macros as CREATE TEMP MACRO statements.
const std::vector<std::string>& dialect_macros();
Result<bool> install_dialect_macros(engine::Connection& con);

}  // namespace gw::table::analytics
