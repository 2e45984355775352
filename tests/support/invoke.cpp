#include "support/invoke.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace gw::test {

Outcome dispatch_and_wait(const Dispatcher& dispatcher, std::string_view name, const json& args, const Caller& caller,
                          std::chrono::milliseconds timeout) {
  // Shared: a reply that comes after the wait gave up must still have somewhere to go.
  auto answer = std::make_shared<std::promise<Outcome>>();
  auto future = answer->get_future();
  dispatcher.dispatch(name, args, caller, [answer](Outcome o) { answer->set_value(std::move(o)); });
  if (future.wait_for(timeout) != std::future_status::ready) return Outcome::failure("test: no answer in time");
  return future.get();
}

Outcome dispatch_and_run(const Dispatcher& dispatcher, std::string_view name, const json& args, const Caller& caller,
                         const RunUntil& run_until) {
  // Shared, as above: the loop may deliver a late reply after this call returned,
  // and a command may answer from a pool thread while the loop turns.
  auto answer = std::make_shared<std::promise<Outcome>>();
  auto future = answer->get_future();
  dispatcher.dispatch(name, args, caller, [answer](Outcome o) { answer->set_value(std::move(o)); });
  run_until([&future] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return Outcome::failure("test: no answer in time");
  }
  return future.get();
}

Outcome invoke(const CommandRegistry& registry, std::string_view name, const json& args,
               std::chrono::milliseconds timeout) {
  // Shared by every call in the test program; they live until it exits.
  static ThreadPool workers(2);
  static ThreadPool blocking(4);
  PermissionList permissions;
  permissions.allow(std::string(name));
  Dispatcher dispatcher(registry, permissions, workers, blocking);
  return dispatch_and_wait(dispatcher, name, args, kAppCaller, timeout);
}

CommandHarness::CommandHarness() : allow_everything_(true) {}
CommandHarness::CommandHarness(PermissionList permissions)
    : allow_everything_(false), permissions_(std::move(permissions)) {}

Outcome CommandHarness::call(std::string_view name, const json& args, const Caller& caller) {
  if (allow_everything_) permissions_.allow(std::string(name));
  return dispatch_and_wait(dispatcher_, name, args, caller, timeout_);
}

json CommandHarness::ok(std::string_view name, const json& args) {
  Outcome o = call(name, args);
  EXPECT_TRUE(o.ok()) << name << " " << args.dump() << ": " << (o.ok() ? "" : o.error());
  return o.ok() ? o.value() : json();
}

std::string CommandHarness::error(std::string_view name, const json& args) {
  Outcome o = call(name, args);
  EXPECT_FALSE(o.ok()) << name << " " << args.dump() << " unexpectedly answered " << (o.ok() ? o.value().dump() : "");
  return o.ok() ? "" : o.error();
}

}  // namespace gw::test
