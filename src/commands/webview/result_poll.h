#pragma once
// Waits for a page script's result without holding a thread: each miss
// schedules the next look at the store on the UI thread's timer.
#include "commands/webview/webview_services.h"

#include <functional>
#include <optional>
#include <string>

namespace gw::webview {

struct PolledResult {
  std::string text;
  int attempt;  // 1-based attempt that found it
};

// Looks for `key` at once and then after every pause, up to the attempt
// limit; calls `done` once with the result, or with nullopt after the last
// miss and its pause. The key is released when the poll ends either way.
void poll_result(WebviewServices& services, std::string key, PollLimits limits,
                 std::function<void(std::optional<PolledResult>)> done);

}  // namespace gw::webview
