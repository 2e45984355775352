#pragma once
// Files dragged from the desktop onto the main window. The platform reports
// each moment of the drag in the main view's own coordinates (widget pixels,
// with the view's zoom so they can be turned into CSS pixels) and, on the drop,
// the local path of each dropped item. Items without a local path (a remote
// location, an archive member) are reported as empty strings.
#include <functional>
#include <string>
#include <vector>

namespace gw::platform {

enum class DropPhase { Over, Drop, Leave };

struct FileDrop {
  DropPhase phase = DropPhase::Over;
  double x = 0, y = 0;             // relative to the main view; unset for Leave
  double zoom = 1;                 // the main view's zoom level
  std::vector<std::string> paths;  // Drop only
};

class FileDrops {
 public:
  virtual ~FileDrops() = default;
  // Called on the UI thread for every drag moment; replaces any earlier handler.
  virtual void set_handler(std::function<void(const FileDrop&)> handler) = 0;
};

}  // namespace gw::platform
