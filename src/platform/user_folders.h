#pragma once
// The user's own folders (Desktop, Documents, Music, ...) as the desktop
// session configures them (on Linux, ~/.config/user-dirs.dirs). A folder the
// user has not configured is none. src/platform/gtk/ implements it with GLib.
#include <filesystem>
#include <optional>

namespace gw::platform {

enum class UserFolder { Desktop, Documents, Pictures, Videos, Music, PublicShare, Templates };

class UserFolders {
 public:
  virtual ~UserFolders() = default;
  virtual std::optional<std::filesystem::path> find(UserFolder folder) const = 0;
};

}  // namespace gw::platform
