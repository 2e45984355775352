#pragma once
// A row index of a CSV file: the byte offset of every 1024th record (records
// found quote-aware, as paging finds them), built in the same pass that counts
// the file's rows and kept as a small side file in the table cache. With it a
// page of any depth is found by scanning at most 1023 records from the nearest
// mark instead of the whole file before it.
#include "commands/table/io/line_scan.h"
#include "core/outcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gw::table::io {

inline constexpr std::uint64_t kRowIndexStride = 1024;

// The index is scan_record_marks(path, kRowIndexStride).
using RowIndex = RecordMarks;

// The side file's bytes for an index of the file with this key text, and back.
std::string encode_row_index(const RowIndex& index, const std::string& key_text);
// Nothing when the bytes are damaged, cut short or name another key.
std::optional<RowIndex> decode_row_index(const std::string& bytes, const std::string& key_text);

// The index, from a valid side file or from a scan that also writes one.
// Failure: the operating system's text.
Result<RowIndex> csv_row_index(const std::string& path);

// Whether the file holds a line break inside quotes (from the index).
// Failure: the operating system's text.
Result<bool> csv_has_quoted_line_breaks(const std::string& path);

// The row count, from a valid side file or from a scan that also writes one.
// Failure: "Failed to count CSV rows: {}", as count_csv_rows.
Result<std::uint64_t> count_csv_rows_indexed(const std::string& path);

// Where records [first, first + count) lie, as find_record_offsets answers for
// {first, first + count}, using a valid side file when there is one; a page
// past the first mark without one builds it.
Result<RecordOffsets> find_page_offsets(const std::string& path, std::uint64_t first, std::uint64_t count);

// The offset after the n-th record end from `pos` (a record start) in the
// indexed file open as `fd`, or the file's size when the file ends first.
// Failure: the operating system's text.
Result<std::uint64_t> skip_records(int fd, std::uint64_t pos, std::uint64_t n, const RowIndex& index);

}  // namespace gw::table::io
