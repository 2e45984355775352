#pragma once
// The table engine's host commands: get_file_metadata, get_table_data,
// execute_sql, split_table, join_files, save_table and convert_json_to_jsonl.
#include "commands/table/confirmed_saves.h"
#include "commands/table/engine_process/engine_client.h"
#include "core/command_registry.h"
#include "core/events.h"

#include <memory>

namespace gw::table {

// `engine` runs the commands' work; every command and every call in flight
// holds it. `confirmed` holds the paths the user chose in a save dialog (see
// confirmed_saves.h); without it no command replaces an existing file.
// With `events` (a front end exists), a call that carries a `progressId`
// reports its long steps as "table-progress" events
// ({"progressId":s,"rows":n,"total":m}, total only when known), and
// `stop_table_command` {"progressId":s} stops that call.
void register_table_commands(CommandRegistry& registry, std::shared_ptr<EngineClient> engine,
                             std::shared_ptr<ConfirmedSaves> confirmed = nullptr, EventEmitter* events = nullptr);

}  // namespace gw::table
