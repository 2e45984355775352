#pragma once
// Connection strings the SQL facility accepts: "sqlite:<file name>", a plain
// file name directly inside the per-user configuration folder.
#include "core/outcome.h"

#include <filesystem>
#include <string_view>

namespace gw::sql {

// The file a connection string designates (nothing is created), or why it is refused.
Result<std::filesystem::path> database_file_for(std::string_view url);

}  // namespace gw::sql
