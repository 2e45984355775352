#pragma once
// platform::Launcher over GIO: default applications from the desktop's MIME
// associations, the file manager over the freedesktop FileManager1 D-Bus interface.
#include "platform/launcher.h"

namespace gw::platform::gtk {

class LauncherGio final : public Launcher {
 public:
  std::string file_uri(const std::string& path) const override;
  Status launch_default(const std::string& uri) override;
  bool show_in_file_manager(const std::string& uri) override;
};

}  // namespace gw::platform::gtk
