#pragma once
// What the table commands need from a sheet: its metadata, a page, or the
// sheet as a named table or view in an engine they opened. Every one goes
// through the sheet's columnar copy (sheet_copy.h).
#include "commands/table/engine/duck.h"
#include "commands/table/engine/json_columns.h"
#include "core/outcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gw::table::excel {

// The metadata answer, with "sheets" (every worksheet, in order) and "sheet"
// (the one described) besides the other kinds' keys. Failure: the full text.
Outcome sheet_metadata(const std::string& path, const std::optional<std::string>& sheet, std::uint64_t filesize,
                       std::int64_t modified_at);

struct SheetPage {
  std::vector<std::string> names;
  std::uint64_t total = 0;
  engine::JsonColumns columns;
};
// `rows` rows from row `offset` (0-based); `names` picks columns when given. Failure: the full text.
Result<SheetPage> sheet_page(const std::string& path, const std::optional<std::string>& sheet, std::uint64_t offset,
                             std::uint64_t rows, const std::optional<std::vector<std::string>>& names);

// Makes `name` (a view, or the table itself without a cache folder) the
// sheet's table in `con`. A sheet without any cell fails: there is no table.
// Failure: our text or the engine's, without a prefix.
Result<bool> sheet_as(engine::Connection& con, const std::string& path, const std::optional<std::string>& sheet,
                      const std::string& name);

inline constexpr const char* kReadFailure = "Failed to read Excel file: ";

}  // namespace gw::table::excel
