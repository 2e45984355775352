/*
 * Wires up the browser-view commands: installs a load observer that logs page events, then lets
 * each group add its commands over the same shared services.
 */
#include "commands/webview/webview_commands.h"

#include "commands/webview/command_parts.h"

namespace gw::webview {

void register_webview_commands(CommandRegistry& registry, std::shared_ptr<WebviewServices> services) {
  services->views.set_load_observer([](std::string_view label, platform::PageLoadEvent event, std::string_view uri) {
    static constexpr const char* kStages[] = {"started", "committed", "finished", "failed"};
    // Indexed by the event's numeric value, so the names must follow the order of PageLoadEvent.
    kLog.debug("page load " + std::string(kStages[static_cast<int>(event)]) + " in webview '" + std::string(label) +
               "': '" + std::string(uri) + "'");
  });
  add_create_command(registry, services);
  add_view_commands(registry, services);
  add_navigation_commands(registry, services);
  add_evaluate_commands(registry, services);
  add_content_command(registry, services);
}

}  // namespace gw::webview
