#pragma once
// Fast streaming scans over CSV bytes. Line counting is the physical count of
// '\n' bytes; record scanning also tracks '"' so that a line break inside a
// quoted field does not end a record. Both look at 64 bytes per step.
#include "app/outcome.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gw::table::io {

// Number of '\n' bytes in [data, data + size).
std::uint64_t count_newlines(const char* data, std::size_t size);

// Finds record ends (a '\n' outside double quotes). Feed the bytes of a file
// in order; the quote state carries across calls.
class RecordScanner {
 public:
  // Looks for the `wanted`-th record end (1-based) in this block. Returns its
  // offset inside the block and sets wanted to 0, or returns size and lowers
  // `wanted` by the record ends seen.
  std::size_t find(const char* data, std::size_t size, std::uint64_t& wanted);
  bool in_quotes() const { return in_quotes_ != 0; }

 private:
  std::uint64_t in_quotes_ = 0;  // all ones while inside a quoted field
};

// The physical line count of a CSV file minus its header line (0 for an
// empty file). A final line without '\n' counts; an empty text after the last
// '\n' does not. Failure: "Failed to count CSV rows: {}".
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
// 0 starts at the header's end). Failure: the operating system's text.
struct RecordMarks {
  std::uint64_t rows = 0;
  std::uint64_t header_end = 0;
  std::uint64_t file_size = 0;
  std::vector<std::uint64_t> marks;
};
Result<RecordMarks> scan_record_marks(const std::string& path, std::uint64_t stride);

}  // namespace gw::table::io
