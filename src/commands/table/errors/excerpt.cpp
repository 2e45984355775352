/*
 * Copies text through unchanged where it is valid UTF-8 and rewrites the rest as \xNN, so the
 * result can be printed whatever the input held. One loop serves both public functions:
 * escape_raw_bytes keeps line feeds and sets no length limit, while escaped_excerpt escapes them
 * and cuts.
 */
#include "commands/table/errors/excerpt.h"

namespace gw::table::errors {

namespace {

// Length of the valid UTF-8 sequence starting at bytes[i], or 0.
std::size_t utf8_length(std::string_view bytes, std::size_t i) {
  const auto c = static_cast<unsigned char>(bytes[i]);
  std::size_t n = 0;
  unsigned min = 0;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF)
    n = 2, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF)
    n = 3, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4)
    n = 4, min = 0x10000;
  else
    return 0;
  if (i + n > bytes.size()) return 0;
  unsigned code = c & (0xFF >> (n + 1));
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(bytes[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 decodes to 0, below the 0x800 minimum), surrogates and codes
  // past U+10FFFF.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

void append_hex(std::string& out, unsigned char c) {
  static const char* const kHex = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

std::string escape(std::string_view bytes, bool keep_line_breaks, std::size_t max_chars) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    // Tested before each character, so input of exactly max_chars gets no "...". An escaped byte
    // counts as one character although it prints as four.
    if (chars == max_chars) return out + "...";
    const auto c = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = utf8_length(bytes, i);
    if (n == 0 || c == 0x7F || (c < 0x20 && c != '\t' && !(c == '\n' && keep_line_breaks))) {
      append_hex(out, c);
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
    ++chars;
  }
  return out;
}

}  // namespace

std::string escape_raw_bytes(std::string_view bytes) { return escape(bytes, true, std::string::npos); }

std::string escaped_excerpt(std::string_view bytes, std::size_t max_chars) { return escape(bytes, false, max_chars); }

}  // namespace gw::table::errors
