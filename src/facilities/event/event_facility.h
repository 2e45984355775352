#pragma once
// Lets the front end send an event through the host to every listener (or one
// window's listeners), the same way host events arrive.
#include "core/command_registry.h"
#include "core/events.h"

namespace gw::facilities {

void register_event_facility(CommandRegistry& registry, EventEmitter& events);

// Event names are plain identifiers: letters, digits and - / : _
bool is_valid_event_name(std::string_view name);

}  // namespace gw::facilities
