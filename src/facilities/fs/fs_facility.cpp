#include "facilities/fs/fs_facility.h"

#include "facilities/fs/file_io.h"
#include "facilities/path/base_directories.h"
#include "facilities/system/bytes.h"

#include <fcntl.h>
#include <glib.h>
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
  Result<fs::path> absolute() const {
    if (!base_dir) {
      if (path.empty() || path.front() != '/')
        return Result<fs::path>::failure("path '" + path + "' must be absolute (or relative with a baseDir)");
      return fs::path(path);
    }
    auto base = base_directory(*base_dir);
    if (!base) return Result<fs::path>::failure(base.error());
    if (!path.empty() && path.front() == '/')
      return Result<fs::path>::failure("path '" + path + "' must be relative when a baseDir is given");
    return *base / path;
  }
};

struct PathArgs {
  PathRef target;
  static PathArgs decode(const ArgReader& r) { return {PathRef::read(r, "path")}; }
};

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

Result<fs::path> in_scope(const FsScope& scope, const PathRef& ref, FsScope::Mode mode = FsScope::Mode::Follow) {
  auto absolute = ref.absolute();
  if (!absolute) return absolute;
  return scope.check(*absolute, mode);
}

Result<std::string> read_text(const fs::path& path) {
  auto data = file_io::read_all(path);
  if (!data) return data;
  if (!g_utf8_validate_len(data->data(), data->size(), nullptr)) return Result<std::string>::failure("file '" + path.string() + "' is not valid UTF-8 text");
  return data;
}

Outcome error_outcome(const std::string& what, const fs::path& p, const std::error_code& ec) {
  return Outcome::failure("failed to " + what + " '" + p.string() + "': " + ec.message());
}

}  // namespace

void register_fs_facility(CommandRegistry& registry, FsScope& scope, std::shared_ptr<ResourceTable> resources) {
  FsScope* s = &scope;

  registry.add(fs_op<PathArgs>("fs.read_file", [s](const PathArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    auto data = file_io::read_all(*p);
    if (!data) return Outcome::failure(data.error());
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
    while (!rest.empty()) {
      std::size_t nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.push_back(std::string(line));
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
    return file_io::write_all(*p, *bytes, a.options);
  }));

  registry.add(fs_op<WriteTextArgs>("fs.write_text_file", [s](const WriteTextArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    return file_io::write_all(*p, a.data, a.options);
  }));

  registry.add(fs_op<PathArgs>("fs.exists", [s](const PathArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    std::error_code ec;
    return Outcome::success(fs::exists(*p, ec));
  }));

  registry.add(fs_op<RecursiveArgs>("fs.mkdir", [s](const RecursiveArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    std::error_code ec;
    if (a.recursive) {
      fs::create_directories(*p, ec);
    } else if (!fs::create_directory(*p, ec) && !ec) {
      return Outcome::failure("failed to create folder '" + p->string() + "': it already exists");
    }
    if (ec) return error_outcome("create folder", *p, ec);
    return Outcome::success();
  }));

  registry.add(fs_op<PathArgs>("fs.read_dir", [s](const PathArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    std::error_code ec;
    fs::directory_iterator it(*p, ec);
    if (ec) return error_outcome("read folder", *p, ec);
    json entries = json::array();
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code sec;
      const bool link = it->is_symlink(sec);
      entries.push_back({{"name", it->path().filename().string()},
                         {"isDirectory", it->is_directory(sec)},
                         {"isFile", it->is_regular_file(sec)},
                         {"isSymlink", link}});
    }
    if (ec) return error_outcome("read folder", *p, ec);
    std::sort(entries.begin(), entries.end(),
              [](const json& x, const json& y) { return x["name"].get<std::string>() < y["name"].get<std::string>(); });
    return Outcome::success(std::move(entries));
  }));

  registry.add(fs_op<RecursiveArgs>("fs.remove", [s](const RecursiveArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target, FsScope::Mode::Entry);
    if (!p) return Outcome::failure(p.error());
    std::error_code ec;
    fs::file_status st = fs::symlink_status(*p, ec);
    if (!fs::exists(st)) return Outcome::failure("failed to remove '" + p->string() + "': no such file or folder");
    if (a.recursive && fs::is_directory(st)) fs::remove_all(*p, ec);
    else fs::remove(*p, ec);
    if (ec) return error_outcome("remove", *p, ec);
    return Outcome::success();
  }));

  registry.add(fs_op<RenameArgs>("fs.rename", [s](const RenameArgs& a, const Caller&) {
    auto from = in_scope(*s, a.from, FsScope::Mode::Entry);
    if (!from) return Outcome::failure(from.error());
    auto to = in_scope(*s, a.to, FsScope::Mode::Entry);
    if (!to) return Outcome::failure(to.error());
    std::error_code ec;
    fs::rename(*from, *to, ec);
    if (ec) return error_outcome("rename", *from, ec);
    return Outcome::success();
  }));

  registry.add(fs_op<CopyArgs>("fs.copy_file", [s](const CopyArgs& a, const Caller&) {
    auto from = in_scope(*s, a.from);
    if (!from) return Outcome::failure(from.error());
    auto to = in_scope(*s, a.to);
    if (!to) return Outcome::failure(to.error());
    std::error_code ec;
    fs::copy_file(*from, *to, fs::copy_options::overwrite_existing, ec);
    if (ec) return error_outcome("copy", *from, ec);
    return Outcome::success();
  }));

  registry.add(fs_op<PathArgs>("fs.create", [s, resources](const PathArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    file_io::Fd fd(::open(p->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) return Outcome::failure("failed to create file '" + p->string() + "': " + file_io::system_error_text(errno));
    return Outcome::success(resources->add(std::make_shared<FileHandle>(std::move(fd))));
  }));

  registry.add(fs_op<TruncateArgs>("fs.truncate", [s](const TruncateArgs& a, const Caller&) {
    auto p = in_scope(*s, a.target);
    if (!p) return Outcome::failure(p.error());
    if (::truncate(p->c_str(), static_cast<off_t>(a.len)) != 0)
      return Outcome::failure("failed to truncate '" + p->string() + "': " + file_io::system_error_text(errno));
    return Outcome::success();
  }));

  registry.add(fs_op<HandleTruncateArgs>("fs.ftruncate", [resources](const HandleTruncateArgs& a, const Caller&) {
    auto handle = resources->get<FileHandle>(a.rid);
    if (!handle || handle->fd() < 0) return Outcome::failure("no open file with id " + std::to_string(a.rid));
    if (::ftruncate(handle->fd(), static_cast<off_t>(a.len)) != 0)
      return Outcome::failure("failed to truncate file " + std::to_string(a.rid) + ": " + file_io::system_error_text(errno));
    return Outcome::success();
  }));
}

}  // namespace gw::facilities
