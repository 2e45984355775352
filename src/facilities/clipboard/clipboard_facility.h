#pragma once
// clipboard.write_text, over the toolkit-free Clipboard.
#include "core/command_registry.h"
#include "platform/clipboard.h"

namespace gw::facilities {

// `clipboard` must outlive the registry.
void register_clipboard_facility(CommandRegistry& registry, platform::Clipboard& clipboard);

}  // namespace gw::facilities
