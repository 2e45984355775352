#pragma once
// Pieces the browser-view command files share.
#include "commands/webview/webview_services.h"
#include "core/command.h"
#include "core/command_registry.h"

#include <memory>
#include <string>
#include <string_view>

namespace gw::webview {

using Services = std::shared_ptr<WebviewServices>;

struct LabelArgs {
  std::string label;
  static LabelArgs decode(const ArgReader& r) { return {r.required<std::string>("label")}; }
};

inline std::string not_found_text(std::string_view label) { return "Webview '" + std::string(label) + "' not found"; }

// A command that touches the views: it starts on the UI thread and answers
// when its page work is done; the headless entry refuses it.
template <class Args, class Body>
Command view_command(std::string name, Body body) {
  Command c = async_command<Args>(std::move(name), std::move(body));
  c.needs_window = true;
  return c;
}

// Registration of each group of commands.
void add_view_commands(CommandRegistry& registry, const Services& services);
void add_evaluate_commands(CommandRegistry& registry, const Services& services);
void add_navigation_commands(CommandRegistry& registry, const Services& services);
void add_content_command(CommandRegistry& registry, const Services& services);
void add_create_command(CommandRegistry& registry, const Services& services);

}  // namespace gw::webview
