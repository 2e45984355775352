/*
 * Turns rows of text values into CSV bytes, collected in one buffer that is drained to a file
 * descriptor once it reaches 1 << 20 bytes. Header, rows and raw bytes all append to that buffer,
 * so output order is call order, and a last flush is needed for whatever stays under the bound.
 * write_stream_to_file runs the whole sequence for a stream: header, chunk after chunk, flush,
 * close.
 */
#include "commands/table/io/csv_writer.h"

#include "commands/table/common/os_error.h"
#include "commands/table/engine/text_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace gw::table::io {

namespace {

constexpr std::size_t kFlushBytes = 1 << 20;

bool needs_quotes(std::string_view v) {
  if (v.empty()) return true;
  for (const char c : v)
    if (c == ',' || c == '"' || c == '\n' || c == '\r') return true;
  return false;
}

}  // namespace

void append_csv_field(std::string& out, std::optional<std::string_view> value) {
  if (!value) return;
  if (!needs_quotes(*value)) {
    out.append(*value);
    return;
  }
  out.push_back('"');
  for (const char c : *value) {
    // The extra quote goes out just before the one from the value, so a"b ends up as "a""b".
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void CsvWriter::header(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) buffer_.push_back(',');
    append_csv_field(buffer_, std::string_view(names[i]));
  }
  buffer_.push_back('\n');
}

Result<bool> CsvWriter::rows(const engine::TextStream& stream, std::uint64_t begin, std::uint64_t end) {
  const std::size_t columns = stream.names().size();
  for (std::uint64_t r = begin; r < end; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      if (c > 0) buffer_.push_back(',');
      append_csv_field(buffer_, stream.value(r, c));
    }
    buffer_.push_back('\n');
    ++rows_written_;
    // Checked after a whole row, so the buffer can pass the bound by up to one row.
    if (buffer_.size() >= kFlushBytes)
      if (auto ok = flush_if_full(); !ok) return ok;
  }
  return true;
}

Result<bool> CsvWriter::raw(std::string_view bytes) {
  buffer_.append(bytes);
  return flush_if_full();
}

Result<bool> CsvWriter::flush_if_full() {
  if (fd_ < 0 || buffer_.size() < kFlushBytes) return true;
  return flush();
}

Result<bool> CsvWriter::flush() {
  if (fd_ < 0) return true;
  std::size_t done = 0;
  // write may take fewer bytes than offered, so each pass resumes at done; a call interrupted by a
  // signal is simply repeated.
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Result<bool>::failure(os_error_text(errno));
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

std::optional<StreamFailure> write_stream_to_file(engine::TextStream& stream, const std::string& path) {
  // Without O_CREAT the file must already exist, as a reserved temporary file does; a wrong path
  // fails instead of making a new file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return StreamFailure{false, os_error_text(errno)};
  CsvWriter writer(fd);
  writer.header(stream.names());
  std::optional<StreamFailure> failure;
  for (;;) {
    auto more = stream.next();
    if (!more) {
      failure = StreamFailure{true, more.error()};
      break;
    }
    if (!*more) break;
    // Row numbers start again at 0 in each chunk, so the chunk is written out before next() moves
    // on.
    if (auto ok = writer.rows(stream, 0, stream.rows()); !ok) {
      failure = StreamFailure{false, ok.error()};
      break;
    }
  }
  if (!failure)
    if (auto ok = writer.flush(); !ok) failure = StreamFailure{false, ok.error()};
  // close can report a write error that the earlier calls did not, so it counts as a failure too,
  // but the first failure found is the one kept.
  if (::close(fd) != 0 && !failure) failure = StreamFailure{false, os_error_text(errno)};
  return failure;
}

}  // namespace gw::table::io
