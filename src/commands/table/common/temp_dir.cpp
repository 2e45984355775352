/*
 * Provides a scratch folder that disappears with its TempDir object, and helpers that write, read
 * and append files through raw descriptors. The transfer loops retry calls interrupted by a signal
 * and save errno before closing, so that the reported error is the one that stopped the work.
 */
#include "commands/table/common/temp_dir.h"

#include "commands/table/common/os_error.h"
#include "commands/table/engine/duck.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace gw::table {

Result<TempDir> TempDir::create() {
  std::error_code ec;
  // In the engine process scratch folders live in its private folder, which
  // the host removes if the engine dies.
  std::filesystem::path base = engine::process_defaults().private_directory;
  if (base.empty()) base = std::filesystem::temp_directory_path(ec);
  if (ec || base.empty()) base = "/tmp";
  // mkdtemp overwrites the six X characters in place, so `pattern` holds the real path afterwards.
  std::string pattern = (base / "gridwren-table-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return Result<TempDir>::failure(os_error_text(errno));
  return TempDir(std::filesystem::path(pattern));
}

TempDir::~TempDir() {
  // A moved-from object has an empty path and must not remove the folder its successor now owns.
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Result<bool> write_file(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Result<bool>::failure(os_error_text(errno));
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return Result<bool>::failure(os_error_text(e));
    }
    // write may take fewer bytes than offered: after 4 of 10, the next call offers the 6 from
    // offset 4.
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close, so its result counts too.
  if (::close(fd) != 0) return Result<bool>::failure(os_error_text(errno));
  return true;
}

Result<std::string> read_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result<std::string>::failure(os_error_text(errno));
  std::string out;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return Result<std::string>::failure(os_error_text(e));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

Result<bool> create_empty_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Result<bool>::failure(os_error_text(errno));
  ::close(fd);
  return true;
}

// The bytes land at the current position of `to_fd`, which moves along, and the caller keeps that
// descriptor open. For begin 100 and end 350, `left` starts at 250; an `end` at or below `begin`
// copies nothing and succeeds.
Result<bool> append_range(int to_fd, const std::string& from, std::uint64_t begin, std::uint64_t end) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Result<bool>::failure(os_error_text(errno));
  auto offset = static_cast<off64_t>(begin);
  std::uint64_t left = end > begin ? end - begin : 0;
  bool fallback = false;
  while (left > 0 && !fallback) {
    const ssize_t n = ::copy_file_range(in, &offset, to_fd, nullptr, left, 0);
    if (n < 0 && errno == EINTR) continue;
    // These errors can mean that the kernel cannot copy between these two files. `offset` and
    // `left` already count what was copied, so the plain loop resumes there: after 200 of 250
    // bytes from 100, it starts at 300 with 50 left.
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
      fallback = true;
      break;
    }
    if (n < 0) {
      const int e = errno;
      ::close(in);
      return Result<bool>::failure(os_error_text(e));
    }
    if (n == 0) break;
    left -= static_cast<std::uint64_t>(n);
  }
  if (fallback) {
    std::string buf(1 << 20, '\0');
    while (left > 0) {
      const ssize_t n = ::pread(in, buf.data(), std::min<std::uint64_t>(left, buf.size()), offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      std::size_t w = 0;
      while (w < static_cast<std::size_t>(n)) {
        const ssize_t m = ::write(to_fd, buf.data() + w, static_cast<std::size_t>(n) - w);
        if (m < 0 && errno == EINTR) continue;
        if (m < 0) {
          const int e = errno;
          ::close(in);
          return Result<bool>::failure(os_error_text(e));
        }
        w += static_cast<std::size_t>(m);
      }
      // pread does not advance `offset` itself, so it moves here, once the whole chunk is written.
      offset += n;
      left -= static_cast<std::uint64_t>(n);
    }
  }
  ::close(in);
  return true;
}

}  // namespace gw::table
