/*
 * Checks the length and field count of CSV records against limits from the environment, and words
 * the failures so that other code can recognise them. bounded_prefix_length measures records one
 * by one from their offsets, while check_page_span knows only the two ends of a page and tests an
 * average. The limits are read anew for each check. is_record_bound_failure searches for the
 * closing words of the messages, so both must change together.
 */
#include "commands/table/io/record_bounds.h"

#include "commands/table/io/line_scan.h"

#include <cstdlib>
#include <numeric>
#include <vector>

namespace gw::table::io {

namespace {

// Takes the value only when the whole text is a decimal number above 0: "4096" is used, while
// "4k", "0" and an empty text give the fallback.
std::uint64_t setting(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(v, &end, 10);
  return end != v && *end == '\0' && n > 0 ? n : fallback;
}

std::string too_long(std::uint64_t bound, const std::string& which) {
  return "a row longer than " + std::to_string(bound) + " bytes (" + which + "; setting GRIDWREN_CSV_MAX_ROW_BYTES)";
}

}  // namespace

RecordBounds RecordBounds::from_environment() {
  RecordBounds b;
  b.max_row_bytes = setting("GRIDWREN_CSV_MAX_ROW_BYTES", b.max_row_bytes);
  b.max_columns = setting("GRIDWREN_CSV_MAX_COLUMNS", b.max_columns);
  return b;
}

Result<std::uint64_t> bounded_prefix_length(const std::string& path, std::uint64_t rows) {
  using R = Result<std::uint64_t>;
  const auto bounds = RecordBounds::from_environment();
  // The start of every record up to the one after the last wanted: one scan,
  // which stops there; a file without line breaks is scanned once, never held.
  std::vector<std::uint64_t> wanted(rows + 1);
  // For 2 rows this asks for records 0, 1 and 2: the start of record 2 is where the wanted prefix
  // ends.
  std::iota(wanted.begin(), wanted.end(), std::uint64_t{0});
  auto offsets = find_record_offsets(path, wanted);
  if (!offsets) return R::failure(offsets.error());
  if (offsets->header_end > bounds.max_row_bytes) return R::failure(too_long(bounds.max_row_bytes, "the header"));
  std::uint64_t previous = offsets->header_end;
  // starts[0] is the header's end, so row k, counted from 1, spans starts[k - 1] to starts[k],
  // line end included. Records past the end of the file start at its size and measure 0.
  for (std::size_t k = 1; k < offsets->starts.size(); ++k) {
    if (offsets->starts[k] - previous > bounds.max_row_bytes)
      return R::failure(too_long(bounds.max_row_bytes, "row " + std::to_string(k)));
    previous = offsets->starts[k];
  }
  return offsets->starts.empty() ? offsets->file_size : offsets->starts.back();
}

Result<bool> check_page_span(std::uint64_t header_end, std::uint64_t begin, std::uint64_t end, std::uint64_t rows,
                             std::uint64_t first_row) {
  const auto bound = RecordBounds::from_environment().max_row_bytes;
  if (header_end > bound) return Result<bool>::failure(too_long(bound, "the header"));
  // The average is rounded up: 10 bytes in 3 rows give (10 + 2) / 3 = 4, which fails a bound of 3,
  // as three such rows hold at most 9. A failure proves that some row is too long; one long row
  // among short ones can still pass.
  if (rows != 0 && end > begin && (end - begin + rows - 1) / rows > bound) {
    const std::string which =
        rows <= 1 ? "row " + std::to_string(first_row)
                  : "among rows " + std::to_string(first_row) + " to " + std::to_string(first_row + rows - 1);
    return Result<bool>::failure(too_long(bound, which));
  }
  return true;
}

bool is_record_bound_failure(const std::string& text) {
  return text.find("; setting GRIDWREN_CSV_MAX_ROW_BYTES)") != std::string::npos ||
         text.find("; setting GRIDWREN_CSV_MAX_COLUMNS)") != std::string::npos;
}

Result<bool> check_column_count(std::size_t columns) {
  const auto bound = RecordBounds::from_environment().max_columns;
  // A count equal to the bound passes.
  if (columns > bound)
    return Result<bool>::failure("more than " + std::to_string(bound) + " columns (" + std::to_string(columns) +
                                 "; setting GRIDWREN_CSV_MAX_COLUMNS)");
  return true;
}

}  // namespace gw::table::io
