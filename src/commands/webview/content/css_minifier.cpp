/*
 * Copies a declaration list in one pass from left to right, writing a space or semicolon only when
 * its surroundings call for one. White space and comments just set pending_space; flush_space
 * settles whether a space is written once the next token is known. Strings, url() and escapes are
 * copied whole, so a semicolon or space inside them is never taken for a separator.
 */
#include "commands/webview/content/css_minifier.h"
#include "commands/webview/content/tree_walk.h"

namespace gw::webview {
namespace {

// Punctuation next to which white space never separates two tokens in a
// declaration list. `+`, `-`, `*` and `/` are left alone: calc() needs them spaced.
bool tight_after(char c) { return c == ':' || c == ';' || c == ',' || c == '(' || c == '{' || c == '}'; }
bool tight_before(char c) { return c == ':' || c == ';' || c == ',' || c == ')' || c == '!' || c == '{' || c == '}'; }

bool starts_url(std::string_view css, std::size_t i) {
  if (i + 4 > css.size()) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return lower(css[i]) == 'u' && lower(css[i + 1]) == 'r' && lower(css[i + 2]) == 'l' && css[i + 3] == '(';
}

}  // namespace

std::string minify_style_declarations(std::string_view css) {
  std::string out;
  out.reserve(css.size());
  bool pending_space = false;
  bool ends_with_separator = true;  // start of the list, or right after a ';'
  std::size_t i = 0;
  auto flush_space = [&](char next) {
    // `margin : 0  auto` becomes `margin:0 auto`: the colon swallows the spaces on both sides,
    // while the two before `auto` leave one. Space at the end of the input is never flushed.
    if (pending_space && !out.empty() && !tight_after(out.back()) && !tight_before(next)) out += ' ';
    pending_space = false;
    ends_with_separator = false;
  };
  auto emit_semicolon = [&]() {
    pending_space = false;
    // Empty declarations (";;" or a leading ";") carry nothing.
    if (!ends_with_separator) out += ';';
    ends_with_separator = true;
  };
  while (i < css.size()) {
    const char c = css[i];
    if (is_css_space(c)) {
      pending_space = true;
      ++i;
    } else if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
      const std::size_t end = css.find("*/", i + 2);
      // A comment that is never closed swallows the rest of the input.
      i = end == std::string_view::npos ? css.size() : end + 2;
      pending_space = true;  // a comment separates tokens like white space does
    } else if (c == '"' || c == '\'') {
      flush_space(c);
      std::size_t j = i + 1;
      while (j < css.size() && css[j] != c && css[j] != '\n') j += (css[j] == '\\' && j + 1 < css.size()) ? 2 : 1;
      if (j < css.size() && css[j] == c) ++j;
      out.append(css.substr(i, j - i));
      i = j;
    } else if (starts_url(css, i)) {
      flush_space(c);
      std::size_t j = i + 4;
      while (j < css.size() && css[j] != ')') j += (css[j] == '\\' && j + 1 < css.size()) ? 2 : 1;
      if (j < css.size()) ++j;
      out.append(css.substr(i, j - i));
      i = j;
    } else if (c == '\\' && i + 1 < css.size()) {
      flush_space(c);
      out.append(css.substr(i, 2));
      i += 2;
    } else if (c == ';') {
      emit_semicolon();
      ++i;
    } else {
      flush_space(c);
      out += c;
      ++i;
    }
  }
  // A set flag with text in out means that the last byte is a semicolon, which the final
  // declaration can do without.
  if (ends_with_separator && !out.empty()) out.pop_back();
  return out;
}

}  // namespace gw::webview
