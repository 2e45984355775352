#pragma once
// process.restart: starts the app afresh (after an update, for instance).
#include "core/command_registry.h"
#include "facilities/process/restarter.h"

#include <memory>

namespace gw::facilities {

void register_process_facility(CommandRegistry& registry, std::shared_ptr<Restarter> restarter);

}  // namespace gw::facilities
