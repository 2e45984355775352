#pragma once
// A streaming scan of a JSON or JSON Lines file for nesting depth, run before
// the engine parses the file: the engine's JSON parser recurses per level, so
// a small hostile file nested tens of thousands deep would exhaust its stack
// (and thousands deep already takes minutes).
#include "core/outcome.h"

#include <cstdint>
#include <string>

namespace gw::table::engine {

inline constexpr std::uint32_t kMaxJsonDepth = 512;

// What the top level of a JSON file holds.
struct JsonShape {
  char top = 0;                   // first significant character: '[' for an array, '{' for an object, 0 for none
  std::uint64_t object_keys = 0;  // keys of a top-level object
  char first_value = 0;           // first character of the first key's value
  std::string first_key;          // that key, as written (escapes kept)
};

// Failure: the operating system's text, or "the JSON nests deeper than 512 levels (at byte N)".
Result<JsonShape> check_json_depth(const std::string& path, std::uint32_t max_depth = kMaxJsonDepth);

}  // namespace gw::table::engine
