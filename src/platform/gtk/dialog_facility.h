#pragma once
// Native dialogs for the front end: open and save pickers, and ask / confirm /
// message boxes. Each answers when the user closes it; no thread waits.
#include "app/command_registry.h"

#include <functional>
#include <string>

namespace gw::platform::gtk {

class MainWindow;

// Told about every path the user picked, so that the file-system scope can admit exactly those.
using PickedPathSink = std::function<void(const std::string& path, bool is_directory)>;

void register_dialog_facility(CommandRegistry& registry, std::function<MainWindow*()> main_window, PickedPathSink picked);

}  // namespace gw::platform::gtk
