#include "facilities/fs/fs_scope.h"

#include "core/folders.h"

#include <fcntl.h>

#include <cerrno>

namespace gw::facilities {

namespace fs = std::filesystem;

namespace {

// The named components of an absolute path: no root, no empty or "." parts.
std::vector<std::string> components(const fs::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path.relative_path()) {
    const std::string text = part.string();
    if (!text.empty() && text != ".") parts.push_back(text);
  }
  return parts;
}

// The rest below `root` when `path` starts with it, component by component
// (so ".../desktop-other" does not start with ".../desktop").
std::optional<std::vector<std::string>> rest_below(const std::vector<std::string>& path,
                                                   const std::vector<std::string>& root) {
  if (path.size() < root.size()) return std::nullopt;
  for (std::size_t i = 0; i < root.size(); ++i)
    if (path[i] != root[i]) return std::nullopt;
  return std::vector<std::string>(path.begin() + static_cast<std::ptrdiff_t>(root.size()), path.end());
}

// Whether the text alone already climbs above its root. The kernel would
// refuse it too; refusing it here gives the same answer whether or not the
// folders on the way exist.
bool climbs_out(const std::vector<std::string>& rest) {
  std::ptrdiff_t depth = 0;
  for (const auto& part : rest) {
    depth += part == ".." ? -1 : 1;
    if (depth < 0) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

Result<file_io::Fd> open_root(const fs::path& root, bool create) {
  file_io::Fd fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid() && errno == ENOENT && create) {
    std::error_code ec;
    fs::create_directories(root, ec);
    fd = file_io::Fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  if (!fd.valid())
    return Result<file_io::Fd>::failure("failed to open folder '" + root.string() + "': " + system_error_text(errno));
  return fd;
}

// A path as picked in a dialog, with its symlinks resolved; a file that does
// not exist yet (a save dialog) keeps its name below its resolved folder.
fs::path resolved_pick(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec).lexically_normal();
  fs::path canonical = fs::canonical(absolute, ec);
  if (!ec) return canonical;
  fs::path folder = fs::canonical(absolute.parent_path(), ec);
  return ec ? absolute : folder / absolute.filename();
}

}  // namespace

std::string forbidden_path_error(const std::string& requested) {
  return "forbidden path: '" + requested + "' is outside the folders the app may use";
}

FsScope::FsScope() = default;

FsScope::FsScope(std::vector<fs::path> roots) : fixed_roots_(std::move(roots)) {}

void FsScope::allow_picked(const fs::path& path) {
  const fs::path resolved = resolved_pick(path);
  if (resolved.filename().empty()) return;
  std::lock_guard lock(mutex_);
  picked_files_.push_back(
      {fs::absolute(path).lexically_normal(), resolved.parent_path(), resolved.filename().string()});
}

void FsScope::allow_picked_directory(const fs::path& path) {
  std::lock_guard lock(mutex_);
  picked_dirs_.push_back(resolved_pick(path));
  picked_dirs_.push_back(fs::absolute(path).lexically_normal());
}

std::vector<fs::path> FsScope::current_roots() const {
  std::vector<fs::path> roots;
  {
    std::lock_guard lock(mutex_);
    if (fixed_roots_) roots = *fixed_roots_;
    roots.insert(roots.end(), picked_dirs_.begin(), picked_dirs_.end());
  }
  if (!fixed_roots_) {
    if (auto data = folders::data_dir()) roots.insert(roots.begin(), *data);
  }
  // A root may sit behind a symlink (a data folder moved to another disk): the
  // front end may name it either way.
  const std::size_t given = roots.size();
  for (std::size_t i = 0; i < given; ++i) {
    std::error_code ec;
    fs::path canonical = fs::canonical(roots[i], ec);
    if (!ec && canonical != roots[i]) roots.push_back(canonical);
  }
  return roots;
}

Result<ScopedPath> FsScope::locate(const fs::path& requested) const {
  using R = Result<ScopedPath>;
  if (!requested.is_absolute()) return R::failure("path '" + requested.string() + "' must be absolute");
  const auto parts = components(requested);

  {
    const fs::path normal = requested.lexically_normal();
    std::lock_guard lock(mutex_);
    for (const auto& picked : picked_files_) {
      if (normal != picked.as_given && normal != picked.folder / picked.name) continue;
      auto root = open_root(picked.folder, false);
      if (!root) return R::failure(root.error());
      return ScopedPath{std::move(root).value(), picked.name, requested.string(), true};
    }
  }

  const bool production = !fixed_roots_.has_value();
  std::optional<fs::path> data;
  if (production) {
    if (auto d = folders::data_dir()) data = *d;
  }
  for (const auto& root : current_roots()) {
    auto rest = rest_below(parts, components(root));
    if (!rest || climbs_out(*rest)) continue;
    auto fd = open_root(root, production && data && root == *data);
    if (!fd) return R::failure(fd.error());
    return ScopedPath{std::move(fd).value(), joined(*rest), requested.string(), false};
  }
  return R::failure(forbidden_path_error(requested.string()));
}

}  // namespace gw::facilities
