#pragma once
// http.*: the front end's HTTP client, limited to the allowed addresses.
#include "core/command_registry.h"
#include "facilities/common/resource_table.h"
#include "facilities/http/http_client.h"

#include <memory>

namespace gw::facilities {

void register_http_facility(CommandRegistry& registry, std::shared_ptr<HttpClient> client,
                            std::shared_ptr<ResourceTable> resources);

}  // namespace gw::facilities
