#pragma once
// dialog.*: open and save pickers and ask / confirm / message boxes for the
// front end, over the toolkit-free Dialogs. Each answers when the user closes
// the dialog; no thread waits.
#include "app/command_registry.h"
#include "platform/dialogs.h"

#include <functional>
#include <string>

namespace gw::facilities {

// Told about every path the user picked, so that the file-system scope can admit exactly those.
using PickedPathSink = std::function<void(const std::string& path, bool is_directory)>;

// `dialogs` must outlive the registry.
void register_dialog_facility(CommandRegistry& registry, platform::Dialogs& dialogs, PickedPathSink picked);

}  // namespace gw::facilities
