#pragma once
// Turns the platform's file-drag moments into the front end's `drag-drop`
// event, {type: "over" | "drop" | "leave", position: {x, y}, paths: [...]},
// with the position in the page's CSS pixels and, on a drop, the absolute local
// paths. Each dropped path is admitted to the file-system scope as a path
// picked in a dialog is: dropping is the user choosing those files.
#include "core/events.h"
#include "platform/file_drops.h"

#include <functional>
#include <string>

namespace gw {

// Told about every dropped path, with whether it is a folder.
using DroppedPathSink = std::function<void(const std::string& path, bool is_directory)>;

class FileDropRelay {
 public:
  FileDropRelay(EventEmitter& events, DroppedPathSink admit);
  void operator()(const platform::FileDrop& drop);

 private:
  EventEmitter& events_;
  DroppedPathSink admit_;
  json last_position_ = {{"x", 0}, {"y", 0}};  // "leave" carries where the drag was last seen
};

}  // namespace gw
