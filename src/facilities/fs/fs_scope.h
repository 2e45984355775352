#pragma once
// Which files the front end may touch through the file-system facility:
// everything below the application data folder, plus exactly the files (or
// folders) the user picked in a dialog during this run. Every path is
// resolved on disk, symlink by symlink, before it is compared, so neither
// `..` nor a symlink can lead out; the operation then uses the resolved path.
#include "app/outcome.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace gw::facilities {

class FsScope {
 public:
  // Production scope: the application data folder, looked up at each check.
  FsScope();
  // A fixed set of root folders (tests, tools).
  explicit FsScope(std::vector<std::filesystem::path> roots);

  // A file the user chose in an open or save dialog: that path alone.
  void allow_picked(const std::filesystem::path& path);
  // A folder the user chose in a folder dialog: it and everything below it.
  void allow_picked_directory(const std::filesystem::path& path);

  // Follow: the object a path names, symlinks followed (reads, writes, mkdir...).
  // Entry: the directory entry itself, a final symlink not followed (remove, rename);
  // a root folder itself is not an entry the front end may remove or rename.
  enum class Mode { Follow, Entry };

  // The resolved path to operate on, or "forbidden path: ..." when outside the scope.
  Result<std::filesystem::path> check(const std::filesystem::path& requested, Mode mode = Mode::Follow) const;

 private:
  std::vector<std::filesystem::path> current_roots() const;

  mutable std::mutex mutex_;
  std::optional<std::vector<std::filesystem::path>> fixed_roots_;
  std::vector<std::filesystem::path> picked_files_;
  std::vector<std::filesystem::path> picked_dirs_;
};

// Resolves every symlink in an absolute path the way the kernel would; the
// part that does not exist yet is appended as written (normalised).
Result<std::filesystem::path> resolve_on_disk(const std::filesystem::path& absolute);

}  // namespace gw::facilities
