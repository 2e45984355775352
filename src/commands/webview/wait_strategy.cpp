/*
 * Turns the waitUntil argument into a wait strategy and strategies into log names. Matching is
 * exact, so "Load" is refused although log_name writes it that way. An absent argument means Load,
 * while an unknown one is reported through the reader.
 */
#include "commands/webview/wait_strategy.h"

#include "core/arg_reader.h"

namespace gw::webview {

std::optional<WaitStrategy> parse_wait_strategy(std::string_view text) {
  if (text == "load") return WaitStrategy::Load;
  if (text == "domcontentloaded") return WaitStrategy::DomContentLoaded;
  if (text == "networkidle") return WaitStrategy::NetworkIdle;
  if (text == "commit") return WaitStrategy::Commit;
  return std::nullopt;
}

std::string_view log_name(WaitStrategy strategy) {
  switch (strategy) {
    case WaitStrategy::Load:
      return "Load";
    case WaitStrategy::DomContentLoaded:
      return "DomContentLoaded";
    case WaitStrategy::NetworkIdle:
      return "NetworkIdle";
    case WaitStrategy::Commit:
      return "Commit";
  }
  return "Load";
}

WaitStrategy read_wait_until(const ArgReader& reader) {
  auto text = reader.optional<std::string>("waitUntil");
  if (!text) return WaitStrategy::Load;
  auto strategy = parse_wait_strategy(*text);
  if (!strategy) {
    // The code relies on this call not returning, since `strategy` is empty here and is
    // dereferenced below.
    reader.fail("waitUntil",
                "unknown variant `" + *text + "`, expected one of `load`, `domcontentloaded`, `networkidle`, `commit`");
  }
  return *strategy;
}

}  // namespace gw::webview
