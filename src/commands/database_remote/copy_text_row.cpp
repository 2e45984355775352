/*
 * Splits one line of COPY text into fields and undoes the backslash escapes in each. Splitting
 * comes first: a tab inside a value arrives escaped, so a raw tab is a field boundary. NULL is
 * recognised on the raw field, before unescaping.
 */
#include "commands/database_remote/copy_text_row.h"

namespace gw::remote {

namespace {

// Answers -1 for a character that is no digit of `base`, so '8' is refused in octal and 'g' in
// hexadecimal.
int digit_value(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v >= 0 && v < base ? v : -1;
}

// Reads up to `max_digits` digits of `base` from text[i]; i ends after them.
int read_number(std::string_view text, std::size_t& i, int base, int max_digits) {
  int value = 0;
  for (int n = 0; n < max_digits && i < text.size(); ++n) {
    const int d = digit_value(text[i], base);
    if (d < 0) break;
    value = value * base + d;
    ++i;
  }
  return value;
}

std::string unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size();) {
    const char c = field[i++];
    // A backslash that ends the field has nothing to escape and is kept as it is.
    if (c != '\\' || i == field.size()) {
      out.push_back(c);
      continue;
    }
    const char e = field[i];
    switch (e) {
      case 'b':
        out.push_back('\b'), ++i;
        break;
      case 'f':
        out.push_back('\f'), ++i;
        break;
      case 'n':
        out.push_back('\n'), ++i;
        break;
      case 'r':
        out.push_back('\r'), ++i;
        break;
      case 't':
        out.push_back('\t'), ++i;
        break;
      case 'v':
        out.push_back('\v'), ++i;
        break;
      case 'x':
        // Takes one or two hex digits: \x41 gives 'A', and in \x414 the last 4 is ordinary text.
        // Without a hex digit the x stands for itself.
        if (i + 1 < field.size() && digit_value(field[i + 1], 16) >= 0) {
          ++i;
          out.push_back(static_cast<char>(read_number(field, i, 16, 2)));
        } else {
          out.push_back('x'), ++i;
        }
        break;
      default:
        // `i` still points at `e`, which is the first octal digit, so nothing is skipped before
        // reading. \101 gives 1*64 + 0*8 + 1 = 65, 'A'.
        if (digit_value(e, 8) >= 0)
          out.push_back(static_cast<char>(read_number(field, i, 8, 3)));
        else
          out.push_back(e), ++i;  // \\ and any other escaped character stand for themselves
    }
  }
  return out;
}

}  // namespace

void decode_copy_text_row(std::string_view line, std::vector<std::optional<std::string>>& fields) {
  fields.clear();
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    const std::string_view field =
        line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    // Must be tested before unescaping, which would turn \N into the letter N. A value that really
    // is \N arrives with its backslash doubled and so does not match.
    if (field == "\\N")
      fields.emplace_back(std::nullopt);
    else
      fields.emplace_back(unescape(field));
    // Leaving only after storing a field keeps empty ones: "a", tab, tab, "b" gives three fields,
    // and an empty line gives one.
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
}

}  // namespace gw::remote
