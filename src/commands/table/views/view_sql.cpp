/*
 * Turns a view into the WHERE and ORDER BY text that follows FROM data, with filter values set
 * apart as numbered parameters. Each filter becomes one term and the free condition the last one,
 * all joined by AND. Sort keys come next, extended by the table's other columns. Column names are
 * looked up in the table first, so an unknown one fails the whole view instead of reaching the
 * SQL.
 */
#include "commands/table/views/view_sql.h"

#include "commands/table/engine/duck.h"

#include <algorithm>

namespace gw::table::views {

namespace {

const Column* find_column(const std::vector<Column>& columns, const std::string& name) {
  auto it = std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.name == name; });
  return it == columns.end() ? nullptr : &*it;
}

std::string missing_column(const std::string& name) { return "the table has no column \"" + name + "\""; }

}  // namespace

Result<ViewSql> view_sql(const TableView& view, const std::vector<Column>& columns) {
  using R = Result<ViewSql>;
  ViewSql out;
  std::vector<std::string> terms;
  // Stores the value and returns its placeholder, numbered from 1 by its place in the list:
  // Contains "ab" followed by Between 5 and 9 gives $1, $2 and $3.
  auto param = [&](const std::string& value) {
    out.params.push_back(value);
    return "$" + std::to_string(out.params.size());
  };
  for (const auto& f : view.filters) {
    const Column* column = find_column(columns, f.column);
    if (column == nullptr) return R::failure(missing_column(f.column));
    const std::string id = engine::sql_identifier(column->name);
    // Text operators compare the value as written, whatever the column's type: Contains 12 finds
    // the number 3120.
    const std::string text = "CAST(" + id + " AS VARCHAR)";
    const bool is_text = column->type == "VARCHAR";
    switch (f.op) {
      case FilterOp::Contains:
        terms.push_back("contains(lower(" + text + "), lower(" + param(f.value) + "))");
        break;
      case FilterOp::StartsWith:
        terms.push_back("starts_with(lower(" + text + "), lower(" + param(f.value) + "))");
        break;
      case FilterOp::Equals:
        terms.push_back(text + " = " + param(f.value));
        break;
      // The parameter takes the column's type, so "abc" against a number
      // column fails as the engine's conversion error rather than matching nothing.
      case FilterOp::Eq:
        terms.push_back(id + " = " + param(f.value));
        break;
      case FilterOp::Ne:
        // Empty cells are "not equal" too, as users read a filter.
        terms.push_back(id + " IS DISTINCT FROM " + param(f.value));
        break;
      case FilterOp::Lt:
        terms.push_back(id + " < " + param(f.value));
        break;
      case FilterOp::Le:
        terms.push_back(id + " <= " + param(f.value));
        break;
      case FilterOp::Gt:
        terms.push_back(id + " > " + param(f.value));
        break;
      case FilterOp::Ge:
        terms.push_back(id + " >= " + param(f.value));
        break;
      case FilterOp::Between: {
        // Bound in its own statement because C++ does not fix which operand of + runs first; this
        // way value is always numbered before value2.
        const std::string low = param(f.value);
        terms.push_back(id + " BETWEEN " + low + " AND " + param(f.value2));
        break;
      }
      case FilterOp::IsEmpty:
        // Only text columns are compared with ''; elsewhere the engine would have to convert the
        // empty text to the column's type.
        terms.push_back(is_text ? "(" + id + " IS NULL OR " + id + " = '')" : id + " IS NULL");
        break;
      case FilterOp::IsNotEmpty:
        terms.push_back(is_text ? "(" + id + " IS NOT NULL AND " + id + " <> '')" : id + " IS NOT NULL");
        break;
    }
  }
  // The condition stands on lines of its own: a trailing "--" comment in it
  // then ends before the closing parenthesis.
  if (!view.condition.empty()) terms.push_back("(\n" + view.condition + "\n)");
  // The parentheses around terms that may hold an OR matter here, since AND binds more tightly.
  // Without terms the clause stays empty.
  for (std::size_t i = 0; i < terms.size(); ++i) out.where += (i == 0 ? "\nWHERE " : " AND ") + terms[i];

  if (!view.sort.empty()) {
    std::vector<std::string> keys;
    std::vector<std::string> used;
    for (const auto& k : view.sort) {
      const Column* column = find_column(columns, k.column);
      if (column == nullptr) return R::failure(missing_column(k.column));
      // A column named twice keeps its first direction; the later key could not change the order.
      if (std::find(used.begin(), used.end(), column->name) != used.end()) continue;
      used.push_back(column->name);
      keys.push_back(engine::sql_identifier(column->name) + (k.descending ? " DESC" : " ASC") + " NULLS LAST");
    }
    // With columns a, b, c and a sort on b descending, the keys are b DESC, a ASC, c ASC.
    for (const auto& c : columns)
      if (std::find(used.begin(), used.end(), c.name) == used.end())
        keys.push_back(engine::sql_identifier(c.name) + " ASC NULLS LAST");
    out.order = "\nORDER BY ";
    for (std::size_t i = 0; i < keys.size(); ++i) out.order += (i ? ", " : "") + keys[i];
  }
  return out;
}

}  // namespace gw::table::views
