#pragma once
// One open SQLite connection with the settings every connection of the app
// needs (foreign keys enforced, WAL, a busy timeout), and the two ways the
// front end talks to it: a row-returning select and a row-changing execute.
#include "core/outcome.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct sqlite3;

namespace gw::sql {

struct ExecuteResult {
  std::int64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

class Connection {
 public:
  // Opens (creating when missing) the file and applies the connection settings.
  static Result<std::unique_ptr<Connection>> open(const std::filesystem::path& file);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // One statement with positional parameters "$1", "$2", … bound from `values`
  // (a JSON array). Rows come back as objects keyed by column name.
  Result<json> select(const std::string& query, const json& values);
  Result<ExecuteResult> execute(const std::string& query, const json& values);

  // Runs a whole script (several statements, comments allowed) with no parameters.
  Status exec_script(const std::string& script);

  sqlite3* raw() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

}  // namespace gw::sql
