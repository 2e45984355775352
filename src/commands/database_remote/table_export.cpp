/*
 * Streams a whole table as CSV from COPY into a temporary file, and commits the file only when
 * both the server and the writes have succeeded. Rows are gathered into chunks of about 1 MiB
 * before writing, and a failed chunk write cancels the statement on the server. The remaining
 * results are then drained and the transaction rolled back so that the session can be reused;
 * session_usable stays false where that could not be done.
 */
#include "commands/database_remote/table_export.h"

#include "commands/database_remote/error_text.h"
#include "commands/table/common/output_file.h"
#include "commands/table/engine_process/texts.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace gw::remote {

namespace {

constexpr std::size_t kWriteChunk = 1 << 20;

// write may take fewer bytes than asked, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. On failure part of the bytes may already be in the file.
Status write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::failure(std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
  return ok_status();
}

}  // namespace

Outcome export_table_csv(PGconn* conn, const TableInfo& table, const ExportRequest& rq, RunningQueries& running,
                         const ExportProgress& progress, bool& session_usable) {
  session_usable = false;
  auto output = table::OutputFile::reserve(rq.output_path);
  if (!output) return Outcome::failure("Failed to create output file: " + output.error());
  // There is no O_CREAT, so the temporary file must already exist after reserve.
  const int fd = ::open(output.value().temp_path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return Outcome::failure("Failed to create output file: " + std::string(std::strerror(errno)));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  // A read-only transaction with no time limit: an export may take as long
  // as the table needs, and the user stops it by cancelling.
  if (!run(conn, "BEGIN TRANSACTION READ ONLY") || !run(conn, "SET LOCAL statement_timeout = 0")) {
    // session_usable is still false, so the caller closes the session along with any transaction
    // half set up.
    auto e = last_error(conn, nullptr);
    return Outcome::failure(e.connection_lost ? connection_lost_text(e.message) : sql_error_text(e.message));
  }
  const std::string copy =
      "COPY (SELECT * FROM " + qualified_name(conn, table) + ") TO STDOUT WITH (FORMAT csv, HEADER true)";
  RunningQuery stopper(&running, rq.export_id, conn);
  PgResult started(PQexec(conn, copy.c_str()));
  if (!started || PQresultStatus(started.get()) != PGRES_COPY_OUT) {
    // Read before the ROLLBACK, which would replace the connection's error message.
    auto e = last_error(conn, started.get());
    run(conn, "ROLLBACK");
    session_usable = PQstatus(conn) == CONNECTION_OK;
    return Outcome::failure(e.connection_lost ? connection_lost_text(e.message) : sql_error_text(e.message));
  }

  std::string buffer;
  std::uint64_t rows = 0;
  std::uint64_t bytes = 0;
  auto last_report = std::chrono::steady_clock::now();
  std::optional<std::string> write_error;
  while (true) {
    char* chunk = nullptr;
    const int n = PQgetCopyData(conn, &chunk, 0);
    if (n < 0) break;  // -1: done (or cancelled), -2: failed; the result below says which
    // After a failed write the rows still on their way are read and dropped until the server ends
    // the copy.
    if (!write_error) buffer.append(chunk, static_cast<std::size_t>(n));
    PQfreemem(chunk);
    // COPY sends one row per message and the first is the header, so a count of 1001 means 1000
    // data rows.
    ++rows;
    bytes += static_cast<std::uint64_t>(n);
    if (buffer.size() >= kWriteChunk && !write_error) {
      if (auto ok = write_all(fd, buffer); !ok) {
        write_error = ok.error();
        stopper.cancel(true);
      }
      buffer.clear();
      if (progress && std::chrono::steady_clock::now() - last_report >= std::chrono::milliseconds(250)) {
        last_report = std::chrono::steady_clock::now();
        progress(rows > 0 ? rows - 1 : 0, bytes);
      }
    }
  }
  std::optional<PgError> error;
  // libpq needs the results read until null before the next command; the first error is the one
  // kept.
  while (PgResult r{PQgetResult(conn)}) {
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && !error) error = last_error(conn, r.get());
  }
  if (PQstatus(conn) != CONNECTION_OK && !error) error = last_error(conn, nullptr);
  if (PQstatus(conn) == CONNECTION_OK && run(conn, "ROLLBACK")) session_usable = true;

  // Checked before the server's error: a failed chunk write called cancel(true), so the branch
  // below would report it as a user's cancellation.
  if (write_error) return Outcome::failure("Failed to write " + rq.output_path + ": " + *write_error);
  if (error) {
    if (stopper.cancelled_by_user()) return Outcome::failure(table::cancelled_text());
    return Outcome::failure(error->connection_lost ? connection_lost_text(error->message)
                                                   : sql_error_text(error->message));
  }
  // Writes what is left below the chunk size; a small table is written entirely here.
  if (auto ok = write_all(fd, buffer); !ok)
    return Outcome::failure("Failed to write " + rq.output_path + ": " + ok.error());
  auto committed = output.value().commit();
  if (!committed) return Outcome::failure("Failed to create output file: " + committed.error());
  const std::uint64_t data_rows = rows > 0 ? rows - 1 : 0;
  if (progress) progress(data_rows, bytes);
  return Outcome::success({{"outputPath", output.value().final_path()}, {"rows", data_rows}, {"bytes", bytes}});
}

}  // namespace gw::remote
