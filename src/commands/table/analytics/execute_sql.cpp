#include "commands/table/analytics/execute_sql.h"

#include "app/folders.h"
#include "commands/table/analytics/result_export.h"
#include "commands/table/analytics/sql_sandbox.h"
#include "commands/table/common/file_kind.h"
#include "commands/table/common/job.h"
#include "commands/table/common/output_file.h"
#include "commands/table/common/os_error.h"
#include "commands/table/common/temp_dir.h"
#include "commands/table/common/timing.h"
#include "commands/table/errors/humanize.h"
#include "facilities/log/logger.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

namespace gw::table::analytics {

namespace {

const log::Logger kLog("gridwren::commands::table::analytics");
const std::string kTag = "[execute_sql] ";

std::string engine_text(const std::string& raw) { return errors::strip_engine_diagnostics(raw); }

// The engine suggests the nearest catalog name for an unknown table, which is
// one of its internal tables ("pg_constraint"); the only table a query can
// name is data, and the SQL repair prompt reads this text.
std::string suggest_only_data(std::string text) {
  if (text.find("Table with name") == std::string::npos) return text;
  const auto hint = text.find("Did you mean \"");
  if (hint == std::string::npos) return text;
  const auto end = text.find("\"?", hint + 14);
  if (end == std::string::npos) return text;
  return text.replace(hint, end + 2 - hint, "Did you mean \"data\"?");
}

struct TaskAnswer {
  std::string csv;
  std::optional<std::string> output_path;
};

Result<TaskAnswer> run_task(const SqlRequest& rq) {
  using R = Result<TaskAnswer>;
  Stopwatch task;
  auto scratch = TempDir::create();
  if (!scratch) return R::failure("Failed to create a scratch folder: " + scratch.error());
  auto opened = SqlSandbox::open();
  if (!opened) return R::failure("SQL error: " + opened.error());
  SqlSandbox* sandbox = &opened.value();

  Stopwatch step;
  if (rq.csv_data) {
    kLog.info(kTag + "Reading from CSV data - size: " + std::to_string(rq.csv_data->size()) + " bytes");
    if (auto ok = sandbox->load_csv_text(*rq.csv_data, scratch->file("data.csv")); !ok)
      return R::failure("CSV parsing failed: " + errors::describe_csv_text_error(engine_text(ok.error())));
  } else {
    kLog.info(kTag + "Reading from file: " + *rq.input_path);
    // A missing, unreadable or non-file input is an input problem, not a parse problem.
    const int fd = open_input_file(*rq.input_path);
    if (fd < 0) return R::failure("[" + file_name_or_path(*rq.input_path) + "] Failed to read CSV: " + os_error_text(errno));
    ::close(fd);
    if (auto ok = sandbox->load_csv_file(*rq.input_path); !ok)
      return R::failure(errors::describe_csv_file_error(engine_text(ok.error()), *rq.input_path));
  }
  kLog.info(kTag + "CSV read latency: " + step.text() + "ms");

  step.restart();
  if (auto ok = sandbox->lock_down(); !ok) return R::failure("SQL error: " + engine_text(ok.error()));
  if (auto ok = sandbox->run_select(rq.sql); !ok) {
    const std::string text = engine_text(ok.error());
    // The file is read while the query runs: its parse failures are file errors.
    if (rq.input_path && !rq.csv_data && text.find("CSV Error") != std::string::npos)
      return R::failure(errors::describe_csv_file_error(text, *rq.input_path));
    return R::failure(errors::describe_sql_error(suggest_only_data(text)));
  }
  auto copied = ResultExport::copy_table(sandbox->connection(), kResultTable);
  if (!copied) return R::failure(errors::describe_sql_error(engine_text(copied.error())));
  ResultExport* exported = &copied.value();
  kLog.info(kTag + "SQL execution latency: " + step.text() + "ms");

  const std::uint64_t n = exported->rows();
  kLog.info(kTag + "Query returned " + std::to_string(n) + " rows (max_rows: " + std::to_string(rq.max_rows) + ")");
  Stopwatch write;
  TaskAnswer answer;
  const std::string inline_file = scratch->file("inline.csv");
  if (n > rq.max_rows) {
    // In the engine process the host resolves the folder for each call.
    const job::Job* current = job::current();
    auto data = current != nullptr && !current->data_dir.empty() ? Result<std::filesystem::path>(current->data_dir)
                                                                 : folders::data_dir();
    if (!data) return R::failure("Failed to get app data directory: " + data.error());
    const auto dir = *data / "query_results";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return R::failure("Failed to create query_results directory: " + os_error_text(ec.value()));
    const std::time_t now = std::time(nullptr);
    if (now < 0) return R::failure("Failed to get timestamp: second time provided was later than self");
    Stopwatch file_write;
    auto path = reserve_result_file(dir.string(), static_cast<std::int64_t>(now));
    if (!path) return R::failure("Failed to create CSV file: " + path.error());
    // The reservation is the engine's until the result is in place: the host
    // removes it if the engine dies before then.
    job::announce_temp(*path);
    {
      // The reserved (empty) name is replaced by the finished file in one
      // rename; a failed write removes the reservation.
      auto staged = OutputFile::reserve(*path);
      Result<bool> written = staged ? exported->write_csv(staged.value().temp_path()) : Result<bool>::failure(staged.error());
      if (written) written = staged.value().commit();
      if (!written) {
        ::unlink(path->c_str());
        job::retire_temp(*path);
        return R::failure("Failed to write full CSV to file: " + engine_text(written.error()));
      }
      job::retire_temp(*path);
    }
    kLog.info(kTag + "Full CSV file write latency: " + file_write.text() + "ms");
    kLog.info(kTag + "Saved full results (" + std::to_string(n) + " rows) to: " + *path);
    Stopwatch buffer_write;
    if (auto ok = exported->write_csv_head(inline_file, rq.max_rows); !ok)
      return R::failure("Failed to write limited CSV: " + engine_text(ok.error()));
    auto text = read_file(inline_file);
    if (!text) return R::failure("Failed to write limited CSV: " + text.error());
    kLog.info(kTag + "Limited CSV buffer write latency: " + buffer_write.text() + "ms");
    if (!is_valid_utf8(*text)) return R::failure("Failed to convert limited CSV to string: invalid utf-8 sequence");
    answer.csv = std::move(text).value();
    answer.output_path = *path;
  } else {
    if (auto ok = exported->write_csv(inline_file); !ok) return R::failure("Failed to write CSV: " + engine_text(ok.error()));
    auto text = read_file(inline_file);
    if (!text) return R::failure("Failed to write CSV: " + text.error());
    if (!is_valid_utf8(*text)) return R::failure("Failed to convert to string: invalid utf-8 sequence");
    answer.csv = std::move(text).value();
  }
  kLog.info(kTag + "Total CSV write latency: " + write.text() + "ms");
  kLog.info(kTag + "Blocking task completed in " + task.text() + "ms - output size: " +
            std::to_string(answer.csv.size()) + " bytes, saved to: " + answer.output_path.value_or("N/A"));
  return answer;
}

}  // namespace

Result<std::string> reserve_result_file(const std::string& dir, std::int64_t seconds) {
  const std::string base = "query_result_" + std::to_string(seconds);
  for (int k = 1; k < 100000; ++k) {
    const std::string name = k == 1 ? base + ".csv" : base + "_" + std::to_string(k) + ".csv";
    const std::string path = (std::filesystem::path(dir) / name).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return Result<std::string>::failure(os_error_text(errno));
  }
  return Result<std::string>::failure("every result file name for this second is taken");
}

Outcome execute_sql(const SqlRequest& rq) {
  Stopwatch total;
  if (!rq.csv_data && !rq.input_path) return Outcome::failure("Either csv_data or input_path must be provided");
  kLog.info(kTag + "Starting - input: " + (rq.csv_data ? "csv_data" : "file_path") + ", SQL: " + rq.sql);
  Result<TaskAnswer> answer = Result<TaskAnswer>::failure("");
  try {
    answer = run_task(rq);
  } catch (const std::exception& e) {
    answer = Result<TaskAnswer>::failure(std::string("Task execution error: ") + e.what());
  }
  const double elapsed = total.ms();
  kLog.info(kTag + "Total execution time: " + Stopwatch::format_ms(elapsed) + "ms");
  if (!answer) return Outcome::failure(answer.error());
  json out = json::object();
  out["csvData"] = std::move(answer.value().csv);
  out["outputPath"] = answer.value().output_path ? json(*answer.value().output_path) : json(nullptr);
  out["executionTime"] = elapsed;
  return Outcome::success(std::move(out));
}

}  // namespace gw::table::analytics
