#pragma once
// Everything the host sets up before the event loop runs: the command table,
// the permission list, the thread pools, the endpoint settings read at start
// and the shared state commands reach.
#include "core/dispatcher.h"
#include "core/events.h"
#include "root/endpoints.h"
#include "root/opened_files.h"

namespace gw {

class Host {
 public:
  Host();  // endpoints from the process environment
  explicit Host(Endpoints endpoints);
  ~Host();

  CommandRegistry& registry() { return registry_; }
  const Dispatcher& dispatcher() const { return dispatcher_; }
  OpenedFiles& opened_files() { return opened_files_; }

  // Where events to the front end go; dropped until a window exists.
  EventHub& events() { return events_; }

  // The pool that runs commands of the work kind; commands may hand it work
  // that must not hold up the main thread.
  ThreadPool& workers() { return workers_; }

  // Where the model providers and the maker's service are reached, read once at start.
  const Endpoints& endpoints() const { return endpoints_; }

 private:
  CommandRegistry registry_;
  PermissionList permissions_ = PermissionList::app_default();
  ThreadPool workers_;
  ThreadPool blocking_;
  Dispatcher dispatcher_;
  OpenedFiles opened_files_;
  EventHub events_;
  Endpoints endpoints_;
};

}  // namespace gw
