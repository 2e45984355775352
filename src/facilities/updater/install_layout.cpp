/*
 * Finds the installed copy from an executable's path: running_executable yields that of this
 * process, containing climbs two folders from such a path to the root, and current_target reads
 * where `current` points.
 */
#include "facilities/updater/install_layout.h"

namespace gw::facilities {

namespace fs = std::filesystem;

std::optional<fs::path> InstallLayout::current_target() const {
  std::error_code ec;
  fs::path target = fs::read_symlink(current(), ec);
  if (ec) return std::nullopt;
  // A relative link such as versions/1.2.0 is taken from root, not from the working directory.
  return target.is_absolute() ? target : root / target;
}

std::optional<InstallLayout> InstallLayout::containing(const fs::path& executable) {
  fs::path version_dir = executable.parent_path();
  fs::path versions = version_dir.parent_path();
  if (versions.filename() != "versions") return std::nullopt;
  InstallLayout layout{versions.parent_path()};
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(layout.current(), ec))) return std::nullopt;
  return layout;
}

fs::path running_executable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

}  // namespace gw::facilities
