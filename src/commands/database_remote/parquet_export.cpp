// A remote table written to a local Parquet file. The server's rows stream
// through COPY ... TO STDOUT (text format) into a staging table of text in an
// in-memory DuckDB, which then writes the file in one COPY, casting every
// column to the type its PostgreSQL column has (parquet_columns.h). DuckDB
// writes Parquet (a columnar format of row groups, statistics and encodings)
// far better than code of our own would, and it is already linked for the
// table engine.
#include "commands/database_remote/copy_text_row.h"
#include "commands/database_remote/error_text.h"
#include "commands/database_remote/parquet_columns.h"
#include "commands/database_remote/table_export.h"
#include "commands/table/common/output_file.h"
#include "commands/table/engine/duck.h"
#include "commands/table/engine_process/texts.h"

#include <duckdb.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace gw::remote {

namespace {

namespace fs = std::filesystem;
using table::engine::sql_identifier;
using table::engine::sql_literal;

// A folder of our own for DuckDB's spill files while a large table is staged,
// removed with everything in it when the export ends.
class SpillFolder {
 public:
  // mkdtemp fills in the six X of `pattern` in place, so after the call the string is the path of
  // the new folder, which only this user can enter.
  static Result<SpillFolder> make() {
    std::string pattern = (fs::temp_directory_path() / "gridwren-export-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      return Result<SpillFolder>::failure("could not create a temporary folder for the export");
    return SpillFolder(pattern);
  }
  // The source is left with an empty path, which the destructor skips; otherwise moving the object
  // into the Result would delete the folder at once.
  SpillFolder(SpillFolder&& o) noexcept : path_(std::exchange(o.path_, {})) {}
  SpillFolder& operator=(SpillFolder&&) = delete;
  ~SpillFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  explicit SpillFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// Loads rows into a DuckDB table. The first error stays in `error_` and turns away later rows.
// Copying is deleted because the destructor destroys the raw handle, which two objects would
// otherwise both do.
class Appender {
 public:
  Appender(duckdb_connection con, const char* table) {
    if (duckdb_appender_create(con, nullptr, table, &handle_) != DuckDBSuccess) error_ = error_text();
  }
  ~Appender() { duckdb_appender_destroy(&handle_); }
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;

  // False once anything failed; error() says what.
  bool append_row(const std::vector<std::optional<std::string>>& fields) {
    if (error_) return false;
    for (const auto& f : fields) {
      // Only nullopt becomes NULL; an empty string is appended as an empty string.
      const duckdb_state s =
          f ? duckdb_append_varchar_length(handle_, f->data(), f->size()) : duckdb_append_null(handle_);
      if (s != DuckDBSuccess) return fail();
    }
    return duckdb_appender_end_row(handle_) == DuckDBSuccess || fail();
  }
  // Closing flushes the rows DuckDB still buffers, so a failure may first show up here, after
  // every append_row succeeded.
  bool close() { return error_ ? false : duckdb_appender_close(handle_) == DuckDBSuccess || fail(); }
  const std::optional<std::string>& error() const { return error_; }

 private:
  bool fail() {
    error_ = error_text();
    return false;
  }
  std::string error_text() const {
    const char* e = handle_ != nullptr ? duckdb_appender_error(handle_) : nullptr;
    return e != nullptr ? e : "the staging table refused a row";
  }
  duckdb_appender handle_ = nullptr;
  std::optional<std::string> error_;
};

// Interrupts DuckDB's work on `con` as soon as the user stops the export.
class StopWatcher {
 public:
  // `stopper` is held by reference and must outlive the watcher. The flag is polled about every 50
  // ms, which is also roughly how long the destructor may wait in join.
  StopWatcher(const RunningQuery& stopper, duckdb_connection con)
      : thread_([this, &stopper, con] {
          while (!done_.load()) {
            if (stopper.cancelled_by_user()) {
              duckdb_interrupt(con);
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }) {}
  ~StopWatcher() {
    done_.store(true);
    thread_.join();
  }

 private:
  // Declared before `thread_`: members are built in this order, and the new thread reads the flag
  // at once.
  std::atomic<bool> done_{false};
  std::thread thread_;
};

Outcome server_failure(const PgError& e) {
  return Outcome::failure(e.connection_lost ? connection_lost_text(e.message) : sql_error_text(e.message));
}

}  // namespace

// The output file, spill folder and engine come first, so a failure there ends the export before
// any statement reaches the server. The rows are then staged, the transaction is ended, and only
// after that is the file written.
Outcome export_table_parquet(PGconn* conn, const TableInfo& table, const ExportRequest& rq, RunningQueries& running,
                             const ExportProgress& progress, bool& session_usable) {
  // Only `rollback` below sets this to true, so a return that did not pass through it reports the
  // session as not reusable.
  session_usable = false;
  auto output = table::OutputFile::reserve(rq.output_path);
  if (!output) return Outcome::failure("Failed to create output file: " + output.error());
  const auto write_failed = [&](const std::string& why) {
    return Outcome::failure("Failed to write " + rq.output_path + ": " + why);
  };
  // Declared before `engine`, so it is destroyed after it and the folder is still there while the
  // engine closes.
  auto spill = SpillFolder::make();
  if (!spill) return write_failed(spill.error());
  auto engine = table::engine::open_session();
  if (!engine) return write_failed(engine.error());
  table::engine::Connection& duck = *engine.value();
  if (auto set = duck.exec("SET temp_directory = " + sql_literal(spill.value().path())); !set)
    return write_failed(set.error());

  // A read-only transaction with no time limit; values in the forms the
  // staging casts read (hex bytea, floats that read back exactly).
  if (!run(conn, "BEGIN TRANSACTION READ ONLY") || !run(conn, "SET LOCAL statement_timeout = 0") ||
      !run(conn, "SET LOCAL bytea_output = 'hex'") || !run(conn, "SET LOCAL extra_float_digits = 1"))
    return server_failure(last_error(conn, nullptr));
  // The transaction only reads, so rolling back loses nothing, and it also ends the SET LOCAL
  // values above before the session is used again.
  const auto rollback = [&] {
    if (PQstatus(conn) == CONNECTION_OK && run(conn, "ROLLBACK")) session_usable = true;
  };
  const std::string source = "SELECT * FROM " + qualified_name(conn, table);
  // Fetches no rows, only the name, type oid and type modifier of each column, which the text COPY
  // below does not carry.
  auto shape = run(conn, source + " LIMIT 0");
  if (!shape) {
    // Read before the rollback, because another command on the connection replaces libpq's error
    // message.
    auto e = last_error(conn, nullptr);
    rollback();
    return server_failure(e);
  }
  std::vector<ParquetColumn> columns;
  std::string staging_columns;
  for (int i = 0; i < PQnfields(shape.value().get()); ++i) {
    const PGresult* r = shape.value().get();
    columns.emplace_back(PQfname(r, i), PQftype(r, i), PQfmod(r, i));
    // Staging columns are named by position (c0, c1, …), so the server's names matter only in the
    // final SELECT, where select_item puts them back.
    staging_columns += (i == 0 ? "" : ", ") + sql_identifier("c" + std::to_string(i)) + " VARCHAR";
  }
  if (columns.empty()) {
    rollback();
    return write_failed("a table without columns cannot be written as Parquet");
  }
  if (auto made = duck.exec("CREATE TABLE staged (" + staging_columns + ")"); !made) {
    rollback();
    return write_failed(made.error());
  }

  // Registered before the COPY starts, so that a stop can reach it from its first moment.
  RunningQuery stopper(&running, rq.export_id, conn);
  PgResult started(PQexec(conn, ("COPY (" + source + ") TO STDOUT (FORMAT text)").c_str()));
  if (!started || PQresultStatus(started.get()) != PGRES_COPY_OUT) {
    auto e = last_error(conn, started.get());
    rollback();
    return server_failure(e);
  }
  // Held in an optional so that it can be destroyed before the staged table is read, while error
  // paths still destroy it ahead of `engine`.
  std::optional<Appender> appender(std::in_place, duck.handle(), "staged");
  std::vector<std::optional<std::string>> fields;
  std::uint64_t rows = 0;
  std::uint64_t bytes = 0;
  std::optional<std::string> stage_error;
  auto last_report = std::chrono::steady_clock::now();
  while (true) {
    char* chunk = nullptr;
    const int n = PQgetCopyData(conn, &chunk, 0);
    if (n < 0) break;  // -1: done (or cancelled), -2: failed; the result below says which
    // After a staging error the loop goes on reading and dropping rows: libpq must take in the
    // rest of the COPY before the connection accepts ROLLBACK. The cancel below shortens that
    // wait.
    if (!stage_error) {
      decode_copy_text_row(std::string_view(chunk, static_cast<std::size_t>(n)), fields);
      // Checked before the loop below, which indexes `columns` by field position.
      if (fields.size() != columns.size()) {
        stage_error = "the server sent a row of " + std::to_string(fields.size()) + " values for " +
                      std::to_string(columns.size()) + " columns";
      } else {
        // Each value is measured as it is staged, because an undeclared numeric gets its type from
        // all its values: 12.5 and 3.125 have at most 2 integer and 3 fraction digits, which gives
        // DECIMAL(5,3).
        for (std::size_t i = 0; i < fields.size(); ++i) columns[i].see(fields[i]);
        if (!appender->append_row(fields)) stage_error = appender->error();
      }
      if (stage_error) stopper.cancel(false);
    }
    PQfreemem(chunk);
    ++rows;
    bytes += static_cast<std::uint64_t>(n);
    if (progress && std::chrono::steady_clock::now() - last_report >= std::chrono::milliseconds(250)) {
      last_report = std::chrono::steady_clock::now();
      progress(rows, bytes);
    }
  }
  std::optional<PgError> error;
  // Results must be read until null before the next command can run. The first error is kept, as
  // later ones may only follow from it.
  while (PgResult r{PQgetResult(conn)}) {
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && !error) error = last_error(conn, r.get());
  }
  if (PQstatus(conn) != CONNECTION_OK && !error) error = last_error(conn, nullptr);
  rollback();

  // The order matters: a stop or a staging error also makes the server report a cancelled COPY,
  // which would hide the real cause if `error` were tested first.
  if (stopper.cancelled_by_user()) return Outcome::failure(table::cancelled_text());
  if (stage_error) return write_failed(*stage_error);
  if (error) return server_failure(*error);
  // Must succeed before the SELECT below, or buffered rows would be absent from the file.
  if (!appender->close()) return write_failed(*appender->error());
  appender.reset();

  // Every column cast to its type while the file is written; Stop interrupts it.
  std::string items;
  // Built only now, since select_item needs the measurements of the whole column.
  for (std::size_t i = 0; i < columns.size(); ++i)
    items += (i == 0 ? "" : ", ") + columns[i].select_item(sql_identifier("c" + std::to_string(i)));
  {
    StopWatcher watcher(stopper, duck.handle());
    auto written = duck.exec("COPY (SELECT " + items + " FROM staged) TO " + sql_literal(output.value().temp_path()) +
                             " (FORMAT parquet, USE_TMP_FILE false)");
    // Tested before `written`, because an interrupted COPY fails too and would read as a write
    // error. A stop that arrives just as the COPY ends also counts, and nothing is committed.
    if (stopper.cancelled_by_user()) return Outcome::failure(table::cancelled_text());
    if (!written) return write_failed(written.error());
  }
  auto committed = output.value().commit();
  if (!committed) return Outcome::failure("Failed to create output file: " + committed.error());
  std::error_code size_error;
  const auto size = fs::file_size(output.value().final_path(), size_error);
  // The file is already in place, so a failed size lookup reports 0 bytes instead of failing the
  // export.
  const std::uint64_t file_bytes = size_error ? 0 : static_cast<std::uint64_t>(size);
  // Here the byte count is the size of the file; the reports during the COPY counted the server's
  // text.
  if (progress) progress(rows, file_bytes);
  return Outcome::success({{"outputPath", output.value().final_path()}, {"rows", rows}, {"bytes", file_bytes}});
}

}  // namespace gw::remote
