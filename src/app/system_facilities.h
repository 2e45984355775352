#pragma once
// The host's facilities that need no window: file system, paths, HTTP client,
// secure credential store, updater, process restart, log records from the
// front end and closing of resource handles.
#include "app/command_registry.h"
#include "app/events.h"
#include "facilities/fs/fs_scope.h"

#include <memory>

namespace gw::facilities {

class ResourceTable;
class HttpClient;
class SecretStore;
class Updater;
class Restarter;

// The parts behind the operations; an unset part gets its production form.
struct SystemFacilityParts {
  std::shared_ptr<ResourceTable> resources;
  std::shared_ptr<HttpClient> http;
  std::shared_ptr<SecretStore> secrets;
  std::shared_ptr<Updater> updater;
  std::shared_ptr<Restarter> restarter;
};

// `events` and `scope` must outlive the registry.
void register_system_facilities(CommandRegistry& registry, EventEmitter& events, FsScope& scope);
void register_system_facilities(CommandRegistry& registry, EventEmitter& events, FsScope& scope,
                                SystemFacilityParts parts);

// log.write and resources.close on their own.
void register_log_facility(CommandRegistry& registry);
void register_resources_facility(CommandRegistry& registry, std::shared_ptr<ResourceTable> resources);

}  // namespace gw::facilities
