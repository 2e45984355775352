#pragma once
// The per-user folders named after the app identifier, resolved from the XDG
// variables (falling back to the XDG defaults under $HOME). Nothing is created here.
#include "core/outcome.h"

#include <filesystem>

namespace gw::folders {

// $XDG_CONFIG_HOME/app.gridwren.desktop — holds the local database.
Result<std::filesystem::path> config_dir();
// $XDG_DATA_HOME/app.gridwren.desktop — query results, conversions, app data.
Result<std::filesystem::path> data_dir();
// $XDG_STATE_HOME/app.gridwren.desktop/logs
Result<std::filesystem::path> log_dir();
// The user's downloads folder ($XDG_DOWNLOAD_DIR or ~/Downloads).
Result<std::filesystem::path> downloads_dir();

}  // namespace gw::folders
