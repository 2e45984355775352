#pragma once
// A table file's kind comes from its lower-cased extension alone, never from its content.
#include <optional>
#include <string>

namespace gw::table {

enum class FileKind { Csv, Parquet, Json, JsonLines, Excel, Unknown };

struct Extension {
  std::string lower;  // the lower-cased extension, without the dot
  FileKind kind = FileKind::Unknown;
};

// Nothing when the file name has no extension or the extension is not valid UTF-8.
std::optional<Extension> extension_of(const std::string& path);
// The file name without its last extension; nothing when there is no valid UTF-8 name.
std::optional<std::string> file_stem(const std::string& path);
// The last path component, or the whole path when there is none or it is not valid UTF-8.
std::string file_name_or_path(const std::string& path);

}  // namespace gw::table
