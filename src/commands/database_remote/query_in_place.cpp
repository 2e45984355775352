/*
 * Runs a user's SQL on the server that holds the table and answers with CSV. The table is bound to
 * the name `data` by a WITH clause put in front of the query, which then runs in a read-only
 * transaction under a time limit. Rows arrive one by one and go to a writer that keeps the first
 * ones inline and moves the full answer to a file once there are too many. Afterwards the
 * transaction is rolled back and the session reset, and `session_usable` tells the caller whether
 * the connection can be lent again.
 */
#include "commands/database_remote/query_in_place.h"

#include "commands/database_remote/error_text.h"
#include "commands/database_remote/result_wait.h"
#include "commands/table/analytics/execute_sql.h"
#include "commands/table/common/output_file.h"
#include "commands/table/engine_process/texts.h"
#include "commands/table/io/csv_writer.h"

#include <fcntl.h>
#include <unistd.h>
#include <cctype>
#include <ctime>

namespace gw::remote {

const char* const kSetConfigText =
    "SQL error: a query over a database table may not call set_config (it would change the session's settings or "
    "role)";

namespace {

// Whitespace and comments before the first word of `sql`.
std::size_t skip_blank(const std::string& sql, std::size_t i) {
  // Loops because blanks and comments can follow each other in any order. An unclosed comment runs
  // to sql.size(), an index that word_at and substr both accept.
  while (i < sql.size()) {
    if (std::isspace(static_cast<unsigned char>(sql[i])) != 0) {
      ++i;
    } else if (sql.compare(i, 2, "--") == 0) {
      const auto end = sql.find('\n', i);
      i = end == std::string::npos ? sql.size() : end + 1;
    } else if (sql.compare(i, 2, "/*") == 0) {
      const auto end = sql.find("*/", i + 2);
      i = end == std::string::npos ? sql.size() : end + 2;
    } else {
      break;
    }
  }
  return i;
}

// `word` must be given in capitals, as only the text is upper-cased. The character after it
// decides whether the word ends there: "with (" matches WITH, "within" does not.
bool word_at(const std::string& sql, std::size_t i, std::string_view word) {
  if (sql.size() < i + word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(sql[i + k])) != word[k]) return false;
  const std::size_t after = i + word.size();
  return after == sql.size() || !(std::isalnum(static_cast<unsigned char>(sql[after])) != 0 || sql[after] == '_');
}

// Owns a descriptor and closes it once; a negative one, from a failed open, is left alone.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The inline text, and the full answer once it outgrows it.
class AnswerWriter {
 public:
  AnswerWriter(std::uint64_t max_rows, std::filesystem::path dir) : max_rows_(max_rows), dir_(std::move(dir)) {}

  void header(const PGresult* r) {
    std::vector<std::string> names;
    for (int c = 0; c < PQnfields(r); ++c) names.emplace_back(PQfname(r, c));
    inline_.header(names);
  }

  // Takes a result that holds exactly one row. After a failure it must not be called again, since
  // open_file may have stopped halfway; query_in_place keeps to this through `write_error`.
  Status row(const PGresult* r) {
    std::string line;
    for (int c = 0; c < PQnfields(r); ++c) {
      if (c > 0) line += ',';
      table::io::append_csv_field(line, value_at(r, 0, c));
    }
    line += '\n';
    ++rows_;
    // With max_rows = 2, rows 1 and 2 stay inline; row 3 opens the file, which first receives the
    // inline text (header and two rows) and then row 3. The inline text stays at two rows.
    if (rows_ <= max_rows_) {
      auto ok = inline_.raw(line);
      return ok ? ok_status() : Status::failure(ok.error());
    }
    if (!file_) {
      auto opened = open_file();
      if (!opened) return opened;
    }
    auto ok = file_->raw(line);
    return ok ? ok_status() : Status::failure(ok.error());
  }

  // `started_ms` is written out as the execution time, so the caller passes elapsed milliseconds,
  // not a start time.
  Result<json> finish(double started_ms) {
    json out;
    out["csvData"] = inline_.text();
    out["outputPath"] = nullptr;
    if (file_) {
      // Flushed before the commit, so that text still held by the writer is in the file when it
      // takes its final name.
      auto flushed = file_->flush();
      if (!flushed) return Result<json>::failure("Failed to write the query result: " + flushed.error());
      auto committed = output_->commit();
      if (!committed) return Result<json>::failure("Failed to write the query result: " + committed.error());
      out["outputPath"] = output_->final_path();
    }
    out["executionTime"] = started_ms;
    return out;
  }

