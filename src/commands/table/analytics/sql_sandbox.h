#pragma once
// The engine an SQL query over a table runs in. The table is loaded as
// `data` (or, for Parquet, `data` is a view over the one file, which stays the
// only file the engine may open); then file access, extension loading and
// configuration changes are switched off and locked before any query text
// runs, because queries may be written by a model from pages the agent read. Only one SELECT statement is
// accepted; its answer streams out through the C API, so the engine itself
// never writes a file.
#include "commands/table/engine/duck.h"
#include "commands/table/engine/text_stream.h"
#include "core/outcome.h"

#include <string>
#include <vector>

namespace gw::table::analytics {

class SqlSandbox {
 public:
  static Result<SqlSandbox> open();

  // `data` as a table parsed from CSV text or read whole from a file, so a
  // query reads no file itself.
  // Failures carry the engine's (or operating system's) text.
  Result<bool> load_csv_text(const std::string& csv_text, const std::string& scratch_file);
  // With a `copy_path`, the table is written there as a database file
  // (a columnar copy) instead of into memory, and `data` is not made.
  Result<bool> load_csv_file(const std::string& path, const std::string& copy_path = "");
  // `data` as a table read by `reader` (SQL for a FROM clause naming one
  // Parquet or JSON input through the engine's own readers); `copy_path` as above.
  Result<bool> load_with_reader(const std::string& reader, const std::string& copy_path = "");
  // `data` as a view over the table of a columnar copy (attached read-only
  // through a link in the engine's private folder). Failure: the engine's text.
  Result<bool> load_copy(const std::string& copy_file);
  // `data` as a view over a Parquet file, read in place by each query: the
  // file is typed, so loading it first would only cost time and memory (and
  // a file larger than memory could not be queried at all). lock_down leaves
  // this one file, named through a link in the engine's private folder,
  // readable. Failure: the engine's text (the file's footer is read here).
  Result<bool> view_over_parquet(const std::string& absolute_path);
  Result<bool> lock_down();

  // Starts one SELECT; its answer streams out as text. Failure: the engine's text.
  Result<engine::TextStream> stream_select(const std::string& sql);

  engine::Connection& connection() { return *session_.con; }

 private:
  explicit SqlSandbox(engine::Session s) : session_(std::move(s)) {}
  engine::Session session_;
  std::vector<std::string> readable_paths_;
};

}  // namespace gw::table::analytics
