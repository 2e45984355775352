#pragma once
// updater.check / download / install / download_and_install. The work runs
// on the updater's own thread, so a long download holds no pool thread.
// Download progress goes to the front end as "updater-progress" events.
#include "core/command_registry.h"
#include "core/events.h"
#include "facilities/common/resource_table.h"
#include "facilities/updater/updater.h"

#include <memory>

namespace gw::facilities {

inline constexpr std::string_view kUpdaterProgressEvent = "updater-progress";

// `events` must outlive the registry.
void register_updater_facility(CommandRegistry& registry, std::shared_ptr<Updater> updater,
                               std::shared_ptr<ResourceTable> resources, EventEmitter& events);

}  // namespace gw::facilities