  // A stopped query leaves no result file, not even its reserved name.
  void abandon() {
    if (output_) {
      // Copied first, because the path is needed after `output_` is gone. The writer goes before
      // its descriptor, and the descriptor before the file object.
      const std::string reserved = output_->final_path();
      file_.reset();
      fd_.reset();
      output_.reset();
      ::unlink(reserved.c_str());
    }
  }

 private:
  Status open_file() {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) return Status::failure("Failed to create query_results directory: " + ec.message());
    // The reservation claims a name in the folder; OutputFile then takes over that same path,
    // which is why it is told to replace an existing file.
    auto reserved = table::analytics::reserve_result_file(dir_.string(), static_cast<std::int64_t>(std::time(nullptr)));
    if (!reserved) return Status::failure("Failed to create the result file: " + reserved.error());
    auto output = table::OutputFile::reserve(reserved.value(), table::ExistingOutput::ReplaceReservation);
    if (!output) {
      ::unlink(reserved.value().c_str());
      return Status::failure("Failed to create the result file: " + output.error());
    }
    output_ = std::make_unique<table::OutputFile>(std::move(output).value());
    // There is no O_CREAT: the temporary file must already exist from the reservation. O_CLOEXEC
    // keeps the descriptor out of programs this process starts.
    fd_ = std::make_unique<FdCloser>(::open(output_->temp_path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd_->get() < 0)
      return Status::failure("Failed to create the result file: " + std::string(std::strerror(errno)));
    file_ = std::make_unique<table::io::CsvWriter>(fd_->get());
    // The file starts with everything shown inline, header included, so it holds the whole answer
    // and not just the overflow.
    auto ok = file_->raw(inline_.text());
    return ok ? ok_status() : Status::failure(ok.error());
  }

