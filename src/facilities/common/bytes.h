#pragma once
// How binary data crosses the JSON bridge. Answers carry bytes as one
// standard base64 string (padded, RFC 4648 alphabet). Arguments accept that
// same string or a JSON array of integers 0-255 (what `Array.from(uint8Array)`
// gives), so small callers need no encoder.
#include "core/outcome.h"

#include <string>
#include <string_view>

namespace gw::facilities {

std::string to_base64(std::string_view bytes);
Result<std::string> from_base64(std::string_view text);

// Decodes a bytes argument (base64 text or array of numbers); `what` names it in errors.
Result<std::string> decode_bytes(const json& value, std::string_view what);

}  // namespace gw::facilities
