#include "commands/table/engine/json_depth.h"

#include "commands/table/common/job.h"
#include "commands/table/common/os_error.h"

#include <unistd.h>

#include <vector>

namespace gw::table::engine {

Result<bool> check_json_depth(const std::string& path, std::uint32_t max_depth) {
  const int fd = open_input_file(path);
  if (fd < 0) return Result<bool>::failure(os_error_text(errno));
  std::vector<char> buf(1 << 20);
  std::uint32_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  std::uint64_t offset = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return Result<bool>::failure(os_error_text(e));
    }
    if (n == 0) break;
    if (job::cancelled()) {
      ::close(fd);
      return Result<bool>::failure(job::kCancelledText);
    }
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[static_cast<std::size_t>(i)];
      if (in_string) {
        if (escaped) escaped = false;
        else if (c == '\\') escaped = true;
        else if (c == '"') in_string = false;
      } else if (c == '"') {
        in_string = true;
      } else if (c == '[' || c == '{') {
        if (++depth > max_depth) {
          ::close(fd);
          return Result<bool>::failure("the JSON nests deeper than " + std::to_string(max_depth) + " levels (at byte " +
                                       std::to_string(offset + static_cast<std::uint64_t>(i)) + ")");
        }
      } else if ((c == ']' || c == '}') && depth > 0) {
        --depth;
      }
    }
    offset += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  return true;
}

}  // namespace gw::table::engine
