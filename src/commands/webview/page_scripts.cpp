#include "commands/webview/page_scripts.h"

#include "commands/webview/page_script_sources.h"

#include <cstdio>

namespace gw::webview {

namespace {

// Page scripts are framed by a newline and eight spaces on both sides, the
// way they read in the page's debugger.
constexpr std::string_view kFrame = "\n        ";

// Calls the function in scripts/<file> with a `report` that settles the
// answer, followed by `more_arguments` (", expr", ...).
std::string call_script_file(std::string_view file, std::string_view more_arguments = {}) {
  std::string out(kFrame);
  out += "return new Promise(function (report) { (";
  out += page_script_source(file);
  out += ")(report";
  out += more_arguments;
  out += "); });";
  out += kFrame;
  return out;
}

}  // namespace

std::string js_string_literal(std::string_view text) {
  std::string out = "'";
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          // U+2028 and U+2029 end a line inside older script parsers.
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out += "'";
  return out;
}

std::string evaluate_script(std::string_view user_expression) {
  // The expression is evaluated inside the script's try block, as the value of
  // a function; its own lines stay its own (a trailing comment cannot swallow
  // the closing parenthesis).
  std::string thunk = ", function () { return (\n";
  thunk += user_expression;
  thunk += "\n); }";
  return call_script_file("evaluate.js", thunk);
}

std::string wait_script(WaitStrategy strategy) {
  switch (strategy) {
    case WaitStrategy::Load:
      return call_script_file("wait_load.js");
    case WaitStrategy::DomContentLoaded:
      return call_script_file("wait_domcontentloaded.js");
    case WaitStrategy::NetworkIdle:
      return call_script_file("wait_networkidle.js");
    case WaitStrategy::Commit:
      break;
  }
  return call_script_file("wait_commit.js");
}

std::string content_script() { return call_script_file("content.js"); }

}  // namespace gw::webview
