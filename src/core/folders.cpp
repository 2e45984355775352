/*
 * Works out each per-user folder from an XDG variable, or from HOME when that variable is not an
 * absolute path. The config, data and log folders take their base from xdg_base and add the app's
 * own subfolder with under; downloads has no such subfolder. With neither variable usable, the
 * result is an error text.
 */
#include "core/folders.h"

#include "core/app_config.h"

#include <cstdlib>

namespace gw::folders {

namespace {

// An XDG variable that is unset, empty or relative is ignored, as the XDG
// base directory rules require.
Result<std::filesystem::path> xdg_base(const char* variable, const char* home_relative_default) {
  // With XDG_CONFIG_HOME=conf and HOME=/home/u, the relative value is skipped and the base is
  // /home/u/.config.
  if (const char* v = std::getenv(variable); v != nullptr && *v == '/') return std::filesystem::path(v);
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home != '/')
    return Result<std::filesystem::path>::failure(std::string("neither ") + variable +
                                                  " nor HOME is set to an absolute path");
  return std::filesystem::path(home) / home_relative_default;
}

// Passes a failed base on unchanged, so its error text reaches the caller. The tail must be
// relative, because operator/ drops the base for an absolute one.
Result<std::filesystem::path> under(Result<std::filesystem::path> base, std::filesystem::path tail) {
  if (!base) return base;
  return *base / tail;
}

}  // namespace

Result<std::filesystem::path> config_dir() {
  return under(xdg_base("XDG_CONFIG_HOME", ".config"), std::string(config::kIdentifier));
}

Result<std::filesystem::path> data_dir() {
  return under(xdg_base("XDG_DATA_HOME", ".local/share"), std::string(config::kIdentifier));
}

Result<std::filesystem::path> log_dir() {
  return under(xdg_base("XDG_STATE_HOME", ".local/state"),
               std::filesystem::path(std::string(config::kIdentifier)) / "logs");
}

Result<std::filesystem::path> downloads_dir() {
  if (const char* v = std::getenv("XDG_DOWNLOAD_DIR"); v != nullptr && *v == '/') return std::filesystem::path(v);
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home != '/')
    return Result<std::filesystem::path>::failure("HOME is not set to an absolute path");
  return std::filesystem::path(home) / "Downloads";
}

}  // namespace gw::folders
