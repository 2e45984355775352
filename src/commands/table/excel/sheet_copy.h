#pragma once
// A sheet is converted once into a columnar copy in the table cache (a DuckDB
// database file holding `data`, plus `gw_sheets` and `gw_sheet`: the
// workbook's sheet names and the one converted), named after the workbook's
// path, the requested sheet and the workbook's key, and bounded with the other
// side files. Every table command over the sheet then reads that copy; the
// workbook itself is only ever read.
#include "commands/table/engine/duck.h"
#include "core/outcome.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gw::table::excel {

struct SheetInfo {
  std::vector<std::string> sheets;  // every worksheet of the workbook, in order
  std::string sheet;                // the one converted
  bool empty = false;               // it holds no cell: there is no table
  std::string table;                // SQL naming the table: gw_copy.data, or data without a cache folder
};

// Makes the sheet (the first one when none is named) readable through `con`:
// its copy attached read-only as `gw_copy` (through a link in the engine's
// private folder), converting the workbook first when there is no copy of its
// current contents. Without a cache folder the sheet is converted into `con`'s
// own database. Failure: our text or the engine's (callers prefix "Failed to
// read Excel file: ").
Result<SheetInfo> attach_sheet(engine::Connection& con, const std::string& path,
                               const std::optional<std::string>& sheet);

}  // namespace gw::table::excel
