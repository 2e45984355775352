/*
 * Puts a CSV header and one byte range of its records side by side, in a scratch file or in
 * memory, so that the result reads as a small CSV file of its own. Both functions copy bytes at
 * the offsets they are given without looking at quotes or line ends, so the caller must pass
 * offsets that fall on record boundaries.
 */
#include "commands/table/io/csv_slice.h"

#include "commands/table/common/os_error.h"
#include "commands/table/common/temp_dir.h"

#include <fcntl.h>
#include <unistd.h>

namespace gw::table::io {

Result<bool> write_csv_slice(const std::string& source, std::uint64_t header_end, std::uint64_t begin,
                             std::uint64_t end, const std::string& dest) {
  int fd = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Result<bool>::failure(os_error_text(errno));
  auto header = append_range(fd, source, 0, header_end);
  if (!header) {
    ::close(fd);
    return header;
  }
  auto body = append_range(fd, source, begin, end);
  ::close(fd);
  return body;
}

Result<std::string> read_csv_bytes(const std::string& source, std::uint64_t header_end, std::uint64_t begin,
                                   std::uint64_t end) {
  int fd = open_input_file(source);
  if (fd < 0) return Result<std::string>::failure(os_error_text(errno));
  // Sized once up front: header_end 20 with the range 100 to 150 gives 70 bytes, the body landing
  // at offset 20. The guard keeps a reversed range from wrapping the unsigned subtraction.
  std::string out(header_end + (end > begin ? end - begin : 0), '\0');
  // Hands errno back as a value, so the close that follows cannot overwrite it.
  auto read_at = [&](std::size_t to, std::uint64_t from, std::uint64_t length) -> int {
    std::uint64_t done = 0;
    while (done < length) {
      const ssize_t n = ::pread(fd, out.data() + to + done, length - done, static_cast<off_t>(from + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) break;
      done += static_cast<std::uint64_t>(n);
    }
    return 0;
  };
  int error = read_at(0, 0, header_end);
  if (error == 0 && end > begin) error = read_at(header_end, begin, end - begin);
  ::close(fd);
  if (error != 0) return Result<std::string>::failure(os_error_text(error));
  return out;
}

}  // namespace gw::table::io
