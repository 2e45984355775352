#pragma once
// The engine an SQL query over a table runs in. `data` is a view over the
// table file (or its columnar copy), which stays the only file the engine may
// open, or over CSV text loaded into memory; then file access, extension loading and
// configuration changes are switched off and locked before any query text
// runs, because queries may be written by a model from pages the agent read. Only one SELECT statement is
// accepted; its answer streams out through the C API, so the engine itself
// never writes a file.
#include "commands/table/analytics/data_source.h"
#include "commands/table/engine/duck.h"
#include "commands/table/engine/text_stream.h"
#include "core/outcome.h"

#include <string>
#include <vector>

namespace gw::table::analytics {

class SqlSandbox {
 public:
  static Result<SqlSandbox> open();

  // `data` from CSV text: parsed into a table (behind a view, as every other
  // `data` is), so the query reads no file. Failure: the engine's (or the
  // operating system's) text.
  Result<bool> load_csv_text(const std::string& csv_text, const std::string& scratch_file);
  // `data` over a table file (analytics/data_source.h); the files it reads
  // stay readable after lock_down. Failure: the text users read.
  Result<DataSource> read_file(const std::string& path, bool use_copy = true);
  // Switches off file access, extensions and configuration changes. A query
  // whose state outgrows the engine's memory spills into `spill_dir` (a folder
  // of this query's alone, removed with it), bounded to half the free space there.
  Result<bool> lock_down(const std::string& spill_dir);

  // Starts one SELECT; its answer streams out as text. Failure: the engine's text.
  Result<engine::TextStream> stream_select(const std::string& sql);

  engine::Connection& connection() { return *session_.con; }

 private:
  explicit SqlSandbox(engine::Session s) : session_(std::move(s)) {}
  engine::Session session_;
  std::vector<std::string> readable_paths_;
};

}  // namespace gw::table::analytics
