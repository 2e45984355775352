#pragma once
// The engine an SQL query over a table runs in. The table is loaded as
// `data`; then file access, extension loading and configuration changes are
// switched off and locked before any query text runs, because queries may be
// written by a model from pages the agent read. Only one SELECT statement is
// accepted; its answer is kept in a temporary table for export.
#include "app/outcome.h"
#include "commands/table/engine/duck.h"

#include <string>
#include <vector>

namespace gw::table::analytics {

inline constexpr const char* kResultTable = "gw_query_result";

class SqlSandbox {
 public:
  static Result<SqlSandbox> open();

  // `data` as a table parsed from CSV text (kept in memory), or as a view over
  // a CSV file that stays the only file the engine may read.
  // Failures carry the engine's (or operating system's) text.
  Result<bool> load_csv_text(const std::string& csv_text, const std::string& scratch_file);
  Result<bool> load_csv_file(const std::string& path);
  Result<bool> lock_down();

  // Runs one SELECT into kResultTable. Failure: the engine's text.
  Result<bool> run_select(const std::string& sql);

  engine::Connection& connection() { return *session_.con; }

 private:
  explicit SqlSandbox(engine::Session s) : session_(std::move(s)) {}
  engine::Session session_;
  std::vector<std::string> readable_paths_;
};

}  // namespace gw::table::analytics
