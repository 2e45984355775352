/*
 * Registers the fs.* commands, which let the front end work on files inside the folders an FsScope
 * allows. A command's arguments are decoded into a small struct, in_scope turns a path in it into
 * a ScopedPath, and the beneath functions open that below its root, so the system calls work on
 * descriptors and single entry names rather than whole paths. A failure at one of these steps ends
 * the command and is returned as a value. The path commands share one Roots object; fs.create and
 * fs.ftruncate share the resource table, through which an open file outlives the command that made
 * it.
 */
#include "facilities/fs/fs_facility.h"

#include "core/utf8.h"
#include "facilities/common/bytes.h"
#include "facilities/fs/beneath.h"
#include "facilities/fs/file_io.h"
#include "facilities/path/base_directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace gw::facilities {

namespace fs = std::filesystem;

namespace {

// A path argument: absolute, or relative to a named base folder (`baseDir`).
struct PathRef {
  std::string path;
  std::optional<std::string> base_dir;

  static PathRef read(const ArgReader& r, std::string_view key) {
    return {r.required<std::string>(key), r.optional<std::string>("baseDir")};
  }
  // Judges only the form of the path: without a baseDir it must start with '/', with one it must
  // not. A `..` passes here and is left to FsScope::locate and the kernel. With a base folder
  // /home/u/docs, "a/b.txt" becomes /home/u/docs/a/b.txt.
  Result<fs::path> absolute(const BaseDirectories& bases) const {
    if (!base_dir) {
      if (path.empty() || path.front() != '/')
        return Result<fs::path>::failure("path '" + path + "' must be absolute (or relative with a baseDir)");
      return fs::path(path);
    }
    auto base = bases.resolve(*base_dir);
    if (!base) return Result<fs::path>::failure(base.error());
    // The `/` operator below drops its left side when the right side is absolute, so without this
    // check "/etc/x" would replace the base folder.
    if (!path.empty() && path.front() == '/')
      return Result<fs::path>::failure("path '" + path + "' must be relative when a baseDir is given");
    return *base / path;
  }
};

struct PathArgs {
  PathRef target;
  static PathArgs decode(const ArgReader& r) { return {PathRef::read(r, "path")}; }
};

// Without `recursive`, a folder that still has content is not removed and missing parent folders
// are not created.
struct RecursiveArgs {
  PathRef target;
  bool recursive;
  static RecursiveArgs decode(const ArgReader& r) {
    return {PathRef::read(r, "path"), r.optional_or<bool>("recursive", false)};
  }
};

struct TwoPathArgs {
  PathRef from, to;
  static TwoPathArgs decode(const ArgReader& r, const char* from_key, const char* to_key) {
    return {PathRef::read(r, from_key), PathRef::read(r, to_key)};
  }
};
struct CopyArgs : TwoPathArgs {
  static CopyArgs decode(const ArgReader& r) { return {TwoPathArgs::decode(r, "fromPath", "toPath")}; }
};
struct RenameArgs : TwoPathArgs {
  static RenameArgs decode(const ArgReader& r) { return {TwoPathArgs::decode(r, "oldPath", "newPath")}; }
};

struct TruncateArgs {
  PathRef target;
  std::uint64_t len;
  static TruncateArgs decode(const ArgReader& r) {
    return {PathRef::read(r, "path"), r.optional_or<std::uint64_t>("len", 0)};
  }
};

struct HandleTruncateArgs {
  std::uint64_t rid;
  std::uint64_t len;
  static HandleTruncateArgs decode(const ArgReader& r) {
    return {r.required<std::uint64_t>("rid"), r.optional_or<std::uint64_t>("len", 0)};
  }
};

// The data stays JSON here and becomes bytes in the command body, through decode_bytes;
// WriteTextArgs takes a plain string instead.
struct WriteArgs {
  PathRef target;
  json data;
  file_io::WriteOptions options;
  static WriteArgs decode(const ArgReader& r) {
    WriteArgs a{PathRef::read(r, "path"), r.required<json>("data"), {}};
    a.options.append = r.optional_or<bool>("append", false);
    a.options.create = r.optional_or<bool>("create", true);
    a.options.create_new = r.optional_or<bool>("createNew", false);
    return a;
  }
};

struct WriteTextArgs {
  PathRef target;
  std::string data;
  file_io::WriteOptions options;
  static WriteTextArgs decode(const ArgReader& r) {
    WriteTextArgs a{PathRef::read(r, "path"), r.required<std::string>("data"), {}};
    a.options.append = r.optional_or<bool>("append", false);
    a.options.create = r.optional_or<bool>("create", true);
    a.options.create_new = r.optional_or<bool>("createNew", false);
    return a;
  }
};

// An open file created by fs.create, truncated with fs.ftruncate, closed by resources.close.
class FileHandle final : public Resource {
 public:
  explicit FileHandle(file_io::Fd fd) : fd_(std::move(fd)) {}
  int fd() const { return fd_.get(); }
  // Assigning an empty Fd closes the old descriptor and leaves -1, so a second close does nothing.
  // A handle dropped unclosed still closes its file through Fd's destructor.
  void close() override { fd_ = file_io::Fd(); }

