#pragma once
// A thin owner of the DuckDB C handles the table engine uses: an in-memory
// database, one connection on it, and materialised query results. Every
// command opens its own database and drops it when done, so nothing of a
// table outlives the call.
#include "core/outcome.h"

#include <duckdb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw::table::engine {

// A query answer, owned; empty when the query failed.
class QueryResult {
 public:
  QueryResult() = default;
  explicit QueryResult(duckdb_result r) : result_(r), valid_(true) {}
  ~QueryResult() { reset(); }
  QueryResult(QueryResult&& o) noexcept : result_(o.result_), valid_(std::exchange(o.valid_, false)) {}
  QueryResult& operator=(QueryResult&& o) noexcept {
    if (this != &o) {
      reset();
      result_ = o.result_;
      valid_ = std::exchange(o.valid_, false);
    }
    return *this;
  }
  QueryResult(const QueryResult&) = delete;
  QueryResult& operator=(const QueryResult&) = delete;

  duckdb_result* get() { return &result_; }
  std::size_t column_count() { return duckdb_column_count(&result_); }
  std::string column_name(std::size_t i) { return duckdb_column_name(&result_, i); }
  std::vector<std::string> column_names();
  // Reads every remaining chunk; the row count of a streaming result is only known this way.
  std::uint64_t count_rows_by_fetching();

  // The first column of the first row as an integer / text (for small probes).
  std::int64_t scalar_int(std::size_t col = 0, std::size_t row = 0);
  std::string scalar_text(std::size_t col = 0, std::size_t row = 0);
  std::uint64_t row_count() { return duckdb_row_count(&result_); }

 private:
  void reset() {
    if (valid_) duckdb_destroy_result(&result_);
    valid_ = false;
  }
  duckdb_result result_{};
  bool valid_ = false;
};

// The connection's error text for a failed query: the engine's own display form.
using QueryOutcome = Result<QueryResult>;

class Database;

class Connection {
 public:
  // A connection made on a job's thread belongs to that job: cancelling the
  // job interrupts whatever query runs on it.
  explicit Connection(duckdb_connection c);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs SQL (possibly several statements; the last one's answer is returned).
  QueryOutcome query(const std::string& sql);
  // Runs SQL and keeps only success or the engine's error text.
  Result<bool> exec(const std::string& sql);
  duckdb_connection handle() { return con_; }

 private:
  duckdb_connection con_ = nullptr;
};

// Settings every engine of this process starts with: the engine process sets
// them once at start (memory ceiling, private folders) before any engine opens.
struct ProcessDefaults {
  std::string memory_limit;       // e.g. "4GB"; empty: the engine's default
  std::string private_directory;  // temp, secret and home folder; empty: the engine's defaults
  std::uint64_t ceiling_mb = 0;   // the process's memory ceiling users are told of; 0: none set
  int threads = 0;                // threads of each engine; 0: the engine's default (one per core)
};
void set_process_defaults(ProcessDefaults defaults);
const ProcessDefaults& process_defaults();

struct EngineSettings {
  // 0 keeps the process's default (ProcessDefaults::threads).
  int threads = 0;
  // Empty keeps the engine's default.
  std::string memory_limit;
};

class Database {
 public:
  // An in-memory database. Extensions are never installed or loaded on
  // demand: the engine must not reach the network while the app runs.
  static Result<std::unique_ptr<Database>> open_in_memory(const EngineSettings& settings = {});
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  Result<std::unique_ptr<Connection>> connect();

 private:
  explicit Database(duckdb_database db) : db_(db) {}
  duckdb_database db_ = nullptr;
};

// An engine handle for one job: a fresh database and its one connection.
struct Session {
  std::unique_ptr<Database> db;
  std::unique_ptr<Connection> con;
  Connection& operator*() const { return *con; }
  Connection* operator->() const { return con.get(); }
};
Result<Session> open_session(const EngineSettings& settings = {});
// A connection to one process-wide engine, for reads that create nothing
// (metadata probes and pages): opening an engine costs tens of milliseconds,
// more than reading a page. Nothing is kept in it between calls.
Result<Session> open_reader_session();

// SQL text naming an input file for the engine's readers. The readers expand
// glob characters (report[1].csv would read report1.csv), so a path holding
// any is handed over as a link with a plain name in the engine's private folder.
std::string file_literal(const std::string& path);
// The path file_literal names (the file itself, or its link), for settings
// that must name exactly the file a reader opens.
std::string reader_file_path(const std::string& path);
// The same, always through a link in the private folder (when there is one),
// so that the engine's catalog never shows where the file really is.
std::string linked_file_literal(const std::string& path);
std::string linked_file_path(const std::string& path);

// SQL text for a string literal ('it''s') and for an identifier ("a""b").
std::string sql_literal(std::string_view text);
std::string sql_identifier(std::string_view name);

}  // namespace gw::table::engine
