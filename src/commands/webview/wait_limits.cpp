/*
 * Reads the page script budget from an environment variable, keeping the default when it is unset,
 * empty or unusable; only the last case is logged.
 */
#include "commands/webview/webview_services.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace gw::webview {

std::chrono::milliseconds page_script_budget_setting() {
  constexpr auto kDefault = WaitLimits::kDefaultPageScriptBudget;
  constexpr const char* kVariable = WaitLimits::kPageScriptBudgetVariable;
  const char* text = std::getenv(kVariable);
  if (text == nullptr || *text == '\0') return kDefault;
  const std::string_view value(text);
  long long millis = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), millis);
  // from_chars stops at the first character that is no digit, so "500ms" parses as 500 and is
  // refused only by the `end` comparison.
  if (error != std::errc() || end != value.data() + value.size() || millis < 1 || millis > 600000) {
    kLog.error(std::string(kVariable) + " must be a whole number of milliseconds from 1 to 600000; '" +
               std::string(value) + "' ignored, keeping " + std::to_string(kDefault.count()));
    return kDefault;
  }
  return std::chrono::milliseconds(millis);
}

}  // namespace gw::webview
