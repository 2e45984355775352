#pragma once
// Runs one page script and waits for the result it hands back through
// `store_eval_result`. The result store wakes the wait when the result
// arrives; a timer on the UI thread ends it when the budget runs out. Nothing
// polls and no thread is held. `evaluate`, `get_content` and the navigation
// waits all go this way.
#include "commands/webview/webview_services.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gw::webview {

struct ScriptRun {
  std::string label;
  std::string key_prefix;  // "eval_", "content_", "nav_wait_"
  std::function<std::string(const std::string& key)> build;
  // How long the result may take; none: until the caller cancels.
  std::optional<std::chrono::milliseconds> budget;
};

struct ScriptEnd {
  enum class Kind {
    Reported,   // `text` is what the page handed back
    NotRun,     // no key could be issued or the view refused the script; `text` says why
    OutOfTime,  // the budget ran out first
  };
  Kind kind;
  std::string text;
  std::chrono::milliseconds elapsed{0};
};

// A wait in progress; cancelling it ends it without a call to `done` and
// refuses the result if it comes later.
class ScriptWait {
 public:
  virtual ~ScriptWait() = default;
  virtual void cancel() = 0;
};

// Calls `done` once (possibly before returning, when the page answers at once).
std::shared_ptr<ScriptWait> run_and_wait(WebviewServices& services, ScriptRun run, std::function<void(ScriptEnd)> done);

// The attempt a poller with `pause` between looks would have found the result on;
// log lines keep counting in attempts.
int attempt_number(std::chrono::milliseconds elapsed, std::chrono::milliseconds pause);

}  // namespace gw::webview
