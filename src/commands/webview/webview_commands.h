#pragma once
// The fifteen browser-view commands.
#include "commands/webview/webview_services.h"
#include "core/command_registry.h"
#include "platform/browser_views.h"

#include <memory>

namespace gw::webview {

// The commands over the given views, registry and result store (the host's
// state owns them); tests shorten the limits here.
void register_webview_commands(CommandRegistry& registry, std::shared_ptr<WebviewServices> services);

}  // namespace gw::webview
