/*
 * Converts one text file to UTF-8 by pulling chunks through a decoder into a pending output.
 * Detection reads the file on its own first; the file is then opened again, and a byte-order mark
 * in its first chunk can change the choice of decoder. Each chunk is decoded and written before
 * the next is read. The output must be closed before it is moved to its final name, and an earlier
 * return leaves the cleanup to the destructors.
 */
#include "commands/table/encoding/convert.h"

#include "commands/table/encoding/detect.h"
#include "commands/table/encoding/encoding_names.h"
#include "commands/table/encoding/os_error.h"
#include "commands/table/encoding/output_name.h"
#include "commands/table/encoding/pending_output.h"
#include "commands/table/encoding/utf8_decoder.h"
#include "core/logger.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace gw::table::encoding {

namespace {

const log::Logger kLog("gridwren::commands::table::encoding");

class InputFile {
 public:
  explicit InputFile(int fd) : fd_(fd) {}
  // A copy would close the same descriptor twice.
  InputFile(const InputFile&) = delete;
  ~InputFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Fills `buffer` up to its size, short only at the end of the file.
  // Answers the byte count, or -errno.
  ssize_t fill(std::string& buffer) {
    std::size_t got = 0;
    // read() may answer fewer bytes than asked before the end, so the loop goes on until the
    // buffer is full or read() answers 0. The caller relies on a short count meaning the end of
    // the file.
    while (got < buffer.size()) {
      const ssize_t n = ::read(fd_, buffer.data() + got, buffer.size() - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return -errno;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
  }

 private:
  int fd_;
};

// A byte-order mark decides the decoding over the detected encoding.
struct StartOfText {
  // Views a constant or the caller's detected name, so it must not outlive that string.
  std::string_view encoding;
  std::size_t mark_bytes;
};

StartOfText start_of_text(std::string_view head, std::string_view detected) {
  // substr() stops at the end of the text, so a head shorter than the mark simply does not match.
  if (head.substr(0, 3) == "\xEF\xBB\xBF") return {kUtf8, 3};
  if (head.substr(0, 2) == "\xFF\xFE") return {kUtf16Le, 2};
  if (head.substr(0, 2) == "\xFE\xFF") return {kUtf16Be, 2};
  return {detected, 0};
}

}  // namespace

json ConversionResult::to_json() const {
  return json{
      {"original_path", original_path}, {"converted_path", converted_path}, {"original_encoding", original_encoding}};
}

Result<ConversionResult> convert_file_to_utf8(const std::string& input_path, const std::filesystem::path& output_dir,
                                              const ConversionOptions& options) {
  using R = Result<ConversionResult>;
  auto detected = detect_file_encoding(input_path);
  if (!detected) return R::failure("Failed to detect encoding: " + detected.error());
  const std::string& encoding = detected.value();
  kLog.info("[convert_file_to_utf8] Converting file: " + input_path + " from " + encoding + " to UTF-8");

  const int fd = ::open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return R::failure("Failed to open file: " + os_error_text(errno));
  InputFile input(fd);

  // At least a few bytes, so the first chunk always holds a whole byte-order mark.
  std::string chunk(std::max<std::size_t>(options.chunk_bytes, 4), '\0');
  ssize_t got = input.fill(chunk);
  if (got < 0) return R::failure("Failed to read file: " + os_error_text(static_cast<int>(-got)));

  // Checked before the folder and the temporary file are created, so a bad name leaves neither
  // behind.
  const auto name = output_name_for(input_path);
  if (!name) return R::failure("Invalid input filename");

  const StartOfText start = start_of_text(std::string_view(chunk.data(), static_cast<std::size_t>(got)), encoding);
  auto decoder = make_utf8_decoder(start.encoding);
  if (!decoder) return R::failure("Task execution error: " + decoder.error());

  std::error_code ec;
  std::filesystem::create_directories(output_dir, ec);
  if (ec) return R::failure("Failed to create output directory: " + ec.message());
  auto output = PendingOutputFile::create(output_dir);
  if (!output) return R::failure("Failed to create output file: " + output.error());

  std::string text;
  std::size_t skip = start.mark_bytes;
  for (;;) {
    // A size that is an exact multiple of the chunk size costs one more, empty round: with 4-byte
    // chunks, 8 bytes arrive as 4, 4 and 0. That last call still matters, because it lets the
    // decoder flush an unfinished character.
    const bool last = static_cast<std::size_t>(got) < chunk.size();
    std::string_view bytes(chunk.data(), static_cast<std::size_t>(got));
    bytes.remove_prefix(std::min(skip, bytes.size()));
    skip = 0;
    // decode() appends, so the text of the previous chunk has to go first.
    text.clear();
    decoder.value()->decode(bytes, last, text);
    if (auto err = output.value().write(text)) return R::failure("Failed to write output file: " + *err);
    if (last) break;
    got = input.fill(chunk);
    if (got < 0) return R::failure("Failed to read file: " + os_error_text(static_cast<int>(-got)));
  }
  if (auto err = output.value().finish_writing()) return R::failure("Failed to write output file: " + *err);

  // Taken once, so the candidate names differ only in their counter.
  const std::int64_t ms = now_milliseconds();
  auto written = output.value().commit([&](std::uint32_t n) { return name->candidate(ms, n); });
  if (!written) return R::failure("Failed to create output file: " + written.error());

  const std::string converted = written.value().string();
  kLog.info("[convert_file_to_utf8] Successfully converted to: " + converted);
  // Reports the detected name, even when a byte-order mark chose another decoder.
  return ConversionResult{input_path, converted, encoding};
}

}  // namespace gw::table::encoding
