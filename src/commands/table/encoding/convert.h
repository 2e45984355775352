#pragma once
// Writes a UTF-8 copy of a text file in any detected encoding. The file is
// streamed in chunks, so memory use does not grow with the file size.
#include "core/outcome.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace gw::table::encoding {

struct ConversionResult {
  std::string original_path;      // the input path as given
  std::string converted_path;     // full path of the UTF-8 copy
  std::string original_encoding;  // canonical name of the detected encoding

  json to_json() const;
};

struct ConversionOptions {
  std::size_t chunk_bytes = 1 << 20;
};

// Detects the encoding of `input_path`, decodes it (a byte-order mark at the
// start overrides the detection and is dropped) and writes the text without a
// byte-order mark into `output_dir`, created when missing. The copy appears
// only once complete; a failure leaves no file behind.
Result<ConversionResult> convert_file_to_utf8(const std::string& input_path, const std::filesystem::path& output_dir,
                                              const ConversionOptions& options = {});

}  // namespace gw::table::encoding