  std::uint64_t max_rows_;
  std::filesystem::path dir_;
  std::uint64_t rows_ = 0;
  table::io::CsvWriter inline_;
  // These three are destroyed in reverse order: writer, descriptor, then file object.
  std::unique_ptr<table::OutputFile> output_;
  std::unique_ptr<FdCloser> fd_;
  std::unique_ptr<table::io::CsvWriter> file_;
};

// set_config('role', …) inside a query would let the rest of that very
// statement (a query_to_xml, say) read as another role the stored user may
// become; the server offers no switch to forbid it, so the name is refused.
bool names_set_config(const std::string& sql) {
  // A plain substring match on a lower-cased copy, so a query that has the name in a string
  // literal, a comment or a longer identifier is refused too.
  std::string lower(sql);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("set_config") != std::string::npos;
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// `SELECT count(*) FROM data` becomes `WITH data AS (SELECT * FROM t) SELECT count(*) FROM data`.
// A query with its own WITH is merged: `with a AS (…) SELECT …` becomes `WITH data AS (…), a AS
// (…) SELECT …`. `data` comes first because, without RECURSIVE, a WITH entry sees only those
// before it.
std::string bind_data(const std::string& sql, const std::string& qualified_table) {
  const std::string data = "data AS (SELECT * FROM " + qualified_table + ")";
  std::size_t i = skip_blank(sql, 0);
  if (word_at(sql, i, "WITH")) {
    std::size_t rest = skip_blank(sql, i + 4);
    std::string head = "WITH ";
    if (word_at(sql, rest, "RECURSIVE")) {
      head += "RECURSIVE ";
      rest = skip_blank(sql, rest + 9);
    }
    return head + data + ", " + sql.substr(rest);
  }
  return "WITH " + data + " " + sql.substr(i);
}

Outcome query_in_place(PGconn* conn, const TableInfo& table, const QueryRequest& rq, const QueryContext& ctx,
                       bool& session_usable) {
  const auto started = std::chrono::steady_clock::now();
  // Nothing has been sent yet, so a refusal here leaves the session as it was.
  session_usable = true;
  if (names_set_config(rq.sql)) return Outcome::failure(kSetConfigText);
  session_usable = false;
  auto failed = [&](const PgError& e) {
    session_usable = !e.connection_lost && PQtransactionStatus(conn) != PQTRANS_UNKNOWN;
    if (e.connection_lost) return Outcome::failure(connection_lost_text(e.message));
    return Outcome::failure(sql_error_text(e.message));
  };
  if (auto begin = run(conn, "BEGIN TRANSACTION READ ONLY"); !begin) return failed(last_error(conn, nullptr));
  // SET takes no bound parameters, so set_config is used; `true` limits the value to this
  // transaction, and the server reads a bare number as milliseconds.
  if (auto limit =
          run(conn, "SELECT set_config('statement_timeout', $1, true)", {std::to_string(ctx.time_limit.count())});
      !limit)
    return failed(last_error(conn, nullptr));

  const std::string text = bind_data(rq.sql, qualified_name(conn, table));
  RunningQuery running(ctx.running, rq.query_id, conn);
  if (PQsendQueryParams(conn, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 0)
    return failed(last_error(conn, nullptr));
  // Must come right after the send and before the first result. Without it libpq would hold the
  // whole answer in memory.
  PQsetSingleRowMode(conn);

  // The server stops the statement at the limit itself; if it has not
  // answered a few seconds later it is asked to cancel, and a server that
  // still says nothing loses the session.
  ResultWait wait(conn, started + ctx.time_limit + std::chrono::seconds(5), [&running] { running.cancel(false); });
  AnswerWriter writer(rq.max_rows, ctx.results_dir);
  bool have_header = false;
  std::optional<PgError> error;
  std::optional<std::string> write_error;
  while (true) {
    auto next = wait.next();
    if (!next.arrived) {
      // Either way the session is finished: the server stayed silent or the connection broke, so
      // the error is marked as a lost connection.
      error = wait.gave_up() ? PgError{"the server did not answer", "", true} : last_error(conn, nullptr);
      error->connection_lost = true;
      break;
    }
    if (!next.result) break;
    PGresult* r = next.result.get();
    const auto status = PQresultStatus(r);
    // In single-row mode each row is a PGRES_SINGLE_TUPLE, and a PGRES_TUPLES_OK without rows ends
    // them. That last result also names the columns, so an empty answer still gets its header.
    if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
      if (!have_header) {
        writer.header(r);
        have_header = true;
      }
      if (status == PGRES_SINGLE_TUPLE && !write_error) {
        if (auto ok = writer.row(r); !ok) {
          write_error = ok.error();
          // The loop keeps reading to the end of the results, since ROLLBACK cannot be sent before
          // that; the cancel makes the end come sooner.
          running.cancel(true);
        }
      }
    } else if (status == PGRES_COMMAND_OK) {
      // A statement without rows (the server refused anything that writes).
    } else if (!error) {
      error = last_error(conn, r);
    }
  }
  if (!error && !write_error && !have_header) error = PgError{"the statement returned no rows to show", "", false};

  // Nothing the statement did outlives it: no commit, and the session's
  // settings go back to how it was opened before it is lent again.
  if (PQstatus(conn) == CONNECTION_OK && !wait.gave_up()) {
    if (auto rolled = run(conn, "ROLLBACK"); rolled) session_usable = static_cast<bool>(run(conn, "DISCARD ALL"));
  }
  const bool usable = session_usable;
  // Comes before `error`, because the cancel after a failed write makes the server report an error
  // of its own.
  if (write_error) {
    writer.abandon();
    return Outcome::failure(*write_error);
  }
  if (error) {
    writer.abandon();
    // SQLSTATE 57014 (query_canceled) is raised by a cancel request as well as by the statement
    // timeout, so a stop by the user must be ruled out before the time limit is blamed.
    if (running.cancelled_by_user()) return Outcome::failure(table::cancelled_text());
    if (error->sqlstate == "57014" || running.cancelled_at_limit() || wait.gave_up())
      return Outcome::failure(
          table::time_limit_text("execute_sql", static_cast<std::uint64_t>(ctx.time_limit.count())));
    auto out = failed(*error);
    // failed() sets the flag from the connection's state alone; the result of the ROLLBACK and
    // DISCARD ALL, saved in `usable`, replaces it.
    session_usable = usable && !error->connection_lost;
    return out;
  }
  auto answer = writer.finish(ms_since(started));
  if (!answer) return Outcome::failure(answer.error());
  return Outcome::success(std::move(answer).value());
}

}  // namespace gw::remote
