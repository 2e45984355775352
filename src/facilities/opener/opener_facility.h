#pragma once
// Opens things outside the app: a web address in the default browser, a file
// with its default application, a file shown in the file manager.
#include "app/command_registry.h"

#include <string>

namespace gw::facilities {

void register_opener_facility(CommandRegistry& registry);

// Only web and mail addresses leave through the browser; other schemes could
// start arbitrary handlers.
bool is_openable_url(const std::string& url);

}  // namespace gw::facilities
