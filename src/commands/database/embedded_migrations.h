#pragma once
// The migration scripts as they were in migrations/ when the app was built.
#include "core/embedded_file.h"

#include <vector>

namespace gw::database {

// Sorted by file name, so in version order (generated at build).
const std::vector<EmbeddedFile>& embedded_migration_scripts();

}  // namespace gw::database
