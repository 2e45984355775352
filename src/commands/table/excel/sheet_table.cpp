/*
 * Loads a sheet into a typed table with two threads: one reads rows and queues them in batches,
 * the calling thread appends them to a text-only scratch table. The Loader notes what kinds of
 * value each column holds on the way, because a column's type is known only after the last row;
 * finish then casts the scratch table into the target in one statement. The RowPipe carries
 * batches one way and the stop signal the other. The workbook belongs to the reading thread until
 * it is joined, the connection to the calling thread throughout.
 */
#include "commands/table/excel/sheet_table.h"

#include "commands/table/common/job.h"
#include "commands/table/excel/texts.h"
#include "commands/table/io/csv_schema.h"
#include "core/logger.h"

#include <duckdb.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace gw::table::excel {

namespace {

const log::Logger kLog("gridwren::commands::table::excel");

// What a column's values have been so far.
struct ColumnKinds {
  // The flags only ever turn on, so the order of the cells does not matter. Errors and dates count
  // as text.
  bool text = false;
  bool boolean = false;
  bool whole = false;
  bool fraction = false;

  void see(const Cell& cell) {
    switch (cell.kind) {
      case CellKind::Boolean:
        boolean = true;
        break;
      case CellKind::Number:
        // A whole number of more than 18 digits may not fit BIGINT.
        if (cell.text.size() <= 18 && cell.text.find_first_of(".eE") == std::string::npos)
          whole = true;
        else
          fraction = true;
        break;
      default:
        text = true;
        break;
    }
  }
  const char* type() const {
    // Checked from the widest type down. A column with 1 and 2.5 sets whole and fraction and
    // becomes DOUBLE; one with true and 1 has no common type here and stays VARCHAR.
    if (text || (boolean && (whole || fraction))) return "VARCHAR";
    if (boolean) return "BOOLEAN";
    if (fraction) return "DOUBLE";
    if (whole) return "BIGINT";
    return "VARCHAR";  // no value at all
  }
};

std::string stage_column(std::size_t i) { return "c" + std::to_string(i); }

// Reading a sheet (unpacking and parsing its XML) and appending its rows to
// the engine take about as long as each other, so the sheet is read on a
// thread of its own and handed over in batches; a few batches in flight bound
// the memory. The engine's connection stays with the job's thread.
constexpr std::size_t kBatchRows = 1024;
constexpr std::size_t kBatchesInFlight = 4;

// A bounded queue between one reader and one appender. Both sides wait on the same condition
// variable, so each change of state notifies all.
class RowPipe {
 public:
  // False once the appending side stopped.
  bool push(std::vector<Row>&& batch) {
    std::unique_lock lock(mutex_);
    // With four batches queued the reader sleeps here until pop makes room or stop is called.
    changed_.wait(lock, [&] { return stopped_ || batches_.size() < kBatchesInFlight; });
    if (stopped_) return false;
    batches_.push_back(std::move(batch));
    changed_.notify_all();
    return true;
  }
  // Called once by the reading side, on success and failure alike; without it pop would wait
  // forever on an empty queue. Batches still queued stay available.
  void close(Result<bool> outcome) {
    std::lock_guard lock(mutex_);
    outcome_ = std::move(outcome);
    closed_ = true;
    changed_.notify_all();
  }
  // False once every batch was taken and the reading side is done.
  bool pop(std::vector<Row>& batch) {
    std::unique_lock lock(mutex_);
    // An empty queue after this wait can only mean that the pipe was closed, so the batches queued
    // before close are still handed out first.
    changed_.wait(lock, [&] { return closed_ || !batches_.empty(); });
    if (batches_.empty()) return false;
    batch = std::move(batches_.front());
    batches_.pop_front();
    changed_.notify_all();
    return true;
  }
  // Wakes a reader blocked in push, which then returns false and ends the read.
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }
  // Takes no lock, so it may be read only once the reading thread has been joined.
  const Result<bool>& outcome() const { return outcome_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<Row>> batches_;
  bool closed_ = false;
  bool stopped_ = false;
  Result<bool> outcome_ = true;
};

class Appender {
 public:
  // Covers the early returns after a failed append. The connection must outlive this object.
  ~Appender() { close(); }
  Result<bool> open(engine::Connection& con) {
    if (duckdb_appender_create(con.handle(), nullptr, "gw_stage", &handle_) != DuckDBSuccess) {
      // The message belongs to the appender, so it is copied before close destroys the handle.
      std::string e = handle_ != nullptr && duckdb_appender_error(handle_) != nullptr ? duckdb_appender_error(handle_)
                                                                                      : "cannot append to the table";
      close();
      return Result<bool>::failure(e);
    }
    return true;
  }
  Result<bool> check(duckdb_state state) {
    if (state == DuckDBSuccess) return true;
    const char* e = duckdb_appender_error(handle_);
    return Result<bool>::failure(e != nullptr ? e : "appending failed");
  }
  duckdb_appender handle() { return handle_; }
  Result<bool> close() {
    if (handle_ == nullptr) return true;
    // Closing flushes the buffered rows, so an error in them can first show up here. The state is
    // checked before the handle, which holds the message, is destroyed.
    auto ok = check(duckdb_appender_close(handle_));
    duckdb_appender_destroy(&handle_);
    handle_ = nullptr;
    return ok;
  }

