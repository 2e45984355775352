#pragma once
// A table file's kind comes from its lower-cased extension alone, never from its content.
// Delimited text (.csv, .tsv, .tab) is one kind; its separator comes from the
// name and the header line (csv_separator_for).
#include <optional>
#include <string>
#include <string_view>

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
// The separator of a delimited text file whose first bytes are `head`: a tab
// for .tsv and .tab; for any other name ',' when the header line (its first
// record, quotes respected) holds a comma or no candidate at all, else the most
// frequent of ';', '|' and tab in it (in that order on a tie). Spreadsheet
// programs in many countries write ';' into .csv files, and a reader that
// insisted on ',' would show such a file as one column.
char csv_separator_for(const std::string& path, std::string_view head);
// The separator as the engine's reader and the front end name it ("\t" is a tab).
std::string separator_text(char separator);

// The last path component, or the whole path when there is none or it is not valid UTF-8.
std::string file_name_or_path(const std::string& path);

}  // namespace gw::table
