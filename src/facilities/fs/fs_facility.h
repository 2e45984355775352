#pragma once
// fs.*: file operations for the front end, each confined to an FsScope.
#include "core/command_registry.h"
#include "facilities/common/resource_table.h"
#include "facilities/fs/fs_scope.h"
#include "facilities/path/base_directories.h"

#include <memory>

namespace gw::facilities {

// `scope` must outlive the registry. `bases` resolves `baseDir` arguments;
// without it, the user's own folders (desktop, document, ...) are not configured.
void register_fs_facility(CommandRegistry& registry, FsScope& scope, std::shared_ptr<ResourceTable> resources,
                          std::shared_ptr<const BaseDirectories> bases = nullptr);

}  // namespace gw::facilities
