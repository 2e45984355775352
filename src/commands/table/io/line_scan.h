#pragma once
// Fast streaming scans over CSV bytes. Line counting is the physical count of
// '\n' bytes; record scanning also tracks '"' so that a line break inside a
// quoted field does not end a record. Both look at 64 bytes per step.
#include "core/outcome.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gw::table::io {

// Number of '\n' bytes in [data, data + size).
std::uint64_t count_newlines(const char* data, std::size_t size);

// Whether a line break ('\n' or '\r') of the text lies inside double quotes.
bool has_quoted_line_breaks(std::string_view text);

// The byte that ends a record in text beginning with `head` (only its first
// kLineEndProbeBytes are looked at): '\r' when the first line break outside
// quotes is a carriage return alone (files of classic Mac programs), '\n'
// otherwise (LF and CRLF files, whose '\r' before '\n' ends the field).
inline constexpr std::size_t kLineEndProbeBytes = 64 * 1024;
char detect_line_end(std::string_view head);

// Finds record ends: a line end outside double quotes, but for the end of a
// blank line where the readers skip those. Feed the bytes of a file in order;
// the state carries across calls.
// Whether the readers skip blank lines in text beginning with `head`: they do
// when the header has several fields (split at `separator`); in a one-column
// file a blank line is a row whose one value is missing.
bool skips_blank_lines(std::string_view head, char line_end, char separator = ',');

// The line ends of blank lines: a line end right after another (or after a
// "\r" right after another, in a '\n' file). Feed the masks of consecutive
// 64-byte blocks; the last two bytes carry over.
struct BlankLines {
  std::uint64_t last_eol = 0;  // bit 0: byte -1 ends a line; bit 1: byte -2
  std::uint64_t last_cr = 0;   // byte -1 is a '\r' that may precede a '\n'
  // Of `ends`, those closing a blank line; eols and crs mark every line-end
  // byte and every '\r' of the block (a line end right after a line-end byte
  // is outside quotes exactly when that byte is, so quotes need no look).
  std::uint64_t blank(std::uint64_t ends, std::uint64_t eols, std::uint64_t crs) const {
    const std::uint64_t after_eol = (eols << 1) | (last_eol & 1);
    const std::uint64_t two_back = (eols << 2) | ((last_eol >> 1) & 1) | ((last_eol & 1) << 1);
    const std::uint64_t after_cr = (crs << 1) | last_cr;
    return ends & (after_eol | (after_cr & two_back));
  }
  void advance(std::uint64_t eols, std::uint64_t crs) {
    last_eol = ((eols >> 63) & 1) | (((eols >> 62) & 1) << 1);
    last_cr = crs >> 63;
  }
  // The same one byte at a time.
  bool blank_byte(bool is_end) const {
    return is_end && ((last_eol & 1) != 0 || (last_cr != 0 && (last_eol & 2) != 0));
  }
  void advance_byte(bool is_eol, bool is_cr) {
    last_eol = (is_eol ? 1 : 0) | ((last_eol & 1) << 1);
    last_cr = is_cr ? 1 : 0;
  }
};

class RecordScanner {
 public:
  // `at_record_start`: the bytes fed first follow a record end (a blank line
  // there is no record); at the start of a file they do not.
  explicit RecordScanner(char line_end = '\n', bool skip_blank_lines = false, bool at_record_start = false)
      : line_end_(line_end), skip_blank_(skip_blank_lines) {
    if (at_record_start) blank_.last_eol = 1;
  }
  void set_line_end(char line_end) { line_end_ = line_end; }
  void set_skip_blank_lines(bool skip) { skip_blank_ = skip; }
  // Looks for the `wanted`-th record end (1-based) in this block. Returns its
  // offset inside the block and sets wanted to 0, or returns size and lowers
  // `wanted` by the record ends seen.
  std::size_t find(const char* data, std::size_t size, std::uint64_t& wanted);
  bool in_quotes() const { return in_quotes_ != 0; }

 private:
  std::uint64_t in_quotes_ = 0;  // all ones while inside a quoted field
  char line_end_;
  bool skip_blank_;
  BlankLines blank_;
};

// The record count of a CSV file minus its header record (0 for an empty
// file): a line break inside quotes does not end a record, so the count is the
// one every quote-aware reader of the file finds; blank lines count as the
// readers take them (see skips_blank_lines). A final record without its line
// end counts; an empty text after the last record end does not.
// Failure: "Failed to count CSV rows: {}".
Result<std::uint64_t> count_csv_rows(const std::string& path);

// Byte offsets where data records begin: for each wanted record index
// (0-based, header excluded, ascending), the offset of its first byte, or the
// file size when the file has fewer records. Also returns the header's end
// (the offset of the first data record). One pass over the file, stopping
// after the last wanted record.
struct RecordOffsets {
  std::uint64_t header_end = 0;
  std::vector<std::uint64_t> starts;
  std::uint64_t file_size = 0;
};
Result<RecordOffsets> find_record_offsets(const std::string& path, const std::vector<std::uint64_t>& records);

// One pass over a file for its row count (as count_csv_rows) and the start of
// every `stride`-th data record (marks[k] = start of record k * stride; record
// 0 starts at the header's end). `quoted_line_breaks` tells whether any line
// break ('\n' or '\r') lies inside quotes: the engine's parallel reader guesses the quote
// state where each thread starts, which only such a file can get wrong.
// Failure: the operating system's text.
struct RecordMarks {
  std::uint64_t rows = 0;
  bool quoted_line_breaks = false;
  char line_end = '\n';  // as detect_line_end found it
  bool skips_blank_lines = false;
  std::uint64_t header_end = 0;
  std::uint64_t file_size = 0;
  std::vector<std::uint64_t> marks;
};
Result<RecordMarks> scan_record_marks(const std::string& path, std::uint64_t stride);

}  // namespace gw::table::io
