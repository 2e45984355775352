#include "commands/table/analytics/sql_sandbox.h"

#include "commands/table/analytics/dialect_macros.h"
#include "commands/table/common/temp_dir.h"
#include "commands/table/engine/readers.h"
#include "commands/table/io/csv_schema.h"
#include "commands/table/io/line_scan.h"
#include "commands/table/io/row_index.h"

#include <sys/statvfs.h>

#include <algorithm>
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

// Half the space free where the spill folder goes (at least 64 MB), so that a
// runaway query fails with the engine's text before the disk is full.
std::uint64_t spill_bound_mb(const std::string& spill_dir) {
  struct statvfs fs {};
  const std::string parent = std::filesystem::path(spill_dir).parent_path().string();
  if (::statvfs(parent.c_str(), &fs) != 0) return 64;
  const std::uint64_t free_mb = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize >> 20;
  return std::max<std::uint64_t>(64, free_mb / 2);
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
  if (auto ok = session_->exec("CREATE TABLE gw_text_rows AS SELECT * FROM " +
                               io::csv_reader(scratch_file, *schema, options));
      !ok)
    return ok;
  // A view, as over a file: a query sees the same columns (and no rowid) whatever `data` comes from.
  return session_->exec("CREATE VIEW data AS SELECT * FROM gw_text_rows");
}

Result<DataSource> SqlSandbox::read_file(const std::string& path, bool use_copy) {
  auto source = create_data_view(*session_.con, path, use_copy);
  if (source)
    readable_paths_.insert(readable_paths_.end(), source->readable_paths.begin(), source->readable_paths.end());
  return source;
}

Result<bool> SqlSandbox::lock_down(const std::string& spill_dir) {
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
  // Apart from the file behind `data`, the query needs no file at all. The
  // engine lets SQL read its spill folder even without external access, so
  // the query spills into a folder of its own that holds nothing but what this
  // query itself wrote there, never the engine's shared one.
  if (auto ok = session_->exec("SET temp_directory = " + engine::sql_literal(spill_dir)); !ok) return ok;
  if (auto ok = session_->exec("SET max_temp_directory_size = '" + std::to_string(spill_bound_mb(spill_dir)) + "MB'");
      !ok)
    return ok;
  for (const char* setting : {"SET enable_external_access = false", "SET allow_community_extensions = false",
                              "SET autoinstall_known_extensions = false", "SET autoload_known_extensions = false",
                              "SET lock_configuration = true"}) {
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
