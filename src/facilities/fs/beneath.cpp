#include "facilities/fs/beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace gw::facilities::beneath {

namespace {

// A rename elsewhere on the system while `..` is being resolved makes the
// kernel answer EAGAIN rather than guess; asking again is the documented cure.
constexpr int kRetries = 64;

int openat2_beneath(int root, const std::string& relative, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const char* text = relative.empty() ? "." : relative.c_str();
  for (int attempt = 0;; ++attempt) {
    const long fd = ::syscall(SYS_openat2, root, text, &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if ((errno != EAGAIN && errno != EINTR) || attempt >= kRetries) return -1;
  }
}

std::string failure_text(const ScopedPath& path, const std::string& what, int err) {
  switch (err) {
    case EXDEV:  // RESOLVE_BENEATH: the path or a symlink on it leads out of the root
      return forbidden_path_error(path.requested);
    case ENOSYS:
      return "failed to " + what + " '" + path.requested +
             "': the file-system facility needs the openat2 system call (Linux 5.6 or newer), which is not available";
    default:
      break;
  }
  return "failed to " + what + " '" + path.requested + "': " + system_error_text(err);
}

}  // namespace

Result<file_io::Fd> open_at(const ScopedPath& path, const std::string& relative, int flags, const std::string& what,
                            mode_t mode) {
  const int fd = openat2_beneath(path.root.get(), relative, flags, mode);
  if (fd < 0) return Result<file_io::Fd>::failure(failure_text(path, what, errno));
  return file_io::Fd(fd);
}

Result<file_io::Fd> open(const ScopedPath& path, int flags, const std::string& what, mode_t mode) {
  return open_at(path, path.relative, flags, what, mode);
}

Result<Entry> entry(const ScopedPath& path, const std::string& what) {
  using R = Result<Entry>;
  if (path.is_root()) return R::failure(forbidden_path_error(path.requested));
  const std::size_t slash = path.relative.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.relative.substr(0, slash);
  std::string name = slash == std::string::npos ? path.relative : path.relative.substr(slash + 1);
  // "a/.." names a folder by where it leads, not an entry that could be removed or renamed.
  if (name == "..") return R::failure(forbidden_path_error(path.requested));
  auto dir = open_at(path, folder, O_PATH | O_DIRECTORY, what);
  if (!dir) return R::failure(dir.error());
  return Entry{std::move(dir).value(), std::move(name)};
}

int remove_tree(int folder, const std::string& name, bool recursive) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(folder, name.c_str(), 0) == 0 ? 0 : errno;
  if (recursive) {
    // O_NOFOLLOW: a folder swapped for a symlink after the stat is not descended into.
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      const int err = errno;
      ::close(fd);
      return err;
    }
    int failed = 0;
    while (dirent* e = ::readdir(dir)) {
      const std::string child = e->d_name;
      if (child == "." || child == "..") continue;
      if (int err = remove_tree(fd, child, true); err != 0) {
        failed = err;
        break;
      }
    }
    ::closedir(dir);
    if (failed != 0) return failed;
  }
  return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace gw::facilities::beneath
