#pragma once
// The one UTF-8 check of the host: file names, table text, read files and
// encoding detection all accept the same bytes.
#include <string_view>

namespace gw {

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF). With
// `allow_cut_tail`, a final sequence that is valid so far but incomplete passes.
bool is_valid_utf8(std::string_view bytes, bool allow_cut_tail = false);

}  // namespace gw
