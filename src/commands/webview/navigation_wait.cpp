#include "commands/webview/navigation_wait.h"

#include "commands/webview/result_poll.h"

namespace gw::webview {

void wait_for_navigation(WebviewServices& services, const std::string& label, WaitStrategy strategy,
                         std::function<void(Outcome)> done) {
  kLog.debug("wait_for_navigation: Waiting for " + std::string(log_name(strategy)) + " in webview '" + label + "'");
  auto key = services.results.issue("nav_wait_", label);
  if (!key) {
    kLog.error("wait_for_navigation: Failed to execute wait script in webview '" + label + "': " + key.error());
    done(Outcome::failure("Failed to execute wait script: " + key.error()));
    return;
  }
  auto ran = services.views.run_script(label, wait_script(strategy, *key, services.store_call()));
  if (!ran) {
    services.results.release(*key);
    kLog.error("wait_for_navigation: Failed to execute wait script in webview '" + label + "': " + ran.error());
    done(Outcome::failure("Failed to execute wait script: " + ran.error()));
    return;
  }
  const int limit = services.limits.navigation.attempts;
  poll_result(
      services, *key, services.limits.navigation,
      [label, strategy, limit, done = std::move(done)](std::optional<PolledResult> polled) {
        if (!polled) {
          kLog.warn("wait_for_navigation: Timeout waiting for navigation in webview '" + label + "'");
          done(Outcome::failure("Timeout waiting for navigation (strategy: " + std::string(log_name(strategy)) + ")"));
          return;
        }
        kLog.debug("wait_for_navigation: Navigation complete for webview '" + label + "' (attempt " +
                   std::to_string(polled->attempt) + "/" + std::to_string(limit) + ")");
        json parsed;
        try {
          parsed = json::parse(polled->text);
        } catch (const json::exception& e) {
          done(Outcome::failure("Failed to parse wait result: " + std::string(e.what())));
          return;
        }
        auto success = parsed.is_object() ? parsed.find("success") : parsed.end();
        if (parsed.is_object() && success != parsed.end() && success->is_boolean() && success->get<bool>()) {
          done(Outcome::success());
        } else {
          done(Outcome::failure("Navigation wait failed"));
        }
      });
}

}  // namespace gw::webview
