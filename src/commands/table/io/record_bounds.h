#pragma once
// Bounds on one CSV record: its length in bytes and its number of fields.
// Without them a file with no line break (one record of a gigabyte) or a
// header of 100,000 names keeps a command busy for minutes and holds the whole
// record in memory; with them such a file fails in the time of one scan.
// Settings: GRIDWREN_CSV_MAX_ROW_BYTES (2 MiB by default, the engine reader's
// own line limit) and GRIDWREN_CSV_MAX_COLUMNS (16,384 by default).
#include "core/outcome.h"

#include <cstdint>
#include <string>

namespace gw::table::io {

struct RecordBounds {
  std::uint64_t max_row_bytes = 2u << 20;
  std::uint64_t max_columns = 16384;
  static RecordBounds from_environment();
};

// The byte length of the header and the first `rows` data records of `path`,
// once each of them is known to be within the row bound. Failure: the
// operating system's text, or "a row longer than N bytes (…)".
Result<std::uint64_t> bounded_prefix_length(const std::string& path, std::uint64_t rows);

// For a page of `rows` records at [begin, end) after a header ending at
// `header_end`: fails when the header, or the page as a whole, is longer than
// the records it holds may be, before any of it is read.
Result<bool> check_page_span(std::uint64_t header_end, std::uint64_t begin, std::uint64_t end, std::uint64_t rows,
                             std::uint64_t first_row);

// Whether `text` holds one of the bound failures above. They name the bound
// and its setting, which the generic wording of CSV failures would lose.
bool is_record_bound_failure(const std::string& text);

// The text for a record of more fields than the bound allows.
Result<bool> check_column_count(std::size_t columns);

}  // namespace gw::table::io
