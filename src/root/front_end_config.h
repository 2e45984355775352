#pragma once
// What the front end reads at start as window.__GRIDWREN_CONFIG__: the
// host's identity and the endpoint settings, injected into the main view
// before any page script runs.
#include "root/endpoints.h"

#include <nlohmann/json.hpp>

#include <string>

namespace gw {

nlohmann::json front_end_config(const Endpoints& endpoints);

// The script that installs it: one frozen object literal (JSON text, so no
// value can break out of it).
std::string front_end_config_script(const Endpoints& endpoints);

}  // namespace gw
