#pragma once
// The text encoding commands: check_file_encoding and convert_file_to_utf8.
#include "core/command_registry.h"

namespace gw::table {

void register_encoding_commands(CommandRegistry& registry);

}  // namespace gw::table
