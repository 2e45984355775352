#pragma once
// The user's folders as GLib reads them from the XDG user-dirs configuration.
#include "platform/user_folders.h"

namespace gw::platform::gtk {

class UserFoldersGlib final : public UserFolders {
 public:
  std::optional<std::filesystem::path> find(UserFolder folder) const override;
};

}  // namespace gw::platform::gtk
