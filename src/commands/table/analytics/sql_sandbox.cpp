#include "commands/table/analytics/sql_sandbox.h"

#include "commands/table/analytics/dialect_macros.h"
#include "commands/table/common/temp_dir.h"
#include "commands/table/engine/readers.h"
#include "commands/table/io/csv_schema.h"
#include "commands/table/io/line_scan.h"
#include "commands/table/io/row_index.h"

#include <filesystem>

namespace gw::table::analytics {

namespace {

struct Extracted {
  duckdb_extracted_statements handle = nullptr;
  ~Extracted() {
    if (handle != nullptr) duckdb_destroy_extracted(&handle);
  }
};

struct Prepared {
  duckdb_prepared_statement handle = nullptr;
  ~Prepared() {
    if (handle != nullptr) duckdb_destroy_prepare(&handle);
  }
};

// Parses `sql` as exactly one statement of the given type.
Result<bool> check_single_statement(engine::Connection& con, const std::string& sql, duckdb_statement_type type,
                                    const char* refusal) {
  Extracted extracted;
  const idx_t count = duckdb_extract_statements(con.handle(), sql.c_str(), &extracted.handle);
  if (count == 0) {
    const char* e = duckdb_extract_statements_error(extracted.handle);
    return Result<bool>::failure(e != nullptr ? e : "Parser Error: syntax error: the query has no statement");
  }
  if (count > 1) return Result<bool>::failure("Only one SELECT statement can run at a time");
  Prepared prepared;
  if (duckdb_prepare_extracted_statement(con.handle(), extracted.handle, 0, &prepared.handle) != DuckDBSuccess) {
    const char* e = duckdb_prepare_error(prepared.handle);
    return Result<bool>::failure(e != nullptr ? e : "the query could not be prepared");
  }
  if (duckdb_prepared_statement_type(prepared.handle) != type) return Result<bool>::failure(refusal);
  return true;
}

}  // namespace

Result<SqlSandbox> SqlSandbox::open() {
  auto session = engine::open_session();
  if (!session) return Result<SqlSandbox>::failure(session.error());
  return SqlSandbox(std::move(session).value());
}

Result<bool> SqlSandbox::load_csv_text(const std::string& csv_text, const std::string& scratch_file) {
  auto schema = io::infer_csv_schema_from_text(csv_text, engine::kSqlInferenceRows);
  if (!schema) return Result<bool>::failure(schema.error());
  if (auto ok = write_file(scratch_file, csv_text); !ok) return ok;
  const io::CsvReadOptions options{.sequential = io::has_quoted_line_breaks(csv_text)};
  return session_->exec("CREATE TABLE data AS SELECT * FROM " + io::csv_reader(scratch_file, *schema, options));
}

Result<bool> SqlSandbox::load_csv_file(const std::string& path, const std::string& copy_path) {
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(path, ec).string();
  auto schema = io::infer_csv_schema(absolute, engine::kSqlInferenceRows);
  if (!schema) return Result<bool>::failure(schema.error());
  // The whole file is read (and checked) before the query runs, as for CSV
  // text: a query that skips a malformed column must fail all the same.
  auto sequential = io::csv_has_quoted_line_breaks(absolute);
  if (!sequential) return Result<bool>::failure(sequential.error());
  return load_with_reader(io::csv_reader(absolute, *schema, {.sequential = *sequential}), copy_path);
}

Result<bool> SqlSandbox::load_with_reader(const std::string& reader, const std::string& copy_path) {
  if (copy_path.empty()) return session_->exec("CREATE TABLE data AS SELECT * FROM " + reader);
  if (auto ok = session_->exec("ATTACH " + engine::sql_literal(copy_path) + " AS gw_store"); !ok) return ok;
  auto ok = session_->exec("CREATE TABLE gw_store.data AS SELECT * FROM " + reader);
  auto detached = session_->exec("DETACH gw_store");
  if (!ok) return ok;
  return detached;
}

Result<bool> SqlSandbox::load_copy(const std::string& copy_file) {
  if (auto ok = session_->exec("ATTACH " + engine::linked_file_literal(copy_file) + " AS gw_copy (READ_ONLY)"); !ok)
    return ok;
  auto ok = session_->exec("CREATE VIEW data AS SELECT * FROM gw_copy.data");
  if (!ok) (void)session_->exec("DETACH gw_copy");
  return ok;
}

Result<bool> SqlSandbox::view_over_parquet(const std::string& absolute_path) {
  const std::string file = engine::linked_file_path(absolute_path);
  if (auto ok = session_->exec("CREATE VIEW data AS SELECT * FROM read_parquet(" + engine::sql_literal(file) + ")");
      !ok)
    return ok;
  readable_paths_.push_back(file);
  return true;
}

Result<bool> SqlSandbox::lock_down() {
  if (auto ok = install_dialect_macros(*session_.con); !ok) return ok;
  std::string paths = "[";
  for (std::size_t i = 0; i < readable_paths_.size(); ++i)
    paths += (i ? ", " : "") + engine::sql_literal(readable_paths_[i]);
  paths += "]";
  // The engine admits exactly these paths (compared as text: no glob, no
  // "..", no other spelling) once external access is off, and only a path
  // set before that; the locked configuration keeps the list as it is.
  if (!readable_paths_.empty()) {
    if (auto ok = session_->exec("SET allowed_paths = " + paths); !ok) return ok;
  }
  // Apart from a Parquet view's one file, the query needs no file at all. The
  // engine lets SQL read its spill folder even without external access, so the
  // query runs without one (it works in memory, under the engine's memory
  // limit; an aggregate over a view streams the file through that limit).
  for (const char* setting : {"SET temp_directory = ''", "SET enable_external_access = false",
                              "SET allow_community_extensions = false", "SET autoinstall_known_extensions = false",
                              "SET autoload_known_extensions = false", "SET lock_configuration = true"}) {
    if (auto ok = session_->exec(setting); !ok) return ok;
  }
  return true;
}

Result<engine::TextStream> SqlSandbox::stream_select(const std::string& sql) {
  // Only reading is possible through a SELECT; COPY, ATTACH, INSTALL and the
  // like never reach the engine, even though the engine refuses them as well.
  if (auto ok = check_single_statement(*session_.con, sql, DUCKDB_STATEMENT_TYPE_SELECT,
                                       "Only SELECT statements can run over the table");
      !ok)
    return Result<engine::TextStream>::failure(ok.error());
  // The stream wraps the text in a SELECT of its own; text that closes that
  // wrapper early makes several statements, which the engine refuses to prepare.
  return engine::TextStream::open(*session_.con, sql);
}

}  // namespace gw::table::analytics
