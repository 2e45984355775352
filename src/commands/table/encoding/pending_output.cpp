/*
 * Writes a file under a random temporary name and publishes it by a rename. The calls go in order:
 * create(), write() as often as needed, finish_writing(), commit(). An open fd_ allows writing, a
 * closed one that is not yet committed allows commit(), and the destructor removes the temporary
 * file unless committed_ is set.
 */
#include "commands/table/encoding/pending_output.h"

#include "commands/table/encoding/os_error.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <random>

namespace gw::table::encoding {

namespace {

std::string random_tag() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string tag(10, 'x');
  // sizeof counts the closing zero byte, so one comes off, which leaves the indexes 0 to 35.
  for (char& c : tag) c = kAlphabet[rng() % (sizeof kAlphabet - 1)];
  return tag;
}

// Moves `from` to `to` unless `to` exists; answers 0 or the errno value.
int move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These three errors can mean that the call or its flag is not supported here. Others, EEXIST
  // among them, go straight back to the caller.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // File systems without the no-replace rename: a hard link also refuses an
  // existing name, atomically.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

Result<PendingOutputFile> PendingOutputFile::create(const std::filesystem::path& dir) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temp = dir / (".gridwren-convert-" + random_tag() + ".part");
    // O_EXCL makes open() fail on an existing name, so two conversions never share a temporary
    // file. The umask narrows the mode 0666.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return PendingOutputFile(dir, std::move(temp), fd);
    if (errno != EEXIST) return Result<PendingOutputFile>::failure(os_error_text(errno));
  }
  return Result<PendingOutputFile>::failure(os_error_text(EEXIST));
}

PendingOutputFile::PendingOutputFile(PendingOutputFile&& other) noexcept
    : dir_(std::move(other.dir_)),
      temp_path_(std::move(other.temp_path_)),
      fd_(other.fd_),
      committed_(other.committed_) {
  // Otherwise the moved-from object's destructor would close the descriptor that this object now
  // owns.
  other.fd_ = -1;
  other.committed_ = true;  // the moved-from object owns nothing to discard
}

PendingOutputFile::~PendingOutputFile() { discard(); }

void PendingOutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!committed_ && !temp_path_.empty()) ::unlink(temp_path_.c_str());
  committed_ = true;
}

std::optional<std::string> PendingOutputFile::write(std::string_view bytes) {
  if (fd_ < 0) return os_error_text(EBADF);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error_text(errno);
    }
    // write() may take only part of the bytes; the rest goes round again.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

std::optional<std::string> PendingOutputFile::finish_writing() {
  if (fd_ < 0) return os_error_text(EBADF);
  // close() reports late write errors (for example on network file systems).
  const int closed = ::close(fd_);
  // Cleared even when close() fails, because a second close could hit a descriptor number that is
  // in use again elsewhere.
  fd_ = -1;
  if (closed != 0) return os_error_text(errno);
  return std::nullopt;
}

Result<std::filesystem::path> PendingOutputFile::commit(const std::function<std::string(std::uint32_t)>& name_for) {
  using R = Result<std::filesystem::path>;
  if (fd_ >= 0 || committed_) return R::failure(os_error_text(EBADF));
  for (std::uint32_t n = 0;; ++n) {
    std::filesystem::path target = dir_ / name_for(n);
    const int err = move_without_replacing(temp_path_, target);
    if (err == 0) {
      committed_ = true;
      return target;
    }
    // Only a taken name leads to the next n. The check on the largest n ends the loop before the
    // counter wraps to 0 and repeats names.
    if (err != EEXIST || n == UINT32_MAX) return R::failure(os_error_text(err));
  }
}

}  // namespace gw::table::encoding
