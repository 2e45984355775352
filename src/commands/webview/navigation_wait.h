#pragma once
// Waits until a view's page reaches a load stage: runs the stage's script in
// the page and polls for its report.
#include "commands/webview/wait_strategy.h"
#include "commands/webview/webview_services.h"

#include <functional>
#include <string>

namespace gw::webview {

// Calls `done` once with success, or with one of the wait's error texts.
void wait_for_navigation(WebviewServices& services, const std::string& label, WaitStrategy strategy,
                         std::function<void(Outcome)> done);

}  // namespace gw::webview
