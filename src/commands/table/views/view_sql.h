#pragma once
// The SQL of a view over `data`: a WHERE clause whose values are bound
// parameters ($1, $2, … typed by the engine after the column they meet, so a
// value that does not fit the column fails with the engine's conversion
// error) and whose columns are quoted identifiers, and an ORDER BY. Nothing a
// user typed is pasted into the text but the condition, which is checked first
// (condition_check.h) and runs in the locked-down engine.
#include "commands/table/views/table_view.h"
#include "core/outcome.h"

#include <string>
#include <vector>

namespace gw::table::views {

struct Column {
  std::string name;
  std::string type;  // the engine's type name
};

struct ViewSql {
  std::string where;  // "" or "\nWHERE …"
  std::string order;  // "" or "\nORDER BY …"
  std::vector<std::string> params;
};

// Missing values sort last in both directions. A sorted view breaks ties by
// every column in table order, so the same view always lists its rows in the
// same order, whichever way the engine computes it. Failure: a column the
// table does not have ("the table has no column \"x\"").
Result<ViewSql> view_sql(const TableView& view, const std::vector<Column>& columns);

}  // namespace gw::table::views