 private:
  duckdb_appender handle_ = nullptr;
};

class Loader {
 public:
  // `declared_last_row`: the sheet's declared last row (0 = row 1), -1 while unknown;
  // set by the reading thread.
  Loader(engine::Connection& con, const Limits& limits, const std::atomic<std::int64_t>& declared_last_row)
      : con_(con), limits_(limits), declared_last_row_(declared_last_row) {}

  Result<bool> take(const Row& row) {
    // last_row_ is left alone, so the next row with a value counts this one among its blanks.
    if (row.count == 0) return true;  // styled but empty: not a row of the table
    if (!have_header_) {
      have_header_ = true;
      header_row_ = row.index;
      last_row_ = row.index;
      for (std::size_t i = 0; i < row.count; ++i) {
        // Cells come in ascending column order, so each resize only grows the header. Gaps become
        // empty names: cells in A and C give three entries, the middle one empty.
        header_.resize(row.cells[i].column + 1);
        header_[row.cells[i].column] = row.cells[i].text;
      }
      width_ = header_.size();
      return true;
    }
    // The last cell has the highest column, so it alone gives the row's width.
    const std::size_t row_width = row.cells[row.count - 1].column + 1;
    // Relies on row indexes that strictly rise; otherwise the unsigned subtraction would wrap.
    // After index 4, a row at index 8 gives 3 blanks.
    const std::uint64_t blanks = row.index - last_row_ - 1;
    const std::uint64_t width = std::max(width_, row_width);
    // Checked before anything is widened or appended, so one far-off cell cannot first cause a
    // million blank rows to be written. A header at index 0 followed by a row at index 1048575
    // with 16384 columns would need 1048575 * 16384 cells, about 17 billion.
    if ((rows_ + blanks + 1) * width > limits_.max_cells)
      return Result<bool>::failure(texts::too_large(
          "a sheet of " + std::to_string(row.index + 1) + " rows and " + std::to_string(width) +
          " columns is more than " + std::to_string(limits_.max_cells) + " cells (setting GRIDWREN_EXCEL_MAX_CELLS)"));
    if (auto ok = widen(width); !ok) return ok;
    for (std::uint64_t b = 0; b < blanks; ++b) {
      for (std::size_t c = 0; c < width_; ++c)
        if (auto ok = appender_.check(duckdb_append_null(appender_.handle())); !ok) return ok;
      if (auto ok = end_row(); !ok) return ok;
    }
    // Walks the table's columns and the row's cells side by side; a column without a cell gets a
    // null, as the appender needs a value for each column before the row can end.
    std::size_t next = 0;
    for (std::size_t c = 0; c < width_; ++c) {
      duckdb_state state;
      if (next < row.count && row.cells[next].column == c) {
        const Cell& cell = row.cells[next++];
        kinds_[c].see(cell);
        state = duckdb_append_varchar_length(appender_.handle(), cell.text.data(), cell.text.size());
      } else {
        state = duckdb_append_null(appender_.handle());
      }
      if (auto ok = appender_.check(state); !ok) return ok;
    }
    last_row_ = row.index;
    return end_row();
  }

  Result<SheetShape> finish(const std::string& target) {
    SheetShape shape;
    if (!have_header_) {
      shape.empty = true;
      return shape;
    }
    // A sheet with only a header has no scratch table yet. This makes an empty one, so the target
    // is still created, with VARCHAR columns.
    if (auto ok = widen(width_); !ok) return Result<SheetShape>::failure(ok.error());
    // The rows must be flushed before the SELECT below reads gw_stage.
    if (auto ok = appender_.close(); !ok) return Result<SheetShape>::failure(ok.error());
    // Records may be wider than the header; the extra columns get empty names here, which
    // unique_column_names then has to fill.
    header_.resize(width_);
    shape.names = io::unique_column_names(header_);
    shape.rows = rows_;
    std::string select;
    for (std::size_t c = 0; c < width_; ++c) {
      if (c > 0) select += ", ";
      select +=
          "CAST(" + stage_column(c) + " AS " + kinds_[c].type() + ") AS " + engine::sql_identifier(shape.names[c]);
    }
    if (auto ok = con_.exec("CREATE TABLE " + target + " AS SELECT " + select + " FROM gw_stage"); !ok)
      return Result<SheetShape>::failure(ok.error());
    (void)con_.exec("DROP TABLE gw_stage");
    return shape;
  }

 private:
  Result<bool> end_row() {
    if (auto ok = appender_.check(duckdb_appender_end_row(appender_.handle())); !ok) return ok;
    ++rows_;
    // Cancellation and progress are looked at once in 1024 rows, to keep their cost off each row.
    // Blank rows count as well, so a long gap can also be cancelled.
    if (rows_ % 1024 == 0) {
      if (job::cancelled()) return Result<bool>::failure(job::kCancelledText);
      job::report_progress(rows_, declared_records());
    }
    if (rows_ % 200000 == 0) kLog.info("[excel] " + std::to_string(rows_) + " rows converted");
    return true;
  }

