/*
 * Takes a call through its checks in order: caller, command name, permission, arguments. The first
 * that fails replies at once on the calling thread and ends the call. A call that passes runs
 * through run_guarded, either right there or on one of the two pools, so a standard exception from
 * the body becomes a failure reply.
 */
#include "core/dispatcher.h"

#include "core/log_throttle.h"
#include "core/logger.h"

namespace gw {

namespace {
const log::Logger kLog("gridwren::app::dispatcher");
// A page can send thousands of messages a second; each refusal would be a log line.
log::Throttle g_refused_page_calls(kLog, log::Level::Warn);

// A body that throws must still answer, or the caller's promise never settles.
void run_guarded(const std::string& name, const PreparedCall& call, const Caller& caller, const Reply& reply) {
  try {
    // The reply goes in by const reference, leaving it usable in the handler after the body has
    // thrown.
    call(caller, reply);
  } catch (const std::exception& e) {
    kLog.error("command '" + name + "' failed unexpectedly: " + e.what());
    reply(Outcome::failure("command " + name + " failed unexpectedly: " + e.what()));
  }
}
}  // namespace

std::string command_not_found_text(std::string_view name) { return "command " + std::string(name) + " not found"; }

void Dispatcher::dispatch(std::string_view name, const json& args, const Caller& caller, Reply reply) const {
  // Comes before the lookup, so a web page gets the same answer whether or not the command exists.
  if (!caller.app_origin) {
    g_refused_page_calls.write("dropped call to '" + std::string(name) + "' from view '" + caller.view_label + "'");
    reply(Outcome::failure("command " + std::string(name) + " is not available to web pages"));
    return;
  }
  const Command* command = registry_.find(name);
  if (command == nullptr) {
    reply(Outcome::failure(command_not_found_text(name)));
    return;
  }
  if (command->facility && !permissions_.allows(command->name)) {
    kLog.warn("refused facility operation '" + command->name + "': not on the permission list");
    reply(Outcome::failure(command->name + " not allowed: the operation is not on the permission list"));
    return;
  }

  // Decoding happens before any queueing, so the prepared call carries its own arguments and args
  // need not outlive dispatch.
  auto prepared = command->prepare(args);
  if (auto* err = std::get_if<std::string>(&prepared)) {
    reply(Outcome::failure(*err));
    return;
  }
  auto call = std::get<PreparedCall>(std::move(prepared));
  const std::string& cmd_name = command->name;

  switch (command->execution) {
    case Execution::Inline:
    case Execution::Async:
      run_guarded(cmd_name, call, caller, reply);
      return;
    case Execution::Worker:
      // Name, caller and reply are captured by value because the job may run after dispatch has
      // returned.
      workers_.submit([cmd_name, call = std::move(call), caller, reply = std::move(reply)] {
        run_guarded(cmd_name, call, caller, reply);
      });
      return;
    case Execution::Blocking:
      blocking_.submit([cmd_name, call = std::move(call), caller, reply = std::move(reply)] {
        run_guarded(cmd_name, call, caller, reply);
      });
      return;
  }
}

}  // namespace gw
