#pragma once
// The fifteen browser-view commands.
#include "app/command_registry.h"
#include "commands/webview/webview_services.h"
#include "platform/browser_views.h"

#include <memory>

namespace gw::webview {

// The host's wiring: the process-wide registry and result store, the standard limits.
void register_webview_commands(CommandRegistry& registry, platform::BrowserViews& views);

// The same commands over the given services (tests shorten the limits here).
void register_webview_commands(CommandRegistry& registry, std::shared_ptr<WebviewServices> services);

}  // namespace gw::webview
