#pragma once
// resources.close: releases any handle of the shared ResourceTable (an open
// file, an HTTP response, a downloaded update).
#include "core/command_registry.h"
#include "facilities/common/resource_table.h"

#include <memory>

namespace gw::facilities {

void register_resources_facility(CommandRegistry& registry, std::shared_ptr<ResourceTable> resources);

}  // namespace gw::facilities
