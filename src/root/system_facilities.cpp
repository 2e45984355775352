/*
 * Fills in parts the caller left unset, then registers each group of commands on one registry. The
 * parts are shared pointers, so several groups can work on the same object.
 */
#include "root/system_facilities.h"

#include "facilities/fs/fs_facility.h"
#include "facilities/http/http_facility.h"
#include "facilities/path/path_facility.h"
#include "facilities/process/process_facility.h"
#include "facilities/secrets/secrets_facility.h"
#include "facilities/updater/updater_facility.h"

namespace gw {

using namespace facilities;

void register_system_facilities(CommandRegistry& registry, EventEmitter& events, FsScope& scope,
                                SystemFacilityParts parts) {
  // One table goes to the file, HTTP, updater and resource commands, so a handle put there by one
  // group can be found by another. It must be settled before the first registration.
  if (!parts.resources) parts.resources = std::make_shared<ResourceTable>();
  if (!parts.http) parts.http = std::make_shared<HttpClient>(UrlAllowList::app_default());
  if (!parts.secrets) parts.secrets = std::make_shared<SecretServiceStore>();
  if (!parts.updater) parts.updater = std::make_shared<Updater>(UpdaterSettings::app_default());
  if (!parts.restarter) parts.restarter = std::make_shared<Restarter>();

  // user_folders gets no default above, so BaseDirectories may be given null here.
  auto bases = std::make_shared<const BaseDirectories>(parts.user_folders);
  register_fs_facility(registry, scope, parts.resources, bases);
  register_path_facility(registry, bases);
  register_http_facility(registry, parts.http, parts.resources);
  register_secrets_facility(registry, parts.secrets);
  register_updater_facility(registry, parts.updater, parts.resources, events);
  register_process_facility(registry, parts.restarter);
  register_log_facility(registry);
  register_resources_facility(registry, parts.resources);
}

}  // namespace gw
