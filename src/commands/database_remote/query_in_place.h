#pragma once
// A question over a remote table, answered by the server: the user's SQL runs
// with `data` bound to the table (a WITH prefix), in a read-only transaction
// that is always rolled back, under the SQL time limit, as one statement of
// the extended protocol (which refuses a text holding several). Rows stream
// back one at a time: the first maxRows become the inline CSV text and the
// whole answer goes to a result file when it is longer.
#include "commands/database_remote/catalog.h"
#include "commands/database_remote/running_queries.h"
#include "core/outcome.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace gw::remote {

struct QueryRequest {
  std::string sql;
  std::uint64_t max_rows = 100;
  std::string query_id;  // the id remote_cancel_query stops it by ("" : cannot be stopped by id)
};

struct QueryContext {
  RunningQueries* running = nullptr;
  std::chrono::milliseconds time_limit{60000};
  std::filesystem::path results_dir;  // where a long answer is written in full
};

// {csvData, outputPath, executionTime}, as execute_sql answers. On failure the
// session may be in any state: `session_usable` says whether it can be reused.
Outcome query_in_place(PGconn* conn, const TableInfo& table, const QueryRequest& request, const QueryContext& context,
                       bool& session_usable);

// The user's text with `data` bound to `qualified_table`: "WITH data AS
// (SELECT * FROM t) <sql>", or joined to the user's own WITH list.
std::string bind_data(const std::string& sql, const std::string& qualified_table);

}  // namespace gw::remote
