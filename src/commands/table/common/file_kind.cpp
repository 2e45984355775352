/*
 * Classifies table files by name and picks the separator of delimited text. The path helpers work
 * on the text alone and open no file; csv_separator_for also looks at bytes its caller has read.
 * Names that are not valid UTF-8 yield nothing or, in file_name_or_path, the path unchanged.
 */
#include "commands/table/common/file_kind.h"

#include "core/utf8.h"

#include <algorithm>
#include <filesystem>

namespace gw::table {

std::optional<Extension> extension_of(const std::string& path) {
  const std::filesystem::path p(path);
  if (!p.has_extension()) return std::nullopt;
  std::string ext = p.extension().string().substr(1);
  // A name ending in a bare dot has an empty extension here.
  if (ext.empty() || !is_valid_utf8(ext)) return std::nullopt;
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  Extension out{ext, FileKind::Unknown};
  if (ext == "csv" || ext == "tsv" || ext == "tab")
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

char csv_separator_for(const std::string& path, std::string_view head) {
  const auto ext = extension_of(path);
  if (ext && (ext->lower == "tsv" || ext->lower == "tab")) return '\t';
  if (head.size() >= 3 && head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  std::size_t semicolons = 0, pipes = 0, tabs = 0;
  bool inside = false;
  for (const char c : head) {
    // A doubled quote flips this twice, so an escaped quote leaves the state as it was, and a line
    // break inside quotes does not end the header.
    if (c == '"') inside = !inside;
    if (inside) continue;
    if (c == '\n' || c == '\r') break;
    // One unquoted comma decides at once, whatever was counted before: a;b;c,d gives a comma.
    if (c == ',') return ',';
    semicolons += c == ';' ? 1 : 0;
    pipes += c == '|' ? 1 : 0;
    tabs += c == '\t' ? 1 : 0;
  }
  if (semicolons == 0 && pipes == 0 && tabs == 0) return ',';
  // For a|b|c;d the counts are two pipes and one semicolon, so this test fails and the pipe wins
  // below.
  if (semicolons >= pipes && semicolons >= tabs) return ';';
  return pipes >= tabs ? '|' : '\t';
}

std::string separator_text(char separator) { return std::string(1, separator); }

std::optional<std::string> file_stem(const std::string& path) {
  const std::filesystem::path p(path);
  if (!p.has_filename()) return std::nullopt;
  // Only the last extension goes: sales.2024.csv gives sales.2024.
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
