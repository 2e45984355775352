#pragma once
// Runs one page script and waits for its value, which WebKit hands back when
// the script's promise settles; a timer on the UI thread ends the wait when
// the budget runs out. Nothing polls and no thread is held. `evaluate`,
// `get_content` and the navigation waits all go this way.
#include "commands/webview/webview_services.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gw::webview {

struct ScriptRun {
  std::string label;
  std::string body;  // the body of an async function whose value is the report's text
  // How long the value may take; none: until the caller cancels. A page that
  // lets it run out is checked for an endless loop (and its view restarted)
  // before the wait ends.
  std::optional<std::chrono::milliseconds> budget;
};

struct ScriptEnd {
  enum class Kind {
    Reported,   // `text` is what the page handed back
    NotRun,     // the view refused the script; `text` says why
    Failed,     // the script did not compile, threw outside its report, or its page went away; `text` says why
    OutOfTime,  // the budget ran out first
  };
  Kind kind;
  std::string text;
  std::chrono::milliseconds elapsed{0};
};

// A wait in progress; cancelling it ends it without a call to `done` and
// ignores the value if it comes later.
class ScriptWait {
 public:
  virtual ~ScriptWait() = default;
  virtual void cancel() = 0;
};

// Calls `done` once (possibly before returning, when the view refuses the script).
std::shared_ptr<ScriptWait> run_and_wait(WebviewServices& services, ScriptRun run, std::function<void(ScriptEnd)> done);

}  // namespace gw::webview
