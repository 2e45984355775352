#pragma once
// The page scripts kept as JavaScript files in scripts/ and embedded at build.
// Each file is one function expression whose first parameter is `report`,
// which hands a JSON text back to the host.
#include "core/embedded_file.h"

#include <string_view>
#include <vector>

namespace gw::webview {

// Every scripts/*.js file, sorted by name (generated at build).
const std::vector<EmbeddedFile>& embedded_page_scripts();

// The text of scripts/<file_name>, or an empty view for a name that is not there.
std::string_view page_script_source(std::string_view file_name);

}  // namespace gw::webview
