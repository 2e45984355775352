/*
 * Walks a byte string one sequence at a time: the lead byte fixes the length and the range of the
 * second byte, and the first sequence that breaks a rule ends the walk with its start offset. The
 * yes-or-no check rests on that result.
 */
#include "core/utf8.h"

namespace gw {

std::optional<Utf8Problem> first_utf8_problem(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
    } else {
      return Utf8Problem{i, false};
    }
    for (std::size_t k = 1; k < len; ++k) {
      // The end is tested before each read, so E2 82 at the end counts as cut short, while E2 41
      // is a plain error.
      if (i + k >= n) return Utf8Problem{i, true};
      const unsigned char t = p[i + k];
      if (k == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF)) return Utf8Problem{i, false};
    }
    i += len;
  }
  return std::nullopt;
}

bool is_valid_utf8(std::string_view bytes, bool allow_cut_tail) {
  const auto problem = first_utf8_problem(bytes);
  return !problem || (allow_cut_tail && problem->cut_short);
}

}  // namespace gw
