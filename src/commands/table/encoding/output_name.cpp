/*
 * Builds the names of converted copies: the input name is split once into stem and extension, and
 * candidate() joins them again with a time stamp and, after a clash, a counter.
 */
#include "commands/table/encoding/output_name.h"

#include "commands/table/encoding/detect.h"
#include "core/utf8.h"

#include <chrono>

namespace gw::table::encoding {

std::string OutputName::candidate(std::int64_t milliseconds, std::uint32_t n) const {
  std::string name = stem + "_" + std::to_string(milliseconds);
  if (n > 0) name += "-" + std::to_string(n);
  return name + "." + extension;
}

std::optional<OutputName> output_name_for(const std::filesystem::path& input) {
  const std::string file_name = input.filename().string();
  // A path that ends in a slash has an empty filename().
  if (file_name.empty() || file_name == "." || file_name == "..") return std::nullopt;
  // A leading dot starts a hidden name, not an extension: ".env" has stem ".env".
  const std::size_t dot = file_name.rfind('.');
  OutputName name;
  if (dot == std::string::npos || dot == 0) {
    name.stem = file_name;
  } else {
    // Only the last dot splits: "a.tar.gz" gives the stem "a.tar" and the extension "gz".
    name.stem = file_name.substr(0, dot);
    name.extension = file_name.substr(dot + 1);
  }
  // Covers a trailing dot as well: "orders." has an empty extension and gets "csv".
  if (name.extension.empty()) name.extension = "csv";
  if (!is_valid_utf8(name.stem, false) || !is_valid_utf8(name.extension, false)) return std::nullopt;
  return name;
}

std::int64_t now_milliseconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

}  // namespace gw::table::encoding
