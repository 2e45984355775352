#pragma once
// Calling commands in tests the way the app does: through a Dispatcher, so the
// permission check, argument decoding and the thread each execution kind runs
// on are the real ones, with a bounded wait for the answer.
//
//   CommandHarness commands;                 // or CommandHarness(PermissionList::app_default())
//   register_fs_facility(commands.registry, ...);
//   Outcome o = commands.call("fs.read_text_file", {{"path", p}});
//
// invoke(registry, name, args) does the same for a registry a test owns itself;
// dispatch_and_run for commands that answer on a loop the test turns.
// The temporary-folder and environment helpers come with this header too.
#include "core/dispatcher.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace gw::test {

using namespace std::chrono_literals;

inline const Caller kAppCaller{"main", true};
inline constexpr std::chrono::milliseconds kAnswerTimeout = 20s;

// Dispatches one call and waits for its reply; "test: no answer in time" when none comes.
Outcome dispatch_and_wait(const Dispatcher& dispatcher, std::string_view name, const json& args, const Caller& caller,
                          std::chrono::milliseconds timeout = kAnswerTimeout);

// For commands that answer on a loop the test turns itself (a GTK main context,
// a virtual clock): dispatches, then calls `run_until(answered)`, which turns
// that loop until `answered()` holds or its own limit is reached.
using RunUntil = std::function<void(const std::function<bool()>& answered)>;
Outcome dispatch_and_run(const Dispatcher& dispatcher, std::string_view name, const json& args, const Caller& caller,
                         const RunUntil& run_until);

// Calls `name` from the app's main view with every command of `registry` allowed.
Outcome invoke(const CommandRegistry& registry, std::string_view name, const json& args = json::object(),
               std::chrono::milliseconds timeout = kAnswerTimeout);

// A registry with its own dispatcher and pools.
class CommandHarness {
 public:
  // Every registered facility operation may be called (the permission list is
  // tested on its own); `call` must then come from one thread at a time.
  CommandHarness();
  // Only the operations on `permissions`, as in the app.
  explicit CommandHarness(PermissionList permissions);

  CommandRegistry registry;

  Outcome call(std::string_view name, const json& args = json::object(), const Caller& caller = kAppCaller);
  // The call must succeed; answers its value (null after a failed expectation).
  json ok(std::string_view name, const json& args = json::object());
  // The call must fail; answers its error text (empty after a failed expectation).
  std::string error(std::string_view name, const json& args = json::object());

  PermissionList& permissions() { return permissions_; }
  // For tests that keep several calls in flight at once.
  const Dispatcher& dispatcher() const { return dispatcher_; }
  void set_timeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

 private:
  bool allow_everything_;
  PermissionList permissions_;
  std::chrono::milliseconds timeout_ = kAnswerTimeout;
  ThreadPool workers_{2};
  ThreadPool blocking_{4};
  Dispatcher dispatcher_{registry, permissions_, workers_, blocking_};
};

}  // namespace gw::test
