#include "facilities/fs/fs_scope.h"

#include "app/folders.h"

#include <deque>

namespace gw::facilities {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxSymlinkHops = 40;

bool is_within(const fs::path& path, const fs::path& root) {
  auto r = root.begin();
  auto p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator on the root
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

bool is_strictly_within(const fs::path& path, const fs::path& root) {
  return is_within(path, root) && path.lexically_normal() != root.lexically_normal();
}

}  // namespace

Result<fs::path> resolve_on_disk(const fs::path& absolute) {
  if (!absolute.is_absolute()) return Result<fs::path>::failure("path '" + absolute.string() + "' is not absolute");
  const fs::path relative = absolute.relative_path();
  std::deque<fs::path> pending(relative.begin(), relative.end());
  fs::path resolved = "/";
  int hops = 0;
  while (!pending.empty()) {
    fs::path part = pending.front();
    pending.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      resolved = resolved.parent_path();
      continue;
    }
    fs::path next = resolved / part;
    std::error_code ec;
    fs::file_status st = fs::symlink_status(next, ec);
    if (st.type() == fs::file_type::not_found || (ec && ec != std::errc::no_such_file_or_directory)) {
      // Nothing on disk yet: the rest is taken as written.
      fs::path rest = next;
      for (const auto& p : pending) rest /= p;
      return rest.lexically_normal();
    }
    if (fs::is_symlink(st)) {
      if (++hops > kMaxSymlinkHops) return Result<fs::path>::failure("too many levels of symbolic links in '" + absolute.string() + "'");
      fs::path target = fs::read_symlink(next, ec);
      if (ec) return Result<fs::path>::failure("cannot read link '" + next.string() + "': " + ec.message());
      const fs::path target_relative = target.relative_path();
      std::deque<fs::path> expanded(target_relative.begin(), target_relative.end());
      if (target.is_absolute()) resolved = "/";
      pending.insert(pending.begin(), expanded.begin(), expanded.end());
      continue;
    }
    resolved = next;
  }
  return resolved;
}

FsScope::FsScope() = default;

FsScope::FsScope(std::vector<fs::path> roots) : fixed_roots_(std::move(roots)) {}

void FsScope::allow_picked(const fs::path& path) {
  auto resolved = resolve_on_disk(fs::absolute(path));
  std::lock_guard lock(mutex_);
  if (resolved) picked_files_.push_back(*resolved);
}

void FsScope::allow_picked_directory(const fs::path& path) {
  auto resolved = resolve_on_disk(fs::absolute(path));
  std::lock_guard lock(mutex_);
  if (resolved) picked_dirs_.push_back(*resolved);
}

std::vector<fs::path> FsScope::current_roots() const {
  std::vector<fs::path> roots;
  {
    std::lock_guard lock(mutex_);
    if (fixed_roots_) roots = *fixed_roots_;
    roots.insert(roots.end(), picked_dirs_.begin(), picked_dirs_.end());
  }
  if (!fixed_roots_) {
    if (auto data = folders::data_dir()) roots.push_back(*data);
  }
  // Roots are compared in their resolved form too (the data folder may sit behind a symlink).
  std::vector<fs::path> resolved;
  for (const auto& r : roots)
    if (auto rr = resolve_on_disk(r)) resolved.push_back(*rr);
  return resolved;
}

Result<fs::path> FsScope::check(const fs::path& requested, Mode mode) const {
  auto forbidden = [&] {
    return Result<fs::path>::failure("forbidden path: '" + requested.string() +
                                     "' is outside the folders the app may use");
  };
  if (!requested.is_absolute()) return Result<fs::path>::failure("path '" + requested.string() + "' must be absolute");

  fs::path target;
  fs::path name = requested.filename();
  if (mode == Mode::Entry && !name.empty() && name != "." && name != "..") {
    // The entry itself: resolve the folder holding it, keep the last name as is.
    auto parent = resolve_on_disk(requested.parent_path());
    if (!parent) return Result<fs::path>::failure(parent.error());
    target = *parent / name;
  } else {
    auto resolved = resolve_on_disk(requested);
    if (!resolved) return Result<fs::path>::failure(resolved.error());
    target = *resolved;
  }

  for (const auto& root : current_roots()) {
    if (mode == Mode::Entry ? is_strictly_within(target, root) : is_within(target, root)) return target;
  }
  std::lock_guard lock(mutex_);
  for (const auto& picked : picked_files_)
    if (target == picked) return target;
  return forbidden();
}

}  // namespace gw::facilities
