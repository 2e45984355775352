#pragma once
// Routes one call to its command: checks who may call it, decodes the
// arguments, and runs the body on the thread its execution kind names.
#include "core/command_registry.h"
#include "core/permissions.h"
#include "core/thread_pool.h"

namespace gw {

class Dispatcher {
 public:
  Dispatcher(const CommandRegistry& registry, const PermissionList& permissions, ThreadPool& workers,
             ThreadPool& blocking)
      : registry_(registry), permissions_(permissions), workers_(workers), blocking_(blocking) {}

  // Must be called on the main thread. `reply` is called exactly once, possibly
  // from a pool thread; callers that need the main thread marshal it themselves.
  void dispatch(std::string_view name, const json& args, const Caller& caller, Reply reply) const;

  const CommandRegistry& registry() const { return registry_; }

 private:
  const CommandRegistry& registry_;
  const PermissionList& permissions_;
  ThreadPool& workers_;
  ThreadPool& blocking_;
};

std::string command_not_found_text(std::string_view name);

}  // namespace gw
