#pragma once
// Fast streaming scans over CSV bytes. Line counting is the physical count of
// '\n' bytes; record scanning also tracks '"' so that a line break inside a
// quoted field does not end a record. Both look at 64 bytes per step.
#include "app/outcome.h"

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

// Finds record ends (a line end outside double quotes). Feed the bytes of a
// file in order; the quote state carries across calls.
class RecordScanner {
 public:
  explicit RecordScanner(char line_end = '\n') : line_end_(line_end) {}
  void set_line_end(char line_end) { line_end_ = line_end; }
  // Looks for the `wanted`-th record end (1-based) in this block. Returns its
  // offset inside the block and sets wanted to 0, or returns size and lowers
  // `wanted` by the record ends seen.
  std::size_t find(const char* data, std::size_t size, std::uint64_t& wanted);
  bool in_quotes() const { return in_quotes_ != 0; }

 private:
  std::uint64_t in_quotes_ = 0;  // all ones while inside a quoted field
  char line_end_;
};

// The record count of a CSV file minus its header record (0 for an empty
// file): a line break inside quotes does not end a record, so the count is the
// one every quote-aware reader of the file finds. A final record without '\n'
// counts; an empty text after the last record end does not.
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
  std::uint64_t header_end = 0;
  std::uint64_t file_size = 0;
  std::vector<std::uint64_t> marks;
};
Result<RecordMarks> scan_record_marks(const std::string& path, std::uint64_t stride);

}  // namespace gw::table::io
