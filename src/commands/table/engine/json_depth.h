#pragma once
// A streaming scan of a JSON or JSON Lines file for nesting depth, run before
// the engine parses the file: the engine's JSON parser recurses per level, so
// a small hostile file nested tens of thousands deep would exhaust its stack
// (and thousands deep already takes minutes).
#include "app/outcome.h"

#include <cstdint>
#include <string>

namespace gw::table::engine {

inline constexpr std::uint32_t kMaxJsonDepth = 512;

// Failure: the operating system's text, or "the JSON nests deeper than 512 levels (at byte N)".
Result<bool> check_json_depth(const std::string& path, std::uint32_t max_depth = kMaxJsonDepth);

}  // namespace gw::table::engine
