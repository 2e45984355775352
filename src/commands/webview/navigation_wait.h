#pragma once
// Moves a view to another page and waits until that page reaches a load
// stage. The view's load events say when the new document exists (or that it
// never will); the stage's script then runs in that document, so a wait can
// never be satisfied by the page being left.
#include "commands/webview/wait_strategy.h"
#include "commands/webview/webview_services.h"

#include <functional>
#include <string>

namespace gw::webview {

struct NavigationRequest {
  std::string command;  // log prefix: "goto", "reload", "create_webview", ...
  std::string label;
  platform::NavigationTarget target;
  WaitStrategy strategy;
  // When the view refuses to start the navigation: the error text's prefix and
  // the log line's start ("Failed to navigate webview" -> "goto: Failed to navigate webview '{label}': ...").
  std::string refused_error;
  std::string refused_log;
};

// Calls `done` once: success when the page reached the stage, or when there was
// nothing to load (no history that way); otherwise the failure's text.
void navigate_and_wait(const std::shared_ptr<WebviewServices>& services, NavigationRequest request,
                       std::function<void(Outcome)> done);

}  // namespace gw::webview
