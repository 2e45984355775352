#include "commands/table/common/file_kind.h"

#include "core/utf8.h"

#include <algorithm>
#include <filesystem>

namespace gw::table {

std::optional<Extension> extension_of(const std::string& path) {
  const std::filesystem::path p(path);
  if (!p.has_extension()) return std::nullopt;
  std::string ext = p.extension().string().substr(1);
  if (ext.empty() || !is_valid_utf8(ext)) return std::nullopt;
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  Extension out{ext, FileKind::Unknown};
  if (ext == "csv")
    out.kind = FileKind::Csv;
  else if (ext == "parquet")
    out.kind = FileKind::Parquet;
  else if (ext == "json")
    out.kind = FileKind::Json;
  else if (ext == "jsonl")
    out.kind = FileKind::JsonLines;
  else if (ext == "xls" || ext == "xlsx")
    out.kind = FileKind::Excel;
  return out;
}

std::optional<std::string> file_stem(const std::string& path) {
  const std::filesystem::path p(path);
  if (!p.has_filename()) return std::nullopt;
  std::string stem = p.stem().string();
  if (stem.empty() || !is_valid_utf8(stem)) return std::nullopt;
  return stem;
}

std::string file_name_or_path(const std::string& path) {
  const std::filesystem::path p(path);
  if (!p.has_filename()) return path;
  std::string name = p.filename().string();
  if (!is_valid_utf8(name)) return path;
  return name;
}

}  // namespace gw::table
