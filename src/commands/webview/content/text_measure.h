#pragma once
// Small helpers for the compaction figures: UTF-8 checks and counts.
#include <cstddef>
#include <string>
#include <string_view>

namespace gw::webview {

// Unicode scalar values in valid UTF-8 (continuation bytes are not counted).
std::size_t count_characters(std::string_view utf8);

// Empty when the text is valid UTF-8, else a description of the first fault.
std::string_view utf8_error(std::string_view text, std::size_t* offset = nullptr);

// Replaces each invalid UTF-8 sequence and each NUL with U+FFFD, as the
// parser's input stream does.
void replace_invalid_utf8(std::string& text);

// (1 - after / before) * 100, and 0 when before is 0.
double compression_percent(std::size_t before, std::size_t after);

}  // namespace gw::webview
