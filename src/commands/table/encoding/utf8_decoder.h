#pragma once
// Turns a byte stream in one encoding into UTF-8, chunk by chunk. A character
// whose bytes straddle two chunks is decoded whole; malformed or unmappable
// bytes become U+FFFD, so decoding never fails.
#include "core/outcome.h"

#include <memory>
#include <string>
#include <string_view>

namespace gw::table::encoding {

class Utf8Decoder {
 public:
  virtual ~Utf8Decoder() = default;
  // Appends the UTF-8 for `bytes` to `out`. `last` marks the final chunk: an
  // incomplete sequence left at the end then becomes U+FFFD.
  virtual void decode(std::string_view bytes, bool last, std::string& out) = 0;
};

// A decoder for a canonical encoding name, or why none can be made.
Result<std::unique_ptr<Utf8Decoder>> make_utf8_decoder(std::string_view canonical_name);

}  // namespace gw::table::encoding
