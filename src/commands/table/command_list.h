#pragma once
// The table commands and how each runs: the one list both the host (which
// forwards each to the engine process) and the engine process (which runs
// their bodies) register from, so the two can never name different sets.
#include "core/command.h"

#include <array>
#include <string_view>

namespace gw::table {

struct TableCommandEntry {
  std::string_view name;
  Execution execution;
};

inline constexpr std::array<TableCommandEntry, 11> kTableCommands{{
    {"get_file_metadata", Execution::Blocking},
    // A page is a short read: it runs on the command's own worker task.
    {"get_table_data", Execution::Worker},
    {"execute_sql", Execution::Blocking},
    {"split_table", Execution::Blocking},
    {"join_files", Execution::Blocking},
    {"save_table", Execution::Blocking},
    {"convert_json_to_jsonl", Execution::Blocking},
    // The table screen's tools read a whole table (or view) as a query does.
    {"find_in_table", Execution::Blocking},
    {"profile_column", Execution::Blocking},
    {"profile_table", Execution::Blocking},
    {"export_view", Execution::Blocking},
}};

}  // namespace gw::table
