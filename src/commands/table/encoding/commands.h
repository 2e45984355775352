#pragma once
// Bodies of the encoding commands, callable without the registry.
#include "core/arg_reader.h"
#include "core/outcome.h"

#include <optional>
#include <string>

namespace gw::table::encoding {

struct CheckFileEncodingArgs {
  std::string file_path;
  static CheckFileEncodingArgs decode(const ArgReader& r);
};

struct ConvertFileToUtf8Args {
  std::string input_path;
  // Absent: the "converted" folder of the app's data folder.
  std::optional<std::string> output_dir;
  static ConvertFileToUtf8Args decode(const ArgReader& r);
};

// Answers EncodingInfo {encoding, is_utf8}.
Outcome check_file_encoding(const CheckFileEncodingArgs& args);
// Answers ConversionResult {original_path, converted_path, original_encoding}.
Outcome convert_file_to_utf8(const ConvertFileToUtf8Args& args);

}  // namespace gw::table::encoding
