#pragma once
// Handing things to the desktop: an address or file to its default
// application, an item to the file manager. src/platform/gtk/ implements it
// over GIO; the opener facility decides what may be opened.
#include "core/outcome.h"

#include <string>

namespace gw::platform {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // The file: URI of an absolute path, escaped as the desktop expects.
  virtual std::string file_uri(const std::string& path) const = 0;
  // Opens the URI with the default handler; the failure is the desktop's own text.
  virtual Status launch_default(const std::string& uri) = 0;
  // Asks a file manager to show and select the item; false when none answered.
  virtual bool show_in_file_manager(const std::string& uri) = 0;
};

}  // namespace gw::platform
