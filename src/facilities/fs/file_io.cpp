/*
 * Reads and writes whole files through raw descriptors, turning errno into readable failures. The
 * path versions open the file in an owning Fd and pass its number to the descriptor versions,
 * which loop until the end and leave closing to their caller.
 */
#include "facilities/fs/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gw::facilities::file_io {

Fd& Fd::operator=(Fd&& o) noexcept {
  // The descriptor held so far is closed first; without the self-check, a self-move would close
  // the one to be kept.
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

int Fd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

Result<std::string> read_all(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid())
    return Result<std::string>::failure("failed to open file '" + path.string() + "': " + system_error_text(errno));
  return read_all(fd.get(), path.string());
}

Result<std::string> read_all(int fd, const std::string& shown) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    return Result<std::string>::failure("failed to read file '" + shown + "': it is a directory");
  std::string data;
  // The size is only a hint: reading goes on until read returns 0, so a file that reports size 0
  // is still read whole.
  if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Result<std::string>::failure("failed to read file '" + shown + "': " + system_error_text(errno));
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

int write_flags(const WriteOptions& options) {
  int flags = O_WRONLY | O_CLOEXEC | (options.append ? O_APPEND : O_TRUNC);
  // O_EXCL needs O_CREAT beside it, so create_new brings it in even when create is false.
  if (options.create || options.create_new) flags |= O_CREAT;
  if (options.create_new) flags |= O_EXCL;
  return flags;
}

Outcome write_all(const std::filesystem::path& path, std::string_view data, const WriteOptions& options) {
  Fd fd(::open(path.c_str(), write_flags(options), 0644));
  if (!fd.valid()) return Outcome::failure("failed to open file '" + path.string() + "': " + system_error_text(errno));
  return write_all(fd.get(), data, path.string());
}

Outcome write_all(int fd, std::string_view data, const std::string& shown) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Outcome::failure("failed to write file '" + shown + "': " + system_error_text(errno));
    // A write may take fewer bytes than offered: of 10 with 4 taken, the next round offers the
    // last 6.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return Outcome::success();
}

}  // namespace gw::facilities::file_io
