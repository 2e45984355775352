/*
 * Reads a file in blocks of up to 1 MiB and tracks brackets and strings byte by byte, stopping at
 * the first bracket that nests too deep. The state lives outside the read loop, so a string or
 * escape may straddle two blocks. It also records the shape of the top level, but does not check
 * that the JSON is valid.
 */
#include "commands/table/engine/json_depth.h"

#include "commands/table/common/job.h"
#include "commands/table/common/os_error.h"

#include <unistd.h>

#include <vector>

namespace gw::table::engine {

Result<JsonShape> check_json_depth(const std::string& path, std::uint32_t max_depth) {
  using R = Result<JsonShape>;
  const int fd = open_input_file(path);
  if (fd < 0) return R::failure(os_error_text(errno));
  JsonShape shape;
  bool want_value = false;  // after the first top-level key's colon
  bool in_key = false;
  std::vector<char> buf(1 << 20);
  std::uint32_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  std::uint64_t offset = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may overwrite errno, so it is saved first.
      const int e = errno;
      ::close(fd);
      return R::failure(os_error_text(e));
    }
    if (n == 0) break;
    if (job::cancelled()) {
      ::close(fd);
      return R::failure(job::kCancelledText);
    }
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[static_cast<std::size_t>(i)];
      if (in_string) {
        // An escaped quote stays in the key; the closing quote does not.
        if (in_key && !(c == '"' && !escaped)) shape.first_key += c;
        if (escaped)
          escaped = false;
        else if (c == '\\')
          escaped = true;
        else if (c == '"')
          in_string = in_key = false;
        continue;
      }
      if (shape.top == 0 && c != ' ' && c != '\n' && c != '\r' && c != '\t') shape.top = c;
      if (want_value && c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != ':') {
        shape.first_value = c;
        want_value = false;
      }
      // For {"rows": [1]} the scan ends with top '{', object_keys 1, first_key rows and
      // first_value '['.
      if (depth == 1 && shape.top == '{' && c == ':') {
        if (++shape.object_keys == 1) want_value = true;
      }
      if (c == '"') {
        in_string = true;
        in_key = depth == 1 && shape.top == '{' && shape.object_keys == 0;
      } else if (c == '[' || c == '{') {
        // With a limit of 512, the 513th bracket open at once fails.
        if (++depth > max_depth) {
          ::close(fd);
          return R::failure("the JSON nests deeper than " + std::to_string(max_depth) + " levels (at byte " +
                            std::to_string(offset + static_cast<std::uint64_t>(i)) + ")");
        }
      } else if ((c == ']' || c == '}') && depth > 0) {
        // Stray closing brackets are ignored at depth 0, where the unsigned count would wrap.
        --depth;
      }
    }
    offset += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  return shape;
}

}  // namespace gw::table::engine
