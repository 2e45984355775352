/*
 * Works out the per-user cache path from the environment afresh on each call.
 */
#include "commands/table/common/cache_dir.h"

#include "core/app_config.h"

#include <cstdlib>

namespace gw::table {

Result<std::filesystem::path> cache_dir() {
  using R = Result<std::filesystem::path>;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  std::filesystem::path base;
  // An empty or relative value counts as unset, so the path does not depend on the working
  // directory.
  if (xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home != '/') return R::failure("neither XDG_CACHE_HOME nor HOME is set");
    base = std::filesystem::path(home) / ".cache";
  }
  return base / std::string(config::kIdentifier);
}

}  // namespace gw::table
