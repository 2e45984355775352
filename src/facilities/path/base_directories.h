#pragma once
// The well-known folders the front end may ask for by name ("appData",
// "download", "home", "temp", ...). Nothing is created here.
#include "app/outcome.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace gw::facilities {

Result<std::filesystem::path> base_directory(std::string_view name);
// Every name base_directory() knows, for error texts and docs.
const std::vector<std::string>& base_directory_names();

}  // namespace gw::facilities
