#include "commands/table/common/file_kind.h"

#include <algorithm>
#include <filesystem>

namespace gw::table {

bool is_valid_utf8(const std::string& s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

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
