#pragma once
// Error texts that quote a file's bytes (a line the reader rejected, a value
// that did not convert) must stay readable and short whatever the file holds:
// binary data, control characters or a megabyte-long line.
#include <cstddef>
#include <string>
#include <string_view>

namespace gw::table::errors {

// The bytes with every byte that is not part of valid UTF-8 text, and every
// control character other than tab and line feed, written as \xNN.
std::string escape_raw_bytes(std::string_view bytes);

// At most `max_chars` characters of the bytes, escaped as above (line breaks
// too, so the excerpt stays on one line), with "..." when cut.
std::string escaped_excerpt(std::string_view bytes, std::size_t max_chars = 40);

}  // namespace gw::table::errors