  // The records the sheet's declared extent promises below the header; none
  // when the sheet declares none, or declares fewer rows than were read already
  // (the declaration is only a writer's claim).
  std::optional<std::uint64_t> declared_records() const {
    const std::int64_t last = declared_last_row_.load(std::memory_order_relaxed);
    // rows_ includes blank rows, so header_row_ + rows_ is the index of the last row written. With
    // the header at 0 and a declared last index of 1000000, 1000000 records are promised.
    if (last < 0 || static_cast<std::uint64_t>(last) < header_row_ + rows_) return std::nullopt;
    return static_cast<std::uint64_t>(last) - header_row_;
  }

  // Makes the scratch table (at least) `width` columns wide.
  Result<bool> widen(std::size_t width) {
    if (staged_ && width <= width_) return true;
    if (!staged_) {
      width_ = std::max(width_, width);
      std::string columns;
      for (std::size_t c = 0; c < width_; ++c) columns += (c ? ", " : "") + stage_column(c) + " VARCHAR";
      if (auto ok = con_.exec("CREATE TABLE gw_stage (" + columns + ")"); !ok) return ok;
      staged_ = true;
    } else {
      // A row wider than every earlier one: the rows before it get missing values there.
      if (auto ok = appender_.close(); !ok) return ok;
      std::string alter;
      for (std::size_t c = width_; c < width; ++c)
        alter += "ALTER TABLE gw_stage ADD COLUMN " + stage_column(c) + " VARCHAR;";
      if (auto ok = con_.exec(alter); !ok) return ok;
      width_ = width;
    }
    // Earlier columns keep the kinds seen so far; new ones start with none.
    kinds_.resize(width_);
    if (appender_.handle() == nullptr) return appender_.open(con_);
    return true;
  }

  engine::Connection& con_;
  const Limits& limits_;
  const std::atomic<std::int64_t>& declared_last_row_;
  bool have_header_ = false;
  std::uint64_t header_row_ = 0;
  bool staged_ = false;
  std::uint64_t last_row_ = 0;
  std::uint64_t rows_ = 0;
  std::size_t width_ = 0;
  std::vector<std::string> header_;
  std::vector<ColumnKinds> kinds_;
  Appender appender_;
};

}  // namespace

Result<SheetShape> load_sheet(Workbook& book, std::size_t index, engine::Connection& con, const std::string& target,
                              const Limits& limits) {
  // Written by the reader and read by the loader with relaxed order, which is enough because only
  // the progress shown depends on it.
  std::atomic<std::int64_t> declared_last_row{-1};
  Loader loader(con, limits, declared_last_row);
  RowPipe pipe;
  // The lambda uses this function's locals by reference, so nothing may return between here and
  // the join.
  std::thread reader([&] {
    std::vector<Row> batch;
    Result<bool> read = Result<bool>::failure("");
    // An exception leaving a thread's function would end the process, so a standard one becomes
    // the outcome instead.
    try {
      read = book.read_sheet(
          index,
          [&](const Row& row) -> Result<bool> {
            if (row.count == 0) return true;
            // The row is copied because the sheet handler reuses its row. Its cell vector can be
            // longer than count, with stale cells at the end, so only the first count cells are
            // taken.
            Row copy;
            copy.index = row.index;
            copy.cells.assign(row.cells.begin(), row.cells.begin() + static_cast<std::ptrdiff_t>(row.count));
            copy.count = row.count;
            batch.push_back(std::move(copy));
            if (batch.size() < kBatchRows) return true;
            if (!pipe.push(std::move(batch))) return Result<bool>::failure(job::kCancelledText);
            // A moved-from vector has no promised contents; clearing it makes it usable again.
            batch.clear();
            return true;
          },
          [&](std::uint32_t last_row) { declared_last_row.store(last_row, std::memory_order_relaxed); });
      // The last batch is usually short of 1024 rows. A refused push is ignored, because the
      // appending side then has the error to report.
      if (read && !batch.empty()) (void)pipe.push(std::move(batch));
    } catch (const std::exception& e) {
      read = Result<bool>::failure(e.what());
    }
    pipe.close(std::move(read));
  });
  Result<bool> appended = true;
  std::vector<Row> batch;
  while (appended && pipe.pop(batch)) {
    for (const Row& row : batch) {
      appended = loader.take(row);
      if (!appended) break;
    }
  }
  // Must come before the join: a reader waiting for room in a full pipe would otherwise never
  // finish.
  if (!appended) pipe.stop();
  reader.join();
  // The appending error comes first, as the reader's outcome is then often just the result of
  // being stopped.
  if (!appended) return Result<SheetShape>::failure(appended.error());
  // Damage found late in the sheet fails the whole load; the target is made only in finish, so it
  // never holds part of a sheet.
  if (!pipe.outcome()) return Result<SheetShape>::failure(pipe.outcome().error());
  return loader.finish(target);
}

}  // namespace gw::table::excel
