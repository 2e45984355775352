#pragma once
// Our CSV writer, with the engine writer's rules so that outputs read as they
// always did: a header row, ',' between fields, '\n' after every row; a field
// is quoted when it holds ',', '"', '\r' or '\n' (a '"' inside is doubled) or
// when it is the empty text, which keeps it apart from a missing value (written
// as nothing). Rows are appended to a buffer that is written to a file
// descriptor whenever it grows past a bound, so memory stays small.
#include "commands/table/engine/text_stream.h"
#include "core/outcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw::table::io {

// Appends one field as the writer writes it.
void append_csv_field(std::string& out, std::optional<std::string_view> value);

class CsvWriter {
 public:
  // Writes to `fd` (not owned); with -1 everything stays in text().
  explicit CsvWriter(int fd = -1) : fd_(fd) {}

  void header(const std::vector<std::string>& names);
  // Appends rows [begin, end) of the stream's current chunk.
  // Failure: the operating system's text for a failed write.
  Result<bool> rows(const engine::TextStream& stream, std::uint64_t begin, std::uint64_t end);
  // Appends bytes already in CSV form.
  Result<bool> raw(std::string_view bytes);
  // Writes out what is buffered. Failure: the operating system's text.
  Result<bool> flush();

  const std::string& text() const { return buffer_; }
  std::uint64_t rows_written() const { return rows_written_; }
  std::string take_text() { return std::move(buffer_); }

 private:
  Result<bool> flush_if_full();
  int fd_;
  std::string buffer_;
  std::uint64_t rows_written_ = 0;
};

// Writes the stream's header and every row into `path` (an output's temporary
// file, truncated first). A failure says which side failed: reading (the
// engine's text) or writing (the operating system's text).
struct StreamFailure {
  bool reading = false;
  std::string text;
};
std::optional<StreamFailure> write_stream_to_file(engine::TextStream& stream, const std::string& path);

}  // namespace gw::table::io
