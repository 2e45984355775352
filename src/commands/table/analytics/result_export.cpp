/*
 * Copies one table from the query's engine into a table named result in a separate session, then
 * writes CSV from that copy. The schema is rebuilt first, the rows follow chunk by chunk, and the
 * appender is closed before the object is handed out. Both writers therefore read a finished table
 * and can run in either order.
 */
#include "commands/table/analytics/result_export.h"

#include "commands/table/engine/readers.h"

namespace gw::table::analytics {

namespace {

struct Appender {
  duckdb_appender handle = nullptr;
  ~Appender() {
    if (handle != nullptr) duckdb_appender_destroy(&handle);
  }
  std::string error() const {
    const char* e = duckdb_appender_error(handle);
    return e != nullptr ? e : "could not append the result rows";
  }
};

}  // namespace

Result<ResultExport> ResultExport::copy_table(engine::Connection& sandbox, const std::string& table) {
  using R = Result<ResultExport>;
  auto described = sandbox.query("DESCRIBE " + engine::sql_identifier(table));
  if (!described) return R::failure(described.error());
  std::string columns;
  const auto n = described.value().row_count();
  // DESCRIBE gives one row per column, name first and type second: a BIGINT id and a VARCHAR city
  // become two definitions joined by a comma.
  for (std::uint64_t i = 0; i < n; ++i) {
    if (i > 0) columns += ", ";
    columns += engine::sql_identifier(described.value().scalar_text(0, i)) + " " + described.value().scalar_text(1, i);
  }
  auto session = engine::open_session();
  if (!session) return R::failure(session.error());
  ResultExport out(std::move(session).value());
  if (auto ok = out.session_->exec("CREATE TABLE result (" + columns + ")"); !ok) return R::failure(ok.error());

  // Declared after out, so an early return destroys the appender before the session it writes to.
  Appender appender;
  if (duckdb_appender_create(out.session_->handle(), nullptr, "result", &appender.handle) != DuckDBSuccess)
    return R::failure(appender.error());
  auto rows = sandbox.query("SELECT * FROM " + engine::sql_identifier(table));
  if (!rows) return R::failure(rows.error());
  while (duckdb_data_chunk chunk = duckdb_fetch_chunk(*rows.value().get())) {
    out.rows_ += duckdb_data_chunk_get_size(chunk);
    const bool ok = duckdb_append_data_chunk(appender.handle, chunk) == DuckDBSuccess;
    // Freed before the result is checked, so a failed append does not leak the chunk.
    duckdb_destroy_data_chunk(&chunk);
    if (!ok) return R::failure(appender.error());
  }
  // Closing flushes rows still buffered, so an append error may surface only here.
  if (duckdb_appender_close(appender.handle) != DuckDBSuccess) return R::failure(appender.error());
  return out;
}

Result<bool> ResultExport::write_csv(const std::string& path) {
  return session_->exec("COPY (SELECT * FROM result ORDER BY rowid) TO " + engine::sql_literal(path) + " " +
                        engine::csv_writer_options());
}

Result<bool> ResultExport::write_csv_head(const std::string& path, std::uint64_t limit) {
  // A limit above the row count writes the same rows as write_csv.
  return session_->exec("COPY (SELECT * FROM result ORDER BY rowid LIMIT " + std::to_string(limit) + ") TO " +
                        engine::sql_literal(path) + " " + engine::csv_writer_options());
}

}  // namespace gw::table::analytics
