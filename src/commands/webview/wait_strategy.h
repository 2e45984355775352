#pragma once
// How far a page must have loaded before a navigation command answers.
#include <optional>
#include <string_view>

namespace gw {
class ArgReader;
}

namespace gw::webview {

enum class WaitStrategy { Load, DomContentLoaded, NetworkIdle, Commit };

// "load", "domcontentloaded", "networkidle" or "commit", exactly so.
std::optional<WaitStrategy> parse_wait_strategy(std::string_view text);
// The form used in log lines and error texts: "Load", "DomContentLoaded", ...
std::string_view log_name(WaitStrategy strategy);
// Reads the optional "waitUntil" argument; an unknown value is an argument error.
WaitStrategy read_wait_until(const ArgReader& reader);

}  // namespace gw::webview
