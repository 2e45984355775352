#pragma once
// The table screen's tools over a table or its view: search, column profiles
// and export of the view's rows. Each reads the table through open_table, in
// the same locked-down engine as execute_sql, and a view's filters the same
// way a page does.
#include "commands/table/views/table_source.h"
#include "commands/table/views/table_view.h"
#include "core/outcome.h"

#include <cstdint>
#include <string>

namespace gw::table::views {

// The first row in view order after (or before) `from_row` whose value in any
// column, as text, holds `text` (case-insensitive), wrapping around once:
// { row: n | null, total_matches }.
struct FindRequest {
  TableRef table;
  TableView view;
  std::string text;
  std::int64_t from_row = -1;
  bool previous = false;
};
Outcome find_in_table(const FindRequest& request);

// One column's summary over the view's rows: type, count, empty values,
// distinct values (estimated past kExactDistinctRows rows), min / max, mean
// (numbers and dates), the ten most frequent values and, for numbers and
// dates, a histogram of about 20 bins.
inline constexpr std::uint64_t kExactDistinctRows = 1'000'000;
struct ProfileRequest {
  TableRef table;
  TableView view;
  std::string column;
};
Outcome profile_column(const ProfileRequest& request);

// Every column's summary in one pass (as DuckDB's SUMMARIZE): distinct counts are estimates.
Outcome profile_table(const TableRef& table, const TableView& view);

// Writes the view's rows (its order, every column) as CSV to `output_path`:
// { rows_written, output_path }. An existing file is replaced only when the
// user confirmed it in the save dialog, and never the table's own file.
struct ExportRequest {
  TableRef table;
  TableView view;
  std::string output_path;
};
Outcome export_view(const ExportRequest& request);

}  // namespace gw::table::views
