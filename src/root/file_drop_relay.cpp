#include "root/file_drop_relay.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace gw {

namespace {

// Only absolute local paths, each once: empty entries stand for items with no
// local file, and a relative path would name something other than what was dropped.
std::vector<std::string> local_paths(const std::vector<std::string>& dropped) {
  std::vector<std::string> out;
  for (const auto& path : dropped) {
    if (path.empty() || path.front() != '/') continue;
    if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
  }
  return out;
}

const char* type_of(platform::DropPhase phase) {
  switch (phase) {
    case platform::DropPhase::Over:
      return "over";
    case platform::DropPhase::Drop:
      return "drop";
    case platform::DropPhase::Leave:
      return "leave";
  }
  return "leave";
}

}  // namespace

FileDropRelay::FileDropRelay(EventEmitter& events, DroppedPathSink admit) : events_(events), admit_(std::move(admit)) {}

void FileDropRelay::operator()(const platform::FileDrop& drop) {
  if (drop.phase != platform::DropPhase::Leave) {
    const double zoom = drop.zoom > 0 ? drop.zoom : 1;
    last_position_ = {{"x", drop.x / zoom}, {"y", drop.y / zoom}};
  }
  json paths = json::array();
  if (drop.phase == platform::DropPhase::Drop) {
    for (const auto& path : local_paths(drop.paths)) {
      std::error_code ec;
      admit_(path, std::filesystem::is_directory(path, ec));
      paths.push_back(path);
    }
  }
  events_.emit("drag-drop", {{"type", type_of(drop.phase)}, {"position", last_position_}, {"paths", paths}});
}

}  // namespace gw
