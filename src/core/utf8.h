#pragma once
// The one UTF-8 check of the host: file names, table text, read files, page
// text and encoding detection all accept the same bytes.
#include <cstddef>
#include <optional>
#include <string_view>

namespace gw {

struct Utf8Problem {
  std::size_t offset;  // where the first bad sequence starts
  bool cut_short;      // the bytes end inside a sequence that was valid so far
};

// The first place `bytes` stop being strict UTF-8 (no overlong forms,
// surrogates or values past U+10FFFF); nothing when all of it is.
std::optional<Utf8Problem> first_utf8_problem(std::string_view bytes);

// With `allow_cut_tail`, a final sequence that is valid so far but incomplete passes.
bool is_valid_utf8(std::string_view bytes, bool allow_cut_tail = false);

}  // namespace gw
