/*
 * Connects the command arguments to the detector and the converter, and turns their results into
 * an Outcome. decode() reads the named arguments, then the command body runs the work. A failed
 * Result becomes a failure with its error text, while an exception is reported under the prefix
 * "Task execution error: ".
 */
#include "commands/table/encoding/commands.h"

#include "commands/table/encoding/convert.h"
#include "commands/table/encoding/detect.h"
#include "commands/table/encoding/encoding_names.h"
#include "core/arg_reader.h"
#include "core/folders.h"
#include "core/logger.h"

#include <exception>

namespace gw::table::encoding {

namespace {
const log::Logger kLog("gridwren::commands::table::encoding");
}

CheckFileEncodingArgs CheckFileEncodingArgs::decode(const ArgReader& r) {
  return {r.required<std::string>("filePath")};
}

ConvertFileToUtf8Args ConvertFileToUtf8Args::decode(const ArgReader& r) {
  return {r.required<std::string>("inputPath"), r.optional<std::string>("outputDir")};
}

Outcome check_file_encoding(const CheckFileEncodingArgs& args) {
  try {
    auto detected = detect_file_encoding(args.file_path);
    if (!detected) return Outcome::failure("Failed to detect encoding: " + detected.error());
    // Detection answers canonical names, so an exact comparison is enough. Pure ASCII is valid
    // UTF-8 and counts as such.
    const bool is_utf8 = detected.value() == kUtf8;
    kLog.info("[check_file_encoding] File: " + args.file_path + ", Encoding: " + detected.value() +
              ", Is UTF-8: " + (is_utf8 ? "true" : "false"));
    return Outcome::success(json{{"encoding", detected.value()}, {"is_utf8", is_utf8}});
  } catch (const std::exception& e) {
    return Outcome::failure(std::string("Task execution error: ") + e.what());
  }
}

Outcome convert_file_to_utf8(const ConvertFileToUtf8Args& args) {
  try {
    std::filesystem::path output_dir;
    if (args.output_dir) {
      output_dir = *args.output_dir;
    } else {
      // Looked up only when no folder was given, so a failure here cannot stop a conversion with
      // an explicit outputDir.
      auto data = folders::data_dir();
      if (!data) return Outcome::failure("Failed to create output directory: " + data.error());
      output_dir = data.value() / "converted";
    }
    // The two arguments select the streaming converter, with its options defaulted, not this
    // function again.
    auto converted = encoding::convert_file_to_utf8(args.input_path, output_dir);
    if (!converted) return Outcome::failure(converted.error());
    return Outcome::success(converted.value().to_json());
  } catch (const std::exception& e) {
    // The work itself failed (out of memory and the like), not the file.
    return Outcome::failure(std::string("Task execution error: ") + e.what());
  }
}

}  // namespace gw::table::encoding
