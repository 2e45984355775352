#pragma once
// Opens things outside the app: a web address in the default browser, a file
// with its default application, a file shown in the file manager. What may be
// opened is decided here; the desktop calls sit behind platform::Launcher.
#include "core/command_registry.h"
#include "platform/launcher.h"

#include <string>

namespace gw::facilities {

// `launcher` must outlive the registry.
void register_opener_facility(CommandRegistry& registry, platform::Launcher& launcher);

// Only web and mail addresses leave through the browser; other schemes could
// start arbitrary handlers.
bool is_openable_url(const std::string& url);

}  // namespace gw::facilities
