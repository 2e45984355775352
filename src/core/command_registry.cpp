/*
 * Keeps commands in a map by name, so lookups match exactly and names come out sorted.
 */
#include "core/command_registry.h"

#include <stdexcept>

namespace gw {

void CommandRegistry::add(Command command) {
  // Copied first, since the command is moved away below while the error text still needs its name.
  std::string name = command.name;
  if (!commands_.emplace(name, std::move(command)).second) throw std::logic_error("command registered twice: " + name);
}

const Command* CommandRegistry::find(std::string_view name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandRegistry::names() const {
  std::vector<std::string> out;
  out.reserve(commands_.size());
  for (const auto& [name, _] : commands_) out.push_back(name);
  return out;
}

}  // namespace gw
