#pragma once
// The free condition of a view is SQL typed by a user (or written by a model):
// before it is put into the view's query, the engine's own parser must read
// `SELECT * FROM data WHERE (<condition>)` as exactly that statement, with
// nothing else (no second statement, no clause after the condition, no
// grouping, ordering or set operation closing the parenthesis early). What the
// expression may then read is limited by the locked-down engine it runs in,
// as for execute_sql.
#include "commands/table/engine/duck.h"
#include "core/outcome.h"

#include <string>

namespace gw::table::views {

// Failure: the worded SQL error of a condition that does not parse, or
// kNotOneExpression.
Result<bool> check_condition(engine::Connection& con, const std::string& condition);

inline constexpr const char* kNotOneExpression =
    "SQL error: The condition must be one expression over the table's columns";

}  // namespace gw::table::views
