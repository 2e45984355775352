#pragma once
// Turns a query's answer into the page form the front end reads: one JSON
// array per column. Booleans, integers of every width (exact) and text map
// directly; floats use their shortest round-trip form with NaN and infinities
// as null; every other type is cast to text by the engine first.
#include "commands/table/engine/duck.h"
#include "core/outcome.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gw::table::engine {

struct JsonColumns {
  std::vector<std::string> names;  // in the query's column order
  json data = json::object();      // name -> array of values
  std::uint64_t rows = 0;
};

// Runs `select_sql` (one SELECT) and converts its answer; `params` are bound
// as text to its $1, $2, … Failure: the engine's error text.
Result<JsonColumns> select_as_json_columns(Connection& con, const std::string& select_sql,
                                           const std::vector<std::string>& params = {});

// Runs `sql` with `params` bound as text to its $1, $2, … (the engine casts
// each to the type its place calls for). Failure: the engine's error text.
QueryOutcome query_with_params(Connection& con, const std::string& sql, const std::vector<std::string>& params);

}  // namespace gw::table::engine
