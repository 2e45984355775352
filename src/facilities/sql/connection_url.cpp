#include "facilities/sql/connection_url.h"

#include "core/folders.h"

namespace gw::sql {

namespace {

constexpr std::string_view kScheme = "sqlite:";

// Letters, digits, '.', '_' and '-', not starting with a dot: no separators,
// no "..", no SQLite URI or ":memory:" forms, no hidden files.
bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '.') return false;
  for (char c : name) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

Result<std::filesystem::path> database_file_for(std::string_view url) {
  using R = Result<std::filesystem::path>;
  if (url.substr(0, kScheme.size()) != kScheme || !is_plain_file_name(url.substr(kScheme.size()))) {
    return R::failure("invalid connection string '" + std::string(url) +
                      "': expected \"sqlite:<file name>\" naming a file directly inside the configuration folder");
  }
  auto folder = folders::config_dir();
  if (!folder) return R::failure("Failed to get app data directory: " + folder.error());
  return *folder / std::string(url.substr(kScheme.size()));
}

}  // namespace gw::sql
