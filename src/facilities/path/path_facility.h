#pragma once
// path.*: textual path operations and the well-known base folders.
#include "core/command_registry.h"
#include "facilities/path/base_directories.h"

#include <memory>

namespace gw::facilities {

// Without `bases`, the user's own folders (desktop, document, ...) answer that they are not configured.
void register_path_facility(CommandRegistry& registry, std::shared_ptr<const BaseDirectories> bases = nullptr);

}  // namespace gw::facilities
