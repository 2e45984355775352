/*
 * Counts, checks and repairs UTF-8 text and works out how much a text shrank. The check and the
 * repair both rest on first_utf8_problem.
 */
#include "commands/webview/content/text_measure.h"

#include "core/utf8.h"

#include <cstdint>
#include <cstring>

namespace gw::webview {

std::size_t count_characters(std::string_view utf8) {
  // Eight bytes at a time: pages are megabytes long. A continuation byte is
  // 10xxxxxx: bit 7 set and bit 6 clear.
  std::size_t count = 0;
  std::size_t i = 0;
  for (; i + 8 <= utf8.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, utf8.data() + i, 8);
    // The shift brings each byte's bit 6 up to bit 7, and the mask discards what spills into
    // neighbouring bytes. Eight bytes holding C3 A9 and six ASCII letters have one continuation
    // byte, A9, and count as 7.
    const std::uint64_t continuation = word & ~(word << 1) & 0x8080808080808080ULL;
    count += 8 - static_cast<std::size_t>(__builtin_popcountll(continuation));
  }
  for (; i < utf8.size(); ++i) count += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
  return count;
}

std::string_view utf8_error(std::string_view text, std::size_t* offset) {
  const auto problem = first_utf8_problem(text);
  if (!problem) return {};
  // Left untouched when the text is valid.
  if (offset) *offset = problem->offset;
  return problem->cut_short ? "incomplete utf-8 byte sequence" : "invalid utf-8 sequence";
}

void replace_invalid_utf8(std::string& text) {
  if (text.find('\0') == std::string::npos && utf8_error(text).empty()) return;
  std::string out;
  std::string_view rest = text;
  while (!rest.empty()) {
    std::size_t bad = 0;
    if (utf8_error(rest, &bad).empty()) bad = rest.size();
    const std::size_t nul = rest.substr(0, bad).find('\0');
    // Whichever comes first, the fault or a NUL, is replaced in this round.
    if (nul != std::string_view::npos) bad = nul;
    out.append(rest.substr(0, bad));
    if (bad == rest.size()) break;
    out += "\xEF\xBF\xBD";
    // Skip the offending byte and any continuation bytes after it.
    std::size_t skip = 1;
    // A NUL is replaced alone, without the continuation bytes after it.
    while (rest[bad] != '\0' && bad + skip < rest.size() &&
           (static_cast<unsigned char>(rest[bad + skip]) & 0xC0) == 0x80) {
      ++skip;
    }
    rest.remove_prefix(bad + skip);
  }
  // `rest` views `text`, so the result is moved in only now.
  text = std::move(out);
}

double compression_percent(std::size_t before, std::size_t after) {
  if (before == 0) return 0.0;
  // Negative when the text grew: 100 to 120 gives -20.
  return (1.0 - static_cast<double>(after) / static_cast<double>(before)) * 100.0;
}

}  // namespace gw::webview
