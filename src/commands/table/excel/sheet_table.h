#pragma once
// Turns one sheet's rows into a table: the first row holding a value is the
// header, every later row one record (a blank row between records is a record
// of missing values; blank rows after the last record are not records). Each
// column's type comes from all its cells: BOOLEAN when every value is a
// boolean, BIGINT when every value is a whole number, DOUBLE when every value
// is a number, VARCHAR otherwise (dates and times are ISO text, as a CSV holds them).
#include "commands/table/engine/duck.h"
#include "commands/table/excel/limits.h"
#include "commands/table/excel/workbook.h"
#include "core/outcome.h"

#include <string>
#include <vector>

namespace gw::table::excel {

struct SheetShape {
  std::vector<std::string> names;  // unique, as the CSV reader makes them
  std::uint64_t rows = 0;
  bool empty = false;  // the sheet holds no cell at all: no table was made
};

// Streams sheet `index` of `book` into the table `target` (for example
// "gw_store.data") through the connection. A scratch table "gw_stage" is used
// in the connection's own database. Checks the job's cancellation.
// Failure: our text (bounds, damage) or the engine's.
Result<SheetShape> load_sheet(Workbook& book, std::size_t index, engine::Connection& con, const std::string& target,
                              const Limits& limits);

}  // namespace gw::table::excel
