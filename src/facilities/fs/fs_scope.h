#pragma once
// Which files the front end may touch through the file-system facility:
// everything below the application data folder, plus exactly the files (or
// folders) the user picked in a dialog during this run.
//
// A path is never checked as text and then handed to the kernel: `locate`
// only finds the root folder a path starts with and answers that root's open
// descriptor with the rest of the path, and every operation then opens the rest
// beneath that descriptor with openat2(RESOLVE_BENEATH). The kernel itself
// refuses `..` and symlinks that lead out, and so does any folder swapped for a
// symlink while the operation runs.
#include "core/outcome.h"
#include "facilities/fs/file_io.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gw::facilities {

// A requested path split into a root folder the scope allows and the part below it.
struct ScopedPath {
  file_io::Fd root;       // the root folder, opened O_PATH
  std::string relative;   // below the root, as written ("" for the root itself); may hold ".." for the kernel to judge
  std::string requested;  // the path as the caller gave it, for messages
  bool fixed_name = false;  // a picked file: only this one entry of its folder

  bool is_root() const { return relative.empty(); }
};

std::string forbidden_path_error(const std::string& requested);

class FsScope {
 public:
  // Production scope: the application data folder, looked up at each call
  // (and created when missing, since it is the app's own).
  FsScope();
  // A fixed set of root folders (tests, tools).
  explicit FsScope(std::vector<std::filesystem::path> roots);

  // A file the user chose in an open or save dialog: that path alone.
  void allow_picked(const std::filesystem::path& path);
  // A folder the user chose in a folder dialog: it and everything below it.
  void allow_picked_directory(const std::filesystem::path& path);

  // The root a path lies under and the rest of it, or "forbidden path: ..."
  // when it starts under no root or its text climbs above the root.
  Result<ScopedPath> locate(const std::filesystem::path& requested) const;

 private:
  struct PickedFile {
    std::filesystem::path as_given;
    std::filesystem::path folder;  // resolved when picked
    std::string name;
  };
  std::vector<std::filesystem::path> current_roots() const;

  mutable std::mutex mutex_;
  std::optional<std::vector<std::filesystem::path>> fixed_roots_;
  std::vector<PickedFile> picked_files_;
  std::vector<std::filesystem::path> picked_dirs_;
};

}  // namespace gw::facilities
