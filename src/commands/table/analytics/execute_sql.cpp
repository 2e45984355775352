#include "commands/table/analytics/execute_sql.h"

#include "commands/table/analytics/columnar_cache.h"
#include "commands/table/analytics/copy_builder.h"
#include "commands/table/analytics/data_source.h"
#include "commands/table/analytics/sql_sandbox.h"
#include "commands/table/common/file_kind.h"
#include "commands/table/common/job.h"
#include "commands/table/common/os_error.h"
#include "commands/table/common/output_file.h"
#include "commands/table/common/temp_dir.h"
#include "commands/table/common/timing.h"
#include "commands/table/errors/humanize.h"
#include "commands/table/excel/table_access.h"
#include "commands/table/io/csv_writer.h"
#include "commands/table/io/record_bounds.h"
#include "core/folders.h"
#include "core/logger.h"
#include "core/utf8.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <utility>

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

// A failure of the query itself, as users read it.
std::string describe_query_failure(const std::string& raw) {
  return errors::describe_sql_error(suggest_only_data(engine_text(raw)));
}

// The file holding a result larger than maxRows: "query_result_{seconds}.csv"
// in the data folder's query_results, reserved empty at once so that no other
// call takes the name, written under a temporary name and renamed onto the
// reservation when complete. Dropped unfinished, it leaves neither file.
class FullResultFile {
 public:
  static Result<FullResultFile> open() {
    using R = Result<FullResultFile>;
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
    auto path = reserve_result_file(dir.string(), static_cast<std::int64_t>(now));
    if (!path) return R::failure("Failed to create CSV file: " + path.error());
    // The reservation is the engine's until the result is in place: the host
    // removes it if the engine dies before then.
    job::announce_temp(*path);
    FullResultFile out(*path);
    auto staged = OutputFile::reserve(*path, ExistingOutput::ReplaceReservation);
    if (!staged) return R::failure("Failed to create CSV file: " + staged.error());
    out.staged_.emplace(std::move(staged).value());
    out.fd_ = ::open(out.staged_->temp_path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out.fd_ < 0) return R::failure("Failed to create CSV file: " + os_error_text(errno));
    out.writer_ = io::CsvWriter(out.fd_);
    return out;
  }

  FullResultFile(FullResultFile&& o) noexcept
      : path_(std::move(o.path_)),
        staged_(std::move(o.staged_)),
        fd_(std::exchange(o.fd_, -1)),
        writer_(std::move(o.writer_)),
        done_(std::exchange(o.done_, true)),
        clock_(o.clock_) {
    o.staged_.reset();
  }
  FullResultFile& operator=(FullResultFile&&) = delete;
  ~FullResultFile() {
    if (fd_ >= 0) ::close(fd_);
    if (done_) return;
    staged_.reset();
    ::unlink(path_.c_str());
    job::retire_temp(path_);
  }

  io::CsvWriter& writer() { return writer_; }
  const std::string& path() const { return path_; }
  double elapsed_ms() const { return clock_.ms(); }

  Result<bool> finish() {
    if (auto ok = writer_.flush(); !ok) return ok;
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return Result<bool>::failure(os_error_text(errno));
    if (auto ok = staged_->commit(); !ok) return ok;
    done_ = true;
    job::retire_temp(path_);
    return true;
  }

 private:
  explicit FullResultFile(std::string path) : path_(std::move(path)) {}
  std::string path_;
  std::optional<OutputFile> staged_;
  int fd_ = -1;
  io::CsvWriter writer_;
  bool done_ = false;
  Stopwatch clock_;
};

// A columnar copy found damaged while a query read it (DuckDB checks every block).
bool is_damaged_copy_error(const std::string& text) {
  return text.find("IO Error") != std::string::npos || text.find("Corrupt") != std::string::npos;
}

struct TaskAnswer {
  std::string csv;
  std::optional<std::string> output_path;
};

// Whether the query read a columnar copy, and whether that copy proved damaged.
struct CopyUse {
  bool used = false;
  bool damaged = false;
};