 private:
  file_io::Fd fd_;
};

template <class Args, class Body>
Command fs_op(std::string name, Body body) {
  // File work waits on the disk: it runs on the bounded blocking pool.
  Command c = sync_command<Args>(std::move(name), Execution::Blocking, std::move(body));
  c.facility = true;
  return c;
}

// Where the facility's paths may lead, and how a `baseDir` is found.
struct Roots {
  FsScope& scope;
  std::shared_ptr<const BaseDirectories> bases;
};

// First step of each command that takes a path. The ScopedPath holds an open descriptor for the
// root, so later steps stay tied to that folder even if it is renamed meanwhile.
Result<ScopedPath> in_scope(const Roots& roots, const PathRef& ref) {
  auto absolute = ref.absolute(*roots.bases);
  if (!absolute) return Result<ScopedPath>::failure(absolute.error());
  return roots.scope.locate(*absolute);
}

Result<std::string> read_text(const ScopedPath& path) {
  auto fd = beneath::open(path, O_RDONLY, "open file");
  if (!fd) return Result<std::string>::failure(fd.error());
  auto data = file_io::read_all(fd->get(), path.requested);
  if (!data) return data;
  // A NUL byte is not text either, though UTF-8 itself allows it.
  if (data->find('\0') != std::string::npos || !is_valid_utf8(*data))
    return Result<std::string>::failure("file '" + path.requested + "' is not valid UTF-8 text");
  return data;
}

// The open already creates or empties the file as the options say, before the first byte is
// written. The mode 0644 matters only for a file being created and is narrowed by the umask.
Outcome write_bytes(const ScopedPath& path, std::string_view data, const file_io::WriteOptions& options) {
  auto fd = beneath::open(path, file_io::write_flags(options), "open file", 0644);
  if (!fd) return Outcome::failure(fd.error());
  return file_io::write_all(fd->get(), data, path.requested);
}

// The error number is passed in rather than read from errno, which cleanup calls made in between
// may change.
Outcome errno_outcome(const std::string& what, const ScopedPath& p, int err) {
  return Outcome::failure("failed to " + what + " '" + p.requested + "': " + system_error_text(err));
}

// mkdir -p below the root, component by component as written: each folder on
// the way is opened beneath the root (the kernel judging `..` and symlinks, as
// for every other operation) and the next one is made inside that descriptor.
Outcome make_folders(const ScopedPath& path) {
  const std::string what = "create folder";
  // An empty relative path opens the root itself; for a path that names the root, this is all that
  // happens.
  auto current = beneath::open_at(path, "", O_PATH | O_DIRECTORY, what);
  if (!current) return Outcome::failure(current.error());
  file_io::Fd folder = std::move(current).value();
  std::string so_far;
  std::size_t start = 0;
  // For "a/b", the first round makes "a" and sets start to 2; the second finds no slash, makes "b"
  // and sets start to 4, past the size of 3, which ends the loop. The second condition keeps an
  // empty path out, as its start and size are both 0.
  while (start <= path.relative.size() && !path.relative.empty()) {
    const std::size_t slash = path.relative.find('/', start);
    const std::string name =
        path.relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    start = slash == std::string::npos ? path.relative.size() + 1 : slash + 1;
    so_far += (so_far.empty() ? "" : "/") + name;
    // `..` is not created, only followed by the open below. EEXIST lets existing folders be passed
    // through; if the name is a plain file, the O_DIRECTORY open fails instead.
    if (name != ".." && ::mkdirat(folder.get(), name.c_str(), 0755) != 0 && errno != EEXIST)
      return errno_outcome(what, path, errno);
    // Opened from the root by the whole path so far, not from `folder`: with `folder` as the
    // starting point, a `..` or a symlink that climbs one level would be refused even when it
    // stays below the root.
    auto next = beneath::open_at(path, so_far, O_PATH | O_DIRECTORY, what);
    if (!next) return Outcome::failure(next.error());
    folder = std::move(next).value();
  }
  return Outcome::success();
}

// One folder entry as fs.read_dir answers it; a symlink's kind is that of its
// target, looked up beneath the root (a link leading out is neither file nor folder).
json dir_entry(const ScopedPath& folder, int dir_fd, const std::string& name) {
  struct stat st {};
  bool is_link = false, is_dir = false, is_file = false;
  // Looked up without following links first. If the entry vanished since it was listed, the lookup
  // fails and all three flags are answered as false.
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    is_link = S_ISLNK(st.st_mode);
    is_dir = S_ISDIR(st.st_mode);
    is_file = S_ISREG(st.st_mode);
  }
  if (is_link) {
    const std::string below = folder.relative.empty() ? name : folder.relative + "/" + name;
    // The target is opened by its path from the root, so a link is followed only as far as the
    // root allows. O_PATH is enough for fstat and needs no read permission on the target. A
    // dangling link leaves both kinds false.
    if (auto target = beneath::open_at(folder, below, O_PATH, "read"); target && ::fstat(target->get(), &st) == 0) {
      is_dir = S_ISDIR(st.st_mode);
      is_file = S_ISREG(st.st_mode);
    }
  }
  return {{"name", name}, {"isDirectory", is_dir}, {"isFile", is_file}, {"isSymlink", is_link}};
}

