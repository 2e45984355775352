#pragma once
// The table a view command reads, as execute_sql reads it: a locked-down
// engine (the SQL sandbox) holding `data` made from a file or from the stored
// rows of a chat table. Every view command reaches the table through
// open_table, so how `data` is made changes in one place.
#include "commands/table/analytics/sql_sandbox.h"
#include "commands/table/common/temp_dir.h"
#include "commands/table/views/view_sql.h"
#include "core/outcome.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gw::table::views {

// A file (`filepath`) or a chat table's rows as CSV text (`csvData`): exactly one.
struct TableRef {
  std::optional<std::string> path;
  std::optional<std::string> csv_data;
  // The sheet of a workbook (`path`); its first sheet when absent.
  std::optional<std::string> sheet;
};

// Which table and which contents: views of the same table share `table`; a
// changed file (or other rows) gives another `version`. Failure: the file's
// key cannot be read (the operating system's text).
struct TableIdentity {
  std::string table;
  std::string version;
};
Result<TableIdentity> identify(const TableRef& ref);

class OpenTable {
 public:
  // Loads `data` and locks the engine down. A `background` engine works on
  // one thread, leaving the others to what the user waits for. Failure: the
  // text users read ("[t.csv] …", "CSV parsing failed: …").
  static Result<std::unique_ptr<OpenTable>> open(const TableRef& ref, bool background = false);

  engine::Connection& connection() { return sandbox_.connection(); }
  const std::vector<Column>& columns() const { return columns_; }
  // A table whose rowid is each row's place in the table (a chat table's
  // rows, or the columnar copy's table), for a FROM clause; empty when `data`
  // reads the file in place.
  const std::string& numbered_rows() const { return numbered_rows_; }

 private:
  OpenTable(analytics::SqlSandbox sandbox, TempDir scratch)
      : sandbox_(std::move(sandbox)), scratch_(std::move(scratch)) {}
  analytics::SqlSandbox sandbox_;
  TempDir scratch_;
  std::vector<Column> columns_;
  std::string numbered_rows_;
};

// The worded failure of a query over an open table, as execute_sql words one.
std::string describe_view_failure(const std::string& raw);

}  // namespace gw::table::views