Result<TaskAnswer> run_task(const SqlRequest& rq, bool allow_copy, CopyUse& copy) {
  using R = Result<TaskAnswer>;
  Stopwatch task;
  auto scratch = TempDir::create();
  if (!scratch) return R::failure("Failed to create a scratch folder: " + scratch.error());
  auto opened = SqlSandbox::open();
  if (!opened) return R::failure("SQL error: " + opened.error());
  SqlSandbox* sandbox = &opened.value();

  Stopwatch step;
  std::optional<DataSource> source;
  if (rq.csv_data) {
    kLog.info(kTag + "Reading from CSV data - size: " + std::to_string(rq.csv_data->size()) + " bytes");
    if (auto ok = sandbox->load_csv_text(*rq.csv_data, scratch->file("data.csv")); !ok) {
      if (io::is_record_bound_failure(ok.error())) return R::failure("CSV parsing failed: " + ok.error());
      return R::failure("CSV parsing failed: " + errors::describe_csv_text_error(engine_text(ok.error())));
    }
  } else {
    kLog.info(kTag + "Reading from file: " + *rq.input_path);
    const auto ext = extension_of(*rq.input_path);
    if (ext && ext->kind == FileKind::Excel) {
      // A sheet is always read through its own columnar copy.
      if (auto ok = excel::sheet_as(sandbox->connection(), *rq.input_path, rq.sheet, "data"); !ok)
        return R::failure("[" + file_name_or_path(*rq.input_path) + "] " + excel::kReadFailure +
                          engine_text(ok.error()));
    } else {
      auto read = sandbox->read_file(*rq.input_path, allow_copy);
      if (!read) return R::failure(read.error());
      source = std::move(read).value();
      copy.used = source->from_copy;
      if (copy.used) kLog.info(kTag + "Using the columnar copy of the file");
    }
  }
  kLog.info(kTag + "CSV read latency: " + step.text() + "ms");

  step.restart();
  if (auto ok = sandbox->lock_down(scratch->file("spill")); !ok)
    return R::failure("SQL error: " + engine_text(ok.error()));
  // Read in place, the file meets its reader only while the query runs: a
  // row that does not parse is worded as the file's problem, as loading it was.
  auto query_failure = [&](const std::string& raw) {
    if (copy.used && is_damaged_copy_error(raw)) copy.damaged = true;
    if (source && is_reader_failure(*source, raw)) return R::failure(describe_reader_failure(*source, raw));
    if (source)
      if (auto file_failure = whole_file_failure(*source, raw)) return R::failure(*file_failure);
    return R::failure(describe_query_failure(raw));
  };
  auto stream = sandbox->stream_select(rq.sql);
  if (!stream) return query_failure(stream.error());

  // The answer streams: the first maxRows rows are kept for the inline text,
  // and once there are more, every row goes on to the full-result file.
  engine::TextStream& rows_in = stream.value();
  io::CsvWriter inline_csv;
  inline_csv.header(rows_in.names());
  std::optional<FullResultFile> full;
  std::optional<Stopwatch> write;
  std::uint64_t n = 0;
  for (;;) {
    auto more = rows_in.next();
    if (!more) return query_failure(more.error());
    if (!*more) break;
    if (!write) write.emplace();
    const std::uint64_t rows = rows_in.rows();
    const std::uint64_t inline_rows = n < rq.max_rows ? std::min(rows, rq.max_rows - n) : 0;
    (void)inline_csv.rows(rows_in, 0, inline_rows);  // no descriptor: cannot fail
    if (inline_rows < rows && !full) {
      auto opened = FullResultFile::open();
      if (!opened) return R::failure(opened.error());
      full.emplace(std::move(opened).value());
      if (auto ok = full->writer().raw(inline_csv.text()); !ok)
        return R::failure("Failed to write full CSV to file: " + ok.error());
    }
    if (full)
      if (auto ok = full->writer().rows(rows_in, inline_rows, rows); !ok)
        return R::failure("Failed to write full CSV to file: " + ok.error());
    n += rows;
  }
  kLog.info(kTag + "SQL execution latency: " + step.text() + "ms");
  kLog.info(kTag + "Query returned " + std::to_string(n) + " rows (max_rows: " + std::to_string(rq.max_rows) + ")");
  if (!write) write.emplace();
  TaskAnswer answer;
  if (full) {
    Stopwatch file_write;
    if (auto ok = full->finish(); !ok) return R::failure("Failed to write full CSV to file: " + ok.error());
    kLog.info(kTag + "Full CSV file write latency: " + Stopwatch::format_ms(full->elapsed_ms()) + "ms");
    kLog.info(kTag + "Saved full results (" + std::to_string(n) + " rows) to: " + full->path());
    kLog.info(kTag + "Limited CSV buffer write latency: " + file_write.text() + "ms");
    if (!is_valid_utf8(inline_csv.text()))
      return R::failure("Failed to convert limited CSV to string: invalid utf-8 sequence");
    answer.output_path = full->path();
  } else if (!is_valid_utf8(inline_csv.text())) {
    return R::failure("Failed to convert to string: invalid utf-8 sequence");
  }
  answer.csv = inline_csv.take_text();
  kLog.info(kTag + "Total CSV write latency: " + write->text() + "ms");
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
    CopyUse copy;
    answer = run_task(rq, true, copy);
    if (!answer && copy.damaged) {
      // The damaged copy is dropped and the query answered from the file.
      if (auto copy = columnar_copy_of(*rq.input_path)) ::unlink(copy->file.c_str());
      kLog.warn(kTag + "The columnar copy could not be read; reading the file again");
      copy = CopyUse{};
      answer = run_task(rq, false, copy);
    }
    // The next query over the file reads its copy once the background
    // builder has written it; this one did not wait for it.
    if (answer && rq.input_path && !rq.csv_data && !copy.used) request_columnar_copy(*rq.input_path);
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