// Lets the kernel copy where it can, else goes through a buffer. The null offsets make
// copy_file_range advance both files' own positions, so the buffer loop goes on exactly where the
// kernel copy stopped.
Outcome copy_bytes(int from, int to, const std::string& shown) {
  for (;;) {
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (n == 0) return Outcome::success();
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
      return Outcome::failure("failed to copy '" + shown + "': " + system_error_text(errno));
    break;  // not supported between these files: copy through a buffer
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Outcome::failure("failed to copy '" + shown + "': " + system_error_text(errno));
    if (n == 0) return Outcome::success();
    if (auto w = file_io::write_all(to, std::string_view(buffer, static_cast<std::size_t>(n)), shown); !w.ok())
      return w;
  }
}

}  // namespace

void register_fs_facility(CommandRegistry& registry, FsScope& scope, std::shared_ptr<ResourceTable> resources,
                          std::shared_ptr<const BaseDirectories> bases) {
  // in_scope dereferences `bases` without a check, so a null argument is replaced here.
  if (!bases) bases = std::make_shared<const BaseDirectories>();
  auto s = std::make_shared<const Roots>(Roots{scope, std::move(bases)});

  registry.add(fs_op<PathArgs>("fs.read_file", [s](const PathArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    auto fd = beneath::open(*p, O_RDONLY, "open file");
    if (!fd) return Outcome::failure(fd.error());
    auto data = file_io::read_all(fd->get(), p->requested);
    if (!data) return Outcome::failure(data.error());
    // Sent as base64, since a JSON string holds text while a file may hold arbitrary bytes.
    return Outcome::success(to_base64(*data));
  }));

  registry.add(fs_op<PathArgs>("fs.read_text_file", [s](const PathArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    auto text = read_text(*p);
    if (!text) return Outcome::failure(text.error());
    return Outcome::success(std::move(text).value());
  }));

  registry.add(fs_op<PathArgs>("fs.read_text_file_lines", [s](const PathArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    auto text = read_text(*p);
    if (!text) return Outcome::failure(text.error());
    json lines = json::array();
    std::string_view rest = *text;
    // A line ends at LF, and one CR before it is dropped; a final line break adds no empty line.
    // "a\r\n\nb\n" gives "a", "" and "b", and an empty file gives an empty array.
    while (!rest.empty()) {
      std::size_t nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.push_back(std::string(line));
      // Needed for a last line without a line break: npos + 1 wraps to 0, which would remove
      // nothing and repeat the line forever.
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
    return Outcome::success(std::move(lines));
  }));

  registry.add(fs_op<WriteArgs>("fs.write_file", [s](const WriteArgs& a, const Caller&) {
    // Decode before opening, so bad data leaves the file as it was.
    auto bytes = decode_bytes(a.data, "data");
    if (!bytes) return Outcome::failure(bytes.error());
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    return write_bytes(*p, *bytes, a.options);
  }));

  registry.add(fs_op<WriteTextArgs>("fs.write_text_file", [s](const WriteTextArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    return write_bytes(*p, a.data, a.options);
  }));

  registry.add(fs_op<PathArgs>("fs.exists", [s](const PathArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    // O_PATH asks for no access to the contents, so a file without read permission still counts as
    // existing. A final symlink is followed, so a dangling link is answered with false.
    auto fd = beneath::open(*p, O_PATH, "check");
    if (fd) return Outcome::success(true);
    // A path leading out is refused, not reported as missing.
    if (fd.error() == forbidden_path_error(p->requested)) return Outcome::failure(fd.error());
    return Outcome::success(false);
  }));

  registry.add(fs_op<RecursiveArgs>("fs.mkdir", [s](const RecursiveArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    if (a.recursive) return make_folders(*p);
    // Answered before beneath::entry, which would refuse the root as a forbidden path.
    if (p->is_root()) return Outcome::failure("failed to create folder '" + p->requested + "': it already exists");
    auto e = beneath::entry(*p, "create folder");
    if (!e) return Outcome::failure(e.error());
    if (::mkdirat(e->folder.get(), e->name.c_str(), 0755) != 0) {
      if (errno == EEXIST) return Outcome::failure("failed to create folder '" + p->requested + "': it already exists");
      return errno_outcome("create folder", *p, errno);
    }
    return Outcome::success();
  }));

  registry.add(fs_op<PathArgs>("fs.read_dir", [s](const PathArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    auto fd = beneath::open(*p, O_RDONLY | O_DIRECTORY, "read folder");
    if (!fd) return Outcome::failure(fd.error());
    // fdopendir takes the descriptor over; keep our own for the lookups.
    const int listing_fd = ::dup(fd->get());
    DIR* dir = listing_fd < 0 ? nullptr : ::fdopendir(listing_fd);
    if (dir == nullptr) {
      // Saved first, as close may change errno.
      const int err = errno;
      if (listing_fd >= 0) ::close(listing_fd);
      return errno_outcome("read folder", *p, err);
    }
    json entries = json::array();
    while (dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      entries.push_back(dir_entry(*p, fd->get(), name));
    }
    ::closedir(dir);
    // readdir promises no order. Names are compared byte by byte, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const json& x, const json& y) { return x["name"].get<std::string>() < y["name"].get<std::string>(); });
    return Outcome::success(std::move(entries));
  }));

  registry.add(fs_op<RecursiveArgs>("fs.remove", [s](const RecursiveArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    // The root and a path ending in `..` are refused here, so the folder the command is confined
    // to cannot itself be removed.
    auto e = beneath::entry(*p, "remove");
    if (!e) return Outcome::failure(e.error());
    const int err = beneath::remove_tree(e->folder.get(), e->name, a.recursive);
    if (err == ENOENT) return Outcome::failure("failed to remove '" + p->requested + "': no such file or folder");
    if (err != 0) return errno_outcome("remove", *p, err);
    return Outcome::success();
  }));

  registry.add(fs_op<RenameArgs>("fs.rename", [s](const RenameArgs& a, const Caller&) {
    auto from = in_scope(*s, a.from);
    if (!from) return Outcome::failure(from.error());
    auto to = in_scope(*s, a.to);
    if (!to) return Outcome::failure(to.error());
    // Both parent folders stay open until renameat, so the two sides may lie under different
    // roots, but a move between file systems fails with EXDEV. A file already at the new name is
    // replaced.
    auto from_entry = beneath::entry(*from, "rename");
    if (!from_entry) return Outcome::failure(from_entry.error());
    auto to_entry = beneath::entry(*to, "rename");
    if (!to_entry) return Outcome::failure(to_entry.error());
    if (::renameat(from_entry->folder.get(), from_entry->name.c_str(), to_entry->folder.get(),
                   to_entry->name.c_str()) != 0)
      return errno_outcome("rename", *from, errno);
    return Outcome::success();
  }));

  registry.add(fs_op<CopyArgs>("fs.copy_file", [s](const CopyArgs& a, const Caller&) {
    auto from = in_scope(*s, a.from);
    if (!from) return Outcome::failure(from.error());
    auto to = in_scope(*s, a.to);
    if (!to) return Outcome::failure(to.error());
    auto source = beneath::open(*from, O_RDONLY, "copy");
    if (!source) return Outcome::failure(source.error());
    struct stat st {};
    // Checked on the open descriptor, so the file tested is the one copied, and before the target
    // is opened, so a source that is a folder does not empty an existing target.
    if (::fstat(source->get(), &st) != 0) return errno_outcome("copy", *from, errno);
    if (!S_ISREG(st.st_mode)) return Outcome::failure("failed to copy '" + from->requested + "': it is not a file");
    // The mask keeps the permission bits and drops the file type: 0100755 becomes 0755. An
    // existing target keeps its own mode.
    auto target = beneath::open(*to, O_WRONLY | O_CREAT | O_TRUNC, "copy", st.st_mode & 07777);
    if (!target) return Outcome::failure(target.error());
    return copy_bytes(source->get(), target->get(), from->requested);
  }));

  registry.add(fs_op<PathArgs>("fs.create", [s, resources](const PathArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    auto fd = beneath::open(*p, O_RDWR | O_CREAT | O_TRUNC, "create file", 0644);
    if (!fd) return Outcome::failure(fd.error());
    // Ownership of the descriptor moves into the handle, and the table keeps that, so the file
    // stays open after the command returns.
    return Outcome::success(resources->add(std::make_shared<FileHandle>(std::move(fd).value())));
  }));

  registry.add(fs_op<TruncateArgs>("fs.truncate", [s](const TruncateArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    auto fd = beneath::open(*p, O_WRONLY, "truncate");
    if (!fd) return Outcome::failure(fd.error());
    // A length beyond the present size extends the file with zero bytes.
    if (::ftruncate(fd->get(), static_cast<off_t>(a.len)) != 0) return errno_outcome("truncate", *p, errno);
    return Outcome::success();
  }));

  registry.add(fs_op<HandleTruncateArgs>("fs.ftruncate", [resources](const HandleTruncateArgs& a, const Caller&) {
    auto handle = resources->get<FileHandle>(a.rid);
    // A closed handle holds -1, so it gets the same answer as an unknown id.
    if (!handle || handle->fd() < 0) return Outcome::failure("no open file with id " + std::to_string(a.rid));
    if (::ftruncate(handle->fd(), static_cast<off_t>(a.len)) != 0)
      return Outcome::failure("failed to truncate file " + std::to_string(a.rid) + ": " + system_error_text(errno));
    return Outcome::success();
  }));
}

}  // namespace gw::facilities
