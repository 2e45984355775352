#pragma once
// Everything the host sets up before the event loop runs: the command table,
// the permission list, the thread pools and the shared state commands reach.
#include "app/dispatcher.h"
#include "app/events.h"
#include "app/opened_files.h"

#include <functional>
#include <memory>
#include <string>

namespace gw {

class Host {
 public:
  Host();
  ~Host();

  CommandRegistry& registry() { return registry_; }
  const Dispatcher& dispatcher() const { return dispatcher_; }
  OpenedFiles& opened_files() { return opened_files_; }

  // Where events to the front end go; dropped until a window exists.
  EventHub& events() { return events_; }

  // A path the user picked in a dialog: the file-system facility admits it for this run.
  using PickedPathSink = std::function<void(const std::string& path, bool is_directory)>;
  void allow_picked_path(const std::string& path, bool is_directory) {
    if (picked_path_sink_) picked_path_sink_(path, is_directory);
  }
  void set_picked_path_sink(PickedPathSink sink) { picked_path_sink_ = std::move(sink); }

 private:
  CommandRegistry registry_;
  PermissionList permissions_ = PermissionList::app_default();
  ThreadPool workers_;
  ThreadPool blocking_;
  Dispatcher dispatcher_;
  OpenedFiles opened_files_;
  EventHub events_;
  PickedPathSink picked_path_sink_;
};

// Registers every command and facility operation that needs no window.
void register_core_commands(Host& host);

}  // namespace gw
