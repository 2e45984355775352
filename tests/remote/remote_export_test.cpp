// Export streams a remote table through COPY into a local CSV or Parquet file
// that appears only when complete, with progress; a stopped export leaves
// nothing. Parquet files are read back with DuckDB and compared with the server.
#include "commands/database_remote/register.h"
#include "commands/table/engine/duck.h"
#include "memory_secrets.h"
#include "pg_test_server.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace gw {
namespace {

using namespace std::chrono_literals;

// Events may arrive from another thread than the test's, so the list is guarded by the mutex.
// Events with other names are dropped.
class ProgressLog final : public EventEmitter {
 public:
  void emit(std::string_view event, const json& payload) override {
    std::lock_guard lock(mutex);
    if (event == "remote-export-progress") seen.push_back(payload);
  }
  std::mutex mutex;
  std::vector<json> seen;
};

class RemoteExport : public ::testing::Test {
 protected:
  void SetUp() override {
    GW_REQUIRE_PG();
    // Plants the password under the name the commands look up for the id db-export, so the
    // requests need not carry one.
    secrets->items["database-password-db-export"] = test::kReaderPassword;
    remote::register_remote_database_commands(commands.registry, secrets, progress);
  }
  json args(const std::string& table, const std::string& out, const std::string& id = "",
            const std::string& format = "csv") {
    // The schema follows from the table: orders lives in sales, and the other tables used here in
    // public.
    return {{"connection", test::pg_connection("db-export")},
            {"schema", table == "orders" ? "sales" : "public"},
            {"table", table},
            {"outputPath", out},
            {"exportId", id},
            {"format", format}};
  }
  // Starts a long export of `big`, stops it once rows flow, and checks that
  // it ends as cancelled and leaves nothing in the folder.
  void stop_export(const std::string& format) {
    const auto out = (dir / ("big." + format)).string();
    commands.set_timeout(60s);
    // The call blocks until the export has ended, so it runs on a thread of its own and leaves
    // this one free to cancel it.
    auto running = std::async(std::launch::async, [&] {
      return test::dispatch_and_wait(commands.dispatcher(), "remote_export_table", args("big", out, "e-stop", format),
                                     test::kAppCaller, 60s);
    });
    for (int i = 0; i < 400; ++i) {
      {
        // The inner block gives the lock back before the sleep. Held through it, the lock would
        // keep emit() waiting and hold up the very progress being watched for. The loop gives up
        // after 400 waits of 25 ms, about ten seconds.
        std::lock_guard lock(progress.mutex);
        if (!progress.seen.empty()) break;
      }
      std::this_thread::sleep_for(25ms);
    }
    bool stopped = false;
    for (int i = 0; i < 200 && !stopped; ++i) {
      // The command answers whether it stopped anything. A false is tried again, up to 200 times
      // 10 ms apart, or about two seconds.
      stopped = commands.ok("remote_cancel_query", {{"queryId", "e-stop"}}).get<bool>();
      if (!stopped) std::this_thread::sleep_for(10ms);
    }
    // Waits for the export to finish before the folder is examined; until then its unfinished file
    // could still be there.
    Outcome o = running.get();
    // An export that was not stopped may have ended normally and left its file, so these checks
    // apply only after a successful cancel. The last line of the function reports the other case.
    if (stopped) {
      ASSERT_FALSE(o.ok());
      EXPECT_EQ(o.error(), "Task execution error: the job was cancelled; nothing was changed");
      // Counts every entry of the folder, so a leftover temporary file fails the test as much as a
      // partial output would.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
    }
    EXPECT_TRUE(stopped) << "the export ended before it could be stopped";
  }
  std::shared_ptr<test::MemorySecrets> secrets = std::make_shared<test::MemorySecrets>();
  ProgressLog progress;
  test::TempDir dir{"remote-export"};
  // Declared last and therefore destroyed first, while the progress log and the folder that its
  // commands use still exist.
  test::CommandHarness commands;
};

TEST_F(RemoteExport, WritesTheTableAsCsvWithProgress) {
  const auto out = (dir / "orders.csv").string();
  json answer = commands.ok("remote_export_table", args("orders", out, "e-1"));
  EXPECT_EQ(answer["outputPath"], out);
  EXPECT_EQ(answer["rows"], 3000);
  const std::string text = test::read_file(out);
  EXPECT_EQ(text.rfind("region,seq,total,note\n", 0), 0u);
  // In both rows looked for, the total is 1.25 times seq: 1.25 for 1 and 3750.00 for 3000. The
  // second shows that the server's two decimals are written out even when they are zeros.
  EXPECT_NE(text.find("\nsouth,1,1.25,n1\n"), std::string::npos);
  EXPECT_NE(text.find("\nnorth,3000,3750.00,\n"), std::string::npos);  // a missing note is an empty field
  ASSERT_FALSE(progress.seen.empty());
  // The last event carries the final count, the same 3000 as the answer, so a progress display
  // ends on the true total.
  EXPECT_EQ(progress.seen.back()["exportId"], "e-1");
  EXPECT_EQ(progress.seen.back()["rows"], 3000);
  // Only the output is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(RemoteExport, NeverReplacesAnExistingFile) {
  // Both formats are tried, each against a file that already has its name.
  for (const std::string format : {"csv", "parquet"}) {
    const auto out = (dir / ("taken." + format)).string();
    test::write_file(out, "mine");
    const std::string e = commands.error("remote_export_table", args("orders", out, "", format));
    EXPECT_NE(e.find("already exists and is not replaced"), std::string::npos) << format << ": " << e;
    EXPECT_EQ(test::read_file(out), "mine");
  }
  // The two planted files, one for each format, and nothing beside them: a refused export leaves
  // no temporary file either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST_F(RemoteExport, RefusesAnUnknownFormat) {
  const auto out = (dir / "orders.xlsx").string();
  const std::string e = commands.error("remote_export_table", args("orders", out, "", "xlsx"));
  EXPECT_NE(e.find("format must be \"csv\" or \"parquet\""), std::string::npos) << e;
  // The refusal has to come before the output is created.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(RemoteExport, CancelledExportLeavesNothing) { stop_export("csv"); }

TEST_F(RemoteExport, CancelledParquetExportLeavesNothing) { stop_export("parquet"); }

// The Parquet file's answer to `sql` (which names the file as FILE), one text per column of its first row.
std::vector<std::string> parquet_row(const std::string& file, std::string sql) {
  auto engine = table::engine::open_session();
  if (!engine) throw std::runtime_error("test: no DuckDB: " + engine.error());
  // Puts the reader call in place of the first FILE only, so `sql` must name it exactly once: FROM
  // FILE becomes FROM read_parquet(...) with the path as a quoted literal. Without the word,
  // find() gives npos and replace() throws.
  sql.replace(sql.find("FILE"), 4, "read_parquet(" + table::engine::sql_literal(file) + ")");
  // Every value as text (NULL as "NULL"), the one form the engine's value reader takes for any type.
  auto answer = engine.value()->query("SELECT coalesce(CAST(COLUMNS(*) AS VARCHAR), 'NULL') FROM (" + sql + ")");
  if (!answer) throw std::runtime_error("test: " + sql + ": " + answer.error());
  std::vector<std::string> row;
  // The loop below reads row 0, so an empty answer has to be caught first.
  if (answer.value().row_count() == 0) throw std::runtime_error("test: no row from " + sql);
  for (std::size_t c = 0; c < answer.value().column_count(); ++c) row.push_back(answer.value().scalar_text(c, 0));
  return row;
}

TEST_F(RemoteExport, WritesEveryTypeAsParquetInItsServerType) {
  const auto out = (dir / "every_type.parquet").string();
  json answer = commands.ok("remote_export_table", args("every_type", out, "p-1", "parquet"));
  EXPECT_EQ(answer["outputPath"], out);
  EXPECT_EQ(answer["rows"], 2);
  // The size is that of the finished file on disk, including the footer that Parquet writes last.
  EXPECT_EQ(answer["bytes"], std::filesystem::file_size(out));
  ASSERT_FALSE(progress.seen.empty());
  EXPECT_EQ(progress.seen.back()["rows"], 2);

  // Listed in the table's column order, because the comparison below is of one joined text.
  // Intervals, JSON, arrays and network addresses are expected as text, while numbers, dates,
  // bytes and UUIDs keep types of their own.
  const std::vector<std::pair<std::string, std::string>> types = {{"id", "INTEGER"},
                                                                  {"small", "SMALLINT"},
                                                                  {"big", "BIGINT"},
                                                                  {"real_v", "FLOAT"},
                                                                  {"double_v", "DOUBLE"},
                                                                  {"numeric_v", "DECIMAL(20,5)"},
                                                                  {"bool_v", "BOOLEAN"},
                                                                  {"text_v", "VARCHAR"},
                                                                  {"varchar_v", "VARCHAR"},
                                                                  {"char_v", "VARCHAR"},
                                                                  {"date_v", "DATE"},
                                                                  {"time_v", "TIME"},
                                                                  {"timestamp_v", "TIMESTAMP"},
                                                                  {"timestamptz_v", "TIMESTAMP WITH TIME ZONE"},
                                                                  {"interval_v", "VARCHAR"},
                                                                  {"json_v", "VARCHAR"},
                                                                  {"jsonb_v", "VARCHAR"},
                                                                  {"bytea_v", "BLOB"},
                                                                  {"uuid_v", "UUID"},
                                                                  {"int_array", "VARCHAR"},
                                                                  {"inet_v", "VARCHAR"}};
  std::string names;
  std::string described;
  for (const auto& [name, type] : types) {
    // Builds id:INTEGER,small:SMALLINT and so on, with a comma before every entry but the first.
    names += (names.empty() ? "" : ",") + name + ":" + type;
  }
  described =
      parquet_row(out, "SELECT string_agg(column_name || ':' || column_type, ',') FROM (DESCRIBE SELECT * FROM FILE)")
          .at(0);
  // One comparison covers names, types and order, and also fails on a column that is missing or
  // extra.
  EXPECT_EQ(described, names);

  // The first row's values, read back from the file.
  EXPECT_EQ(parquet_row(out,
                        "SELECT big, numeric_v, bool_v, text_v, char_v, date_v, time_v, timestamp_v, "
                        "CAST(timestamptz_v AS TIMESTAMP), hex(bytea_v), uuid_v, json_v, int_array, real_v "
                        "FROM FILE WHERE id = 1"),
            (std::vector<std::string>{"9223372036854775807", "12345678901234.56789", "true", "h\xc3\xa9llo, \"world\"",
                                      "abc", "2024-02-29", "13:45:06.5", "2024-02-29 13:45:06.123456",
                                      "2024-02-29 13:45:06", "00FF10ABCDEF0123456789",
                                      "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", "{\"a\": [1, 2]}", "{1,2,3}", "1.5"}));
  // The second row: NULLs stay missing, empty text and empty bytes stay empty, NaN and infinities stay.
  EXPECT_EQ(parquet_row(out,
                        "SELECT small IS NULL, numeric_v IS NULL, date_v IS NULL, timestamptz_v IS NULL, "
                        "text_v = '', octet_length(bytea_v), isnan(real_v), double_v = '-inf'::DOUBLE, bool_v "
                        "FROM FILE WHERE id = 2"),
            (std::vector<std::string>{"true", "true", "true", "true", "true", "0", "true", "true", "false"}));
}

TEST_F(RemoteExport, ParquetHoldsTheSameRowsAsTheServer) {
  const auto out = (dir / "orders.parquet").string();
  json answer = commands.ok("remote_export_table", args("orders", out, "p-2", "parquet"));
  EXPECT_EQ(answer["rows"], 3000);
  auto super = test::pg_superuser();
  // Sums the table up in one text: row count, sum of total, number of missing notes, sum of seq,
  // then every row spelled out in key order. The row north, 3000 without a note appears as
  // north3000-. The same expressions run on the file below, and the ORDER BY makes the result
  // independent of the order in which rows were stored.
  const std::string server = test::pg_scalar(
      super.get(),
      "SELECT count(*) || '|' || sum(total) || '|' || count(*) FILTER (WHERE note IS NULL) || '|' || sum(seq) || "
      "'|' || string_agg(region || seq || coalesce(note, '-'), ',' ORDER BY region, seq) FROM sales.orders");
  const std::string file =
      parquet_row(out,
                  "SELECT count(*) || '|' || sum(total) || '|' || count(*) FILTER (WHERE note IS NULL) || '|' || "
                  "sum(seq) || '|' || string_agg(region || seq || coalesce(note, '-'), ',' ORDER BY region, seq) "
                  "FROM FILE")
          .at(0);
  // The texts hold 3000 rows each. Comparing their beginnings first shows a difference in the
  // count or the sum as a short message.
  EXPECT_EQ(file.substr(0, 40), server.substr(0, 40));
  EXPECT_EQ(file, server);
  // typeof() answers once per row, so one row is enough. The total keeps the precision and scale
  // of a declared numeric and does not turn into a floating-point number.
  EXPECT_EQ(parquet_row(out, "SELECT typeof(total), typeof(seq) FROM FILE LIMIT 1"),
            (std::vector<std::string>{"DECIMAL(12,2)", "INTEGER"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A table made for one test by the superuser, readable by the test user, dropped afterwards.
class ScratchTable {
 public:
  ScratchTable(const std::string& name, const std::string& definition_and_rows) : name_(name) {
    // Silences the notice that DROP TABLE IF EXISTS gives when there is no such table.
    test::pg_scalar(super_.get(), "SET client_min_messages = warning");
    // Clears what an interrupted run left behind. That includes a throw further down: the
    // destructor does not run for an object whose constructor failed. The name goes in unquoted,
    // so it must be a plain lower-case identifier.
    test::pg_scalar(super_.get(), "DROP TABLE IF EXISTS public." + name_);
    // The order matters, as the right to read can only be granted on a table that exists.
    // `definition_and_rows` has to create it as public.<name>.
    for (const std::string& sql : {definition_and_rows, "GRANT SELECT ON public." + name_ + " TO gw_reader"}) {
      auto r = remote::run(super_.get(), sql);
      if (!r) throw std::runtime_error("test: " + sql + ": " + r.error());
    }
  }
  // The result is ignored, since a destructor must not throw; a table left by a failed drop is
  // removed by the next constructor.
  ~ScratchTable() { remote::run(super_.get(), "DROP TABLE IF EXISTS public." + name_); }

 private:
  // Opened before the constructor's body and closed after the destructor's, so both can use it.
  remote::PgConn super_ = test::pg_superuser();
  std::string name_;
};

TEST_F(RemoteExport, ParquetSizesUnboundedNumericsToTheirValues) {
  ScratchTable t("parquet_numbers",
                 "CREATE TABLE public.parquet_numbers AS SELECT * FROM (VALUES (1, 1.5::numeric, 'NaN'::numeric, "
                 "12345678901234567890123.5::numeric), (2, -123.456, 1, NULL), (3, NULL, NULL, 0.25)) v(id, n, "
                 "with_nan, wide)");
  const auto out = (dir / "numbers.parquet").string();
  commands.ok("remote_export_table", args("parquet_numbers", out, "", "parquet"));
  // The values decide the type. For n, -123.456 needs three digits before the point and three
  // after it: DECIMAL(6,3). For wide, 23 digits before the point and the two decimals of 0.25 make
  // DECIMAL(25,2). A column holding NaN, which DECIMAL cannot express, becomes text.
  EXPECT_EQ(parquet_row(out, "SELECT typeof(n), typeof(with_nan), typeof(wide) FROM FILE LIMIT 1"),
            (std::vector<std::string>{"DECIMAL(6,3)", "VARCHAR", "DECIMAL(25,2)"}));
  // Values are padded to the column's scale, so 1.5 reads 1.500. Row 3 has no n, which makes its
  // whole joined text NULL, and string_agg passes over NULLs: three rows give two entries.
  EXPECT_EQ(parquet_row(out,
                        "SELECT string_agg(CAST(n AS VARCHAR) || '/' || coalesce(with_nan, '-') || '/' || "
                        "coalesce(CAST(wide AS VARCHAR), '-'), ' ' ORDER BY id) FROM FILE"),
            (std::vector<std::string>{"1.500/NaN/12345678901234567890123.50 -123.456/1/-"}));
}

TEST_F(RemoteExport, AValueParquetCannotHoldFailsTheExportAndLeavesNothing) {
  // PostgreSQL's timestamps reach further into the future than DuckDB's.
  ScratchTable t("parquet_far_future",
                 "CREATE TABLE public.parquet_far_future AS SELECT 1 AS id, timestamp '294270-01-01 00:00:00' AS at");
  const auto out = (dir / "far.parquet").string();
  const std::string e = commands.error("remote_export_table", args("parquet_far_future", out, "", "parquet"));
  // The message names the output file, followed by the reason the value could not be written.
  EXPECT_EQ(e.rfind("Failed to write " + out + ": ", 0), 0u) << e;
  // The failure must also take the unfinished file with it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
}

}  // namespace
}  // namespace gw
