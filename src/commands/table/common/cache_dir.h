#pragma once
// $XDG_CACHE_HOME/app.gridwren.desktop (default ~/.cache/app.gridwren.desktop):
// where the engine keeps row indexes and columnar copies. Nothing is created here.
#include "core/outcome.h"

#include <filesystem>

namespace gw::table {

Result<std::filesystem::path> cache_dir();

}  // namespace gw::table
