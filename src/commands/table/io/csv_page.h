#pragma once
// Reads one page of CSV records held in memory (the header followed by the
// page's records) with the same rules as the engine's strict reader: '"'
// quoting, no stray quotes, no more or fewer fields than the header, strict
// UTF-8, types from the page's first 100 rows (see csv_schema.h), empty
// unquoted fields missing. A page is small, so this avoids starting an engine,
// which costs more than the whole page.
#include "commands/table/engine/json_columns.h"
#include "core/outcome.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gw::table::io {

// `columns` empty: every column. `first_row` numbers the first record of the
// page in error texts (1-based data row); fields are split at `separator`.
// Failure: a reader error text.
Result<engine::JsonColumns> read_csv_page(const std::string& bytes, const std::vector<std::string>& columns,
                                          std::uint64_t max_rows, std::uint64_t first_row, char separator = ',');

}  // namespace gw::table::io
