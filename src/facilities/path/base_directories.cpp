#include "facilities/path/base_directories.h"

#include "app/app_config.h"
#include "app/folders.h"

#include <glib.h>

#include <cstdlib>
#include <functional>
#include <map>

namespace gw::facilities {

namespace {

using Path = std::filesystem::path;
using Resolver = std::function<Result<Path>()>;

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

// Desktop, Documents and the like come from the user's user-dirs.dirs, which GLib reads.
Resolver special(GUserDirectory which, std::string name) {
  return [which, name]() -> Result<Path> {
    const char* dir = g_get_user_special_dir(which);
    if (dir == nullptr) return Result<Path>::failure("the " + name + " folder is not configured for this user");
    return Path(dir);
  };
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
      {"desktop", special(G_USER_DIRECTORY_DESKTOP, "desktop")},
      {"document", special(G_USER_DIRECTORY_DOCUMENTS, "document")},
      {"picture", special(G_USER_DIRECTORY_PICTURES, "picture")},
      {"video", special(G_USER_DIRECTORY_VIDEOS, "video")},
      {"audio", special(G_USER_DIRECTORY_MUSIC, "audio")},
      {"public", special(G_USER_DIRECTORY_PUBLIC_SHARE, "public")},
      {"template", special(G_USER_DIRECTORY_TEMPLATES, "template")},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& base_directory_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [name, _] : resolvers()) n.push_back(name);
    return n;
  }();
  return names;
}

Result<std::filesystem::path> base_directory(std::string_view name) {
  auto it = resolvers().find(name);
  if (it == resolvers().end()) {
    std::string known;
    for (const auto& n : base_directory_names()) known += (known.empty() ? "" : ", ") + n;
    return Result<Path>::failure("unknown base folder '" + std::string(name) + "'; known folders: " + known);
  }
  return it->second();
}

}  // namespace gw::facilities
