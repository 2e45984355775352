#pragma once
// The table engine's host commands: get_file_metadata, get_table_data,
// execute_sql, split_table, join_files, save_table and convert_json_to_jsonl.
#include "app/command_registry.h"

namespace gw::table {

void register_table_commands(CommandRegistry& registry);

}  // namespace gw::table
