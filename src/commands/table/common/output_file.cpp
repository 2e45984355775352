#include "commands/table/common/output_file.h"

#include "commands/table/common/job.h"
#include "commands/table/common/os_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace gw::table {

namespace {

std::string random_tag() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tag;
  for (int i = 0; i < 12; ++i) tag += digits[rng() % 36];
  return tag;
}

// Moves `from` onto `to` unless `to` exists; answers 0 or the errno value.
int move_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // File systems without the no-replace rename: a hard link refuses an
  // existing name just as atomically.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

std::string plural(std::uint64_t n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Where a confirmed save of `path` writes, and what the file there must keep.
struct Destination {
  std::string write_to;
  mode_t mode;
  uid_t owner;
  gid_t group;
};

Result<Destination> replaceable(const std::string& path) {
  using R = Result<Destination>;
  std::string write_to = path;
  struct stat link_info {};
  if (::lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
    // The link stays a link: the new content goes to the file it points at.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
      return R::failure(path + " is a symbolic link whose target cannot be reached: " + os_error_text(errno));
    write_to = real;
    std::free(real);
  }
  struct stat st {};
  if (::stat(write_to.c_str(), &st) != 0) return R::failure(os_error_text(errno));
  if (S_ISDIR(st.st_mode)) return R::failure(os_error_text(EISDIR));
  if (!S_ISREG(st.st_mode)) return R::failure(os_error_text(kNotARegularFile));
  // A new file renamed over one of several names would leave the other names
  // holding the old content: the links would be broken without a word.
  if (st.st_nlink > 1)
    return R::failure(path + " has " + plural(st.st_nlink - 1, "other hard link") +
                      " that replacing it would break; nothing was changed");
  if (st.st_uid != ::geteuid())
    return R::failure(path + " belongs to another user, whose file it would stop being; nothing was changed");
  return Destination{write_to, static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

}  // namespace

std::string output_exists_text(const std::string& path) { return path + " already exists and is not replaced"; }

Result<bool> existing_folder(const std::string& dir) {
  struct stat st {};
  if (dir.empty()) return Result<bool>::failure(os_error_text(ENOENT));
  if (::stat(dir.c_str(), &st) != 0) return Result<bool>::failure(os_error_text(errno));
  if (!S_ISDIR(st.st_mode)) return Result<bool>::failure(os_error_text(ENOTDIR));
  return true;
}

Result<bool> none_exists(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return Result<bool>::failure(output_exists_text(path));
  }
  return true;
}

Result<OutputFile> OutputFile::reserve(const std::string& final_path, ExistingOutput existing) {
  using R = Result<OutputFile>;
  const std::filesystem::path shown(final_path);
  if (!shown.has_filename()) return R::failure(os_error_text(EISDIR));
  std::string write_to = final_path;
  std::optional<Replaced> replaced;
  struct stat st {};
  const bool reservation = existing == ExistingOutput::ReplaceReservation;
  if (::lstat(final_path.c_str(), &st) == 0 && !reservation) {
    if (existing != ExistingOutput::ReplaceConfirmed) return R::failure(output_exists_text(final_path));
    auto destination = replaceable(final_path);
    if (!destination) return R::failure(destination.error());
    write_to = destination.value().write_to;
    replaced = Replaced{destination.value().mode, destination.value().owner, destination.value().group};
  }
  const std::filesystem::path target(write_to);
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  if (auto ok = existing_folder(dir.string()); !ok) return R::failure(ok.error());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = (dir / ("." + target.filename().string() + ".gw-" + random_tag() + ".part")).string();
    job::announce_temp(temp);
    // A new file gets the user's usual permissions (the umask applies).
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The group carries over now, before any byte is written: a folder may
      // hand new files another group, and a group we cannot keep is refused.
      struct stat made {};
      const bool group_kept = !replaced || (::fstat(fd, &made) == 0 && made.st_gid == replaced->group) ||
                              ::fchown(fd, static_cast<uid_t>(-1), replaced->group) == 0;
      ::close(fd);
      if (!group_kept) {
        ::unlink(temp.c_str());
        job::retire_temp(temp);
        return R::failure(final_path + " belongs to a group that its replacement could not keep; nothing was changed");
      }
      return OutputFile(write_to, final_path, temp, replaced, reservation);
    }
    const int e = errno;
    job::retire_temp(temp);
    if (e != EEXIST) return R::failure(os_error_text(e));
  }
  return R::failure(os_error_text(EEXIST));
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : final_(std::move(other.final_)),
      shown_(std::move(other.shown_)),
      temp_(std::move(other.temp_)),
      replaced_(other.replaced_),
      replaces_reservation_(other.replaces_reservation_),
      done_(other.done_) {
  other.done_ = true;
}

OutputFile::~OutputFile() {
  if (done_) return;
  ::unlink(temp_.c_str());
  job::retire_temp(temp_);
}

Result<bool> OutputFile::commit() {
  if (done_) return Result<bool>::failure(os_error_text(EBADF));
  // A job stopped at its time limit or cancelled answers "nothing was
  // changed": its output must not appear after the stop.
  if (job::cancelled()) return Result<bool>::failure(job::kCancelledText);
  if (replaced_) {
    // Set after writing: writing clears the set-id bits.
    if (::chmod(temp_.c_str(), replaced_->mode) != 0) return Result<bool>::failure(os_error_text(errno));
    if (::rename(temp_.c_str(), final_.c_str()) != 0) return Result<bool>::failure(os_error_text(errno));
  } else if (replaces_reservation_) {
    if (::rename(temp_.c_str(), final_.c_str()) != 0) return Result<bool>::failure(os_error_text(errno));
  } else if (const int e = move_without_replacing(temp_, final_); e != 0) {
    return Result<bool>::failure(e == EEXIST ? output_exists_text(shown_) : os_error_text(e));
  }
  done_ = true;
  job::retire_temp(temp_);
  return true;
}

Result<bool> commit_all(std::vector<OutputFile>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (auto ok = outputs[i].commit(); !ok) {
      // Only names this call created are removed: each rename refused to replace.
      for (std::size_t j = 0; j < i; ++j) ::unlink(outputs[j].final_path().c_str());
      return ok;
    }
  }
  return true;
}

}  // namespace gw::table
