#include "facilities/path/base_directories.h"

#include "core/app_config.h"
#include "core/folders.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

namespace gw::facilities {

namespace {

using Path = std::filesystem::path;
using Resolver = std::function<Result<Path>()>;
using platform::UserFolder;

Result<Path> home() {
  const char* h = std::getenv("HOME");
  if (h == nullptr || *h != '/') return Result<Path>::failure("HOME is not set to an absolute path");
  return Path(h);
}

// An XDG base folder: the variable when absolute, otherwise its default under $HOME.
Resolver xdg(const char* variable, const char* home_default) {
  return [variable, home_default]() -> Result<Path> {
    if (const char* v = std::getenv(variable); v != nullptr && *v == '/') return Path(v);
    auto h = home();
    if (!h) return h;
    return *h / home_default;
  };
}

Resolver app_folder(Resolver base) {
  return [base]() -> Result<Path> {
    auto b = base();
    if (!b) return b;
    return *b / std::string(config::kIdentifier);
  };
}

// Desktop, Documents and the like: as the desktop configures the user's folders.
const std::map<std::string, UserFolder, std::less<>>& user_folder_names() {
  static const std::map<std::string, UserFolder, std::less<>> table = {
      {"desktop", UserFolder::Desktop},    {"document", UserFolder::Documents}, {"picture", UserFolder::Pictures},
      {"video", UserFolder::Videos},       {"audio", UserFolder::Music},        {"public", UserFolder::PublicShare},
      {"template", UserFolder::Templates},
  };
  return table;
}

const std::map<std::string, Resolver, std::less<>>& resolvers() {
  static const std::map<std::string, Resolver, std::less<>> table = {
      {"appData", [] { return folders::data_dir(); }},
      {"appLocalData", [] { return folders::data_dir(); }},
      {"appConfig", [] { return folders::config_dir(); }},
      {"appLog", [] { return folders::log_dir(); }},
      {"appCache", app_folder(xdg("XDG_CACHE_HOME", ".cache"))},
      {"download", [] { return folders::downloads_dir(); }},
      {"home", home},
      {"temp",
       []() -> Result<Path> {
         std::error_code ec;
         Path p = std::filesystem::temp_directory_path(ec);
         if (ec) return Result<Path>::failure("no temporary folder: " + ec.message());
         return p;
       }},
      {"config", xdg("XDG_CONFIG_HOME", ".config")},
      {"data", xdg("XDG_DATA_HOME", ".local/share")},
      {"localData", xdg("XDG_DATA_HOME", ".local/share")},
      {"cache", xdg("XDG_CACHE_HOME", ".cache")},
      {"runtime",
       []() -> Result<Path> {
         if (const char* v = std::getenv("XDG_RUNTIME_DIR"); v != nullptr && *v == '/') return Path(v);
         return Result<Path>::failure("XDG_RUNTIME_DIR is not set");
       }},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& base_directory_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [name, _] : resolvers()) n.push_back(name);
    for (const auto& [name, _] : user_folder_names()) n.push_back(name);
    std::sort(n.begin(), n.end());
    return n;
  }();
  return names;
}

Result<std::filesystem::path> BaseDirectories::resolve(std::string_view name) const {
  if (auto it = resolvers().find(name); it != resolvers().end()) return it->second();
  if (auto it = user_folder_names().find(name); it != user_folder_names().end()) {
    auto dir = user_folders_ ? user_folders_->find(it->second) : std::nullopt;
    if (!dir) return Result<Path>::failure("the " + it->first + " folder is not configured for this user");
    return *dir;
  }
  std::string known;
  for (const auto& n : base_directory_names()) known += (known.empty() ? "" : ", ") + n;
  return Result<Path>::failure("unknown base folder '" + std::string(name) + "'; known folders: " + known);
}

}  // namespace gw::facilities
