#pragma once
// The host's facilities that need no window: file system, paths, HTTP client,
// secure credential store, updater, process restart, log records from the
// front end and closing of resource handles.
#include "core/command_registry.h"
#include "core/events.h"
#include "facilities/common/resources_facility.h"
#include "facilities/fs/fs_scope.h"
#include "facilities/http/http_client.h"
#include "facilities/log/log_facility.h"
#include "platform/user_folders.h"

#include <memory>

namespace gw::facilities {
class SecretStore;
class Updater;
class Restarter;
}  // namespace gw::facilities

namespace gw {

// The parts behind the operations; an unset part gets its production form.
struct SystemFacilityParts {
  std::shared_ptr<facilities::ResourceTable> resources;
  std::shared_ptr<facilities::HttpClient> http;
  std::shared_ptr<facilities::SecretStore> secrets;
  std::shared_ptr<facilities::Updater> updater;
  std::shared_ptr<facilities::Restarter> restarter;
  // The user's own folders for `baseDir` / `path.resolve_directory` (desktop, document, ...).
  std::shared_ptr<const platform::UserFolders> user_folders;
};

// `events` and `scope` must outlive the registry.
void register_system_facilities(CommandRegistry& registry, EventEmitter& events, facilities::FsScope& scope,
                                SystemFacilityParts parts = {});

}  // namespace gw
