// The engine process: inputs that crash, hang or exhaust the engine answer
// with an error while the host keeps serving, and the next command works.
#include "commands/table/engine/duck.h"
#include "commands/table/engine_process/engine_client.h"
#include "commands/table/engine_process/memory_ceiling.h"
#include "commands/table/engine_process/texts.h"
#include "table_harness.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

namespace gw::table::testing {
namespace {

class EngineProcess : public TableHarness {
 protected:
  void TearDown() override {
    ::unsetenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS");
    TableHarness::TearDown();
  }

  // A command that must work after whatever came before.
  void expect_engine_serves() {
    auto r = invoke("get_file_metadata", {{"filePath", write("ok.csv", "a,b\n1,2\n")}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value()["num_rows"], 1);
  }

  std::string nested_json(const std::string& name, int depth) {
    return write(name, "[" + std::string(depth, '[') + std::string(depth, ']') + "]");
  }

  static bool process_exists(int pid) { return ::kill(pid, 0) == 0; }

  // The running engine's private folder, from its command line.
  std::string engine_private_dir() {
    auto pid = engine().engine_pid();
    if (!pid) return {};
    const std::string cmdline = read("/proc/" + std::to_string(*pid) + "/cmdline");
    const std::string flag = std::string("--private-dir") + '\0';
    const auto at = cmdline.find(flag);
    if (at == std::string::npos) return {};
    return cmdline.substr(at + flag.size(), cmdline.find('\0', at + flag.size()) - at - flag.size());
  }

  // The running engine's peak resident memory so far (VmHWM), in MB.
  static std::optional<std::uint64_t> engine_peak_resident_mb() {
    auto pid = engine().engine_pid();
    if (!pid) return std::nullopt;
    std::istringstream status(read("/proc/" + std::to_string(*pid) + "/status"));
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) >> 10;
    return std::nullopt;
  }
};

TEST_F(EngineProcess, DeepNestingIsRefusedOrSurvivedAndTheNextCommandWorks) {
  const std::string deep = nested_json("deep.json", 30000);
  const std::string deep_lines = nested_json("deep.jsonl", 30000);
  struct Case {
    std::string command;
    json args;
  };
  const std::vector<Case> cases = {
      {"execute_sql",
       {{"csvData", "a\n1\n"},
        {"sql", "SELECT length(json_structure(repeat('{\"a\":', 20000) || '1' || repeat('}', 20000))) FROM data"}}},
      {"get_file_metadata", {{"filePath", deep}}},
      {"get_file_metadata", {{"filePath", deep_lines}}},
      {"get_table_data", {{"filepath", deep}, {"page", 0}, {"pageSize", 10}}},
      {"convert_json_to_jsonl", {{"inputPath", deep}, {"outputPath", path("out.jsonl")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto r = invoke(c.command, c.args);
    // The file inputs are caught before the engine parses them.
    if (c.command != "execute_sql") {
      ASSERT_FALSE(r.ok());
      EXPECT_NE(r.error().find("nests deeper than"), std::string::npos) << r.error();
    }
    expect_engine_serves();
  }
  EXPECT_FALSE(std::filesystem::exists(path("out.jsonl")));
}

TEST_F(EngineProcess, AnEngineThatDiesMidJobAnswersAndIsReplaced) {
  std::promise<Outcome> answer;
  std::thread job([&] {
    answer.set_value(
        invoke("execute_sql", {{"csvData", "a\n1\n"}, {"sql", "SELECT count(*) FROM range(1000000000000)"}}));
  });
  std::optional<int> pid;
  for (int i = 0; i < 200 && !pid; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pid = engine().engine_pid();
  }
  ASSERT_TRUE(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::kill(*pid, SIGSEGV);
  Outcome r = answer.get_future().get();
  job.join();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), engine_ended_text("killed by signal 11 (Segmentation fault)"));
  expect_engine_serves();
  auto next = engine().engine_pid();
  ASSERT_TRUE(next);
  EXPECT_NE(*next, *pid);
}

// A query reads its file in place (or its copy): nothing is read before the
// query that the limit would have to make room for, whatever the file's size.
TEST_F(EngineProcess, FileQueriesGetThePlainTimeLimit) {
  ::setenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS", "2", 1);
  const std::string big = write("big.csv", "a\n1\n");
  std::filesystem::resize_file(big, (20u << 20) + 1);
  const std::string big_parquet = write("big.PARQUET", "");
  std::filesystem::resize_file(big_parquet, (20u << 20) + 1);
  const struct {
    json args;
    std::chrono::milliseconds limit;
  } cases[] = {
      {{{"csvData", "a\n1\n"}}, std::chrono::seconds(2)},
      {{{"inputPath", write("small.csv", "a\n1\n")}}, std::chrono::seconds(2)},
      {{{"inputPath", big}}, std::chrono::seconds(2)},
      {{{"inputPath", big_parquet}}, std::chrono::seconds(2)},
      {{{"inputPath", path("missing.csv")}}, std::chrono::seconds(2)},
      {{{"inputPath", 7}}, std::chrono::seconds(2)},
  };
  for (const auto& c : cases) EXPECT_EQ(sql_time_limit_for(c.args), c.limit) << c.args.dump();
}

// Every command is bounded by the same setting; pages and metadata get a
// shorter limit, the file commands the same allowance for what they read.
TEST_F(EngineProcess, EveryCommandHasATimeLimit) {
  ::setenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS", "40", 1);
  const std::string small = write("small.csv", "a\n1\n");
  const std::string big = write("big.csv", "a\n1\n");
  std::filesystem::resize_file(big, (130u << 20) + 1);  // 16 whole 8 MiB steps, 2 whole 64 MiB steps
  // A workbook's first command converts a sheet: one more second per whole MiB of the workbook.
  const std::string book = write("big.xlsx", "");
  std::filesystem::resize_file(book, (130u << 20) + 1);
  using std::chrono::seconds;
  const struct {
    std::string command;
    json args;
    std::chrono::milliseconds limit;
  } cases[] = {
      {"get_file_metadata", {{"filePath", small}}, seconds(10)},
      {"get_file_metadata", {{"filePath", big}}, seconds(12)},
      {"get_table_data", {{"filepath", big}, {"page", 3}, {"pageSize", 10}}, seconds(12)},
      {"execute_sql", {{"inputPath", big}, {"sql", "SELECT 1"}}, seconds(40)},
      {"save_table", {{"inputPath", big}, {"outputPath", "x.csv"}}, seconds(56)},
      {"split_table", {{"inputPath", small}, {"outputDir", "."}, {"numSplits", 2}}, seconds(40)},
      {"split_table", {{"csvData", std::string(9u << 20, 'a')}, {"outputDir", "."}, {"numSplits", 2}}, seconds(41)},
      {"join_files", {{"inputPaths", {big, big, small}}, {"outputPath", "x.csv"}}, seconds(72)},
      {"convert_json_to_jsonl", {{"inputPath", path("missing.json")}, {"outputPath", "x"}}, seconds(40)},
      {"get_file_metadata", {{"filePath", book}}, seconds(12 + 130)},
      {"get_table_data", {{"filepath", book}, {"page", 3}, {"pageSize", 10}}, seconds(12 + 130)},
      {"execute_sql", {{"inputPath", book}, {"sql", "SELECT 1"}}, seconds(40 + 130)},
      {"split_table", {{"inputPath", book}, {"outputDir", "."}, {"numSplits", 2}}, seconds(56 + 130)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(command_time_limit(c.command, c.args), c.limit) << c.command << " " << c.args.dump();
  // A short setting is not shortened further for pages; a long one is quartered.
  ::setenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS", "2", 1);
  EXPECT_EQ(command_time_limit("get_table_data", {{"filepath", small}}), seconds(2));
  ::setenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS", "12", 1);
  EXPECT_EQ(command_time_limit("get_file_metadata", {{"filePath", small}}), seconds(5));
}

TEST_F(EngineProcess, FileCommandsStopAtTheTimeLimitAndLeaveNothing) {
  std::string text = "id,name,score\n";
  for (int i = 0; i < 150000; ++i)
    text += std::to_string(i) + ",name " + std::to_string(i) + "," + std::to_string(i % 97) + ".5\n";
  ASSERT_LT(2 * text.size(), 8u << 20);  // no reading allowance, even for the join of two: the limit is the setting
  const std::string input = write("rows.csv", text);
  const std::string out = path("out");
  std::filesystem::create_directory(out);
  // A limit far shorter than any of these commands can take, even on an idle machine.
  ::setenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS", "0.001", 1);
  const struct {
    std::string command;
    json args;
  } cases[] = {
      {"save_table", {{"inputPath", input}, {"outputPath", out + "/saved.csv"}}},
      {"join_files", {{"inputPaths", {input, input}}, {"outputPath", out + "/joined.csv"}}},
      {"split_table", {{"inputPath", input}, {"outputDir", out}, {"numSplits", 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto r = invoke(c.command, c.args);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), time_limit_text(c.command, command_time_limit(c.command, c.args).count()));
    EXPECT_TRUE(std::filesystem::is_empty(out));
  }
  EXPECT_EQ(time_limit_text("save_table", 50),
            "Task execution error: save_table was stopped after the time limit of 1 second (setting "
            "GRIDWREN_SQL_TIME_LIMIT_SECONDS); nothing was changed");
  ::unsetenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS");
  expect_engine_serves();
}

TEST_F(EngineProcess, QueriesStopAtTheTimeLimit) {
  expect_engine_serves();
  const auto running = engine().engine_pid();
  ::setenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS", "1", 1);
  auto r = invoke("execute_sql", {{"csvData", "a\n1\n"}, {"sql", "SELECT count(*) FROM range(1000000000000)"}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), time_limit_text("execute_sql", 1000));
  // Stopped by the engine itself: the host did not have to end the process.
  EXPECT_EQ(engine().engine_pid(), running);
  ::unsetenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS");
  auto quick = invoke("execute_sql", {{"csvData", "a\n1\n2\n"}, {"sql", "SELECT sum(a) AS s FROM data"}});
  ASSERT_TRUE(quick.ok()) << quick.error();
  EXPECT_EQ(quick.value()["csvData"], "s\n3\n");
}

// A query over a file stops at the limit too, also while the file's copy is
// being written beside it (the copy belongs to no query and holds none up).
TEST_F(EngineProcess, AFileQueryStopsAtTheTimeLimitWhileItsCopyIsWritten) {
  std::string text = "id,v\n";
  for (int i = 0; i < 300000; ++i) text += std::to_string(i) + "," + std::to_string(i % 13) + "\n";
  const std::string csv = write("rows.csv", text);
  ASSERT_TRUE(invoke("get_file_metadata", {{"filePath", csv}}).ok());
  ::setenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS", "1", 1);
  const auto start = std::chrono::steady_clock::now();
  auto r = invoke("execute_sql", {{"inputPath", csv}, {"sql", "SELECT count(*) FROM data, range(100000000000)"}});
  const auto took = std::chrono::steady_clock::now() - start;
  ::unsetenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), time_limit_text("execute_sql", 1000));
  EXPECT_LT(took, std::chrono::milliseconds(2500));
  auto quick = invoke("execute_sql", {{"inputPath", csv}, {"sql", "SELECT sum(v) AS s FROM data"}});
  ASSERT_TRUE(quick.ok()) << quick.error();
}

TEST_F(EngineProcess, MemoryCeilingEndsInAnErrorNotACrash) {
  engine().configure({GW_TABLE_ENGINE_EXE, 1024});
  engine().end_engine();
  auto r = invoke("execute_sql",
                  {{"csvData", "a\n1\n"}, {"sql", "SELECT list(i || 'some padding text') FROM range(400000000) t(i)"}});
  engine().configure({GW_TABLE_ENGINE_EXE, 0});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().find("the table engine stopped"), std::string::npos) << r.error();
  engine().end_engine();
  expect_engine_serves();
}

// Memory DuckDB does not count (here the answer's text, 400 MB of it, while
// DuckDB itself holds one 20 MB chunk at a time) is held to the ceiling as
// well: the query is stopped with the out-of-memory text naming the ceiling,
// and the engine goes on serving.
TEST_F(EngineProcess, MemoryOutsideTheEnginesLimitIsHeldToTheCeiling) {
  engine().configure({GW_TABLE_ENGINE_EXE, 192});
  engine().end_engine();
  struct Restore {
    ~Restore() {
      engine().configure({GW_TABLE_ENGINE_EXE, 0});
      engine().end_engine();
    }
  } restore;
  expect_engine_serves();
  const auto pid = engine().engine_pid();
  auto r = invoke("execute_sql", {{"csvData", "a\n1\n"},
                                  {"maxRows", 100000},
                                  {"sql", "SELECT repeat('x', 10000) || i AS s FROM range(40000) t(i)"}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "SQL error: the query needs more memory than the engine's ceiling of 192 MB");
  EXPECT_EQ(engine().engine_pid(), pid);
  expect_engine_serves();
}

TEST(EngineMemoryPlan, DuckDbsShareLeavesRoomUnderTheCeiling) {
  using engine_process::plan_memory;
  constexpr std::uint64_t kMiB = 1 << 20;
  const struct {
    std::uint64_t ceiling_mb, baseline_mb;
    unsigned cores;
    std::uint64_t limit_mb;
    int threads;
  } cases[] = {
      {256, 40, 2, 144, 1},       // a low ceiling: one thread, as DuckDB needs ~125 MB each
      {1024, 40, 2, 656, 2},      // threads never more than cores
      {8192, 100, 16, 5394, 16},  // the usual ceiling keeps every core
      {64, 60, 4, 32, 1},         // a ceiling under what the process holds: DuckDB's minimum
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ceiling_mb) + " MB");
    const auto plan = plan_memory(c.ceiling_mb, {c.baseline_mb * kMiB, 900 * kMiB}, c.cores);
    EXPECT_EQ(plan.engine_limit_mb, c.limit_mb);
    EXPECT_EQ(plan.engine_threads, c.threads);
    EXPECT_EQ(plan.ceiling_bytes, c.ceiling_mb * kMiB);
    // Allocator pages are released before DuckDB's share is exceeded, never past the ceiling.
    EXPECT_EQ(plan.release_above_bytes, std::min(c.ceiling_mb, c.baseline_mb + c.limit_mb) * kMiB);
    // The address-space cap is far above anything resident, never below what is mapped already.
    EXPECT_GE(plan.address_space_bytes, 900 * kMiB + 4 * c.ceiling_mb * kMiB);
  }
}

// Files several times larger than the engine's memory ceiling are queried in
// place: an aggregate and a DISTINCT stream through DuckDB's limit or spill into
// the query's own folder, the engine's resident memory stays under the
// ceiling, and the spill folder is gone once the query is.
TEST_F(EngineProcess, FilesLargerThanTheMemoryCeilingAreQueried) {
  constexpr std::uint64_t kRows = 8000000;
  const std::string pq = path("wide.parquet");
  const std::string csv = path("wide.csv");
  {
    // About 860 MB as CSV and 870 MB as Parquet (uncompressed, so that the file
    // itself is that large).
    auto session = engine::open_session();
    ASSERT_TRUE(session.ok());
    const std::string rows =
        "SELECT i AS n, i % 7 AS g, repeat('x', 90) || i AS s FROM range(" + std::to_string(kRows) + ") t(i)";
    ASSERT_TRUE(
        (*session)
            ->exec("COPY (" + rows + ") TO " + engine::sql_literal(pq) + " (FORMAT parquet, COMPRESSION uncompressed)")
            .ok());
    ASSERT_TRUE((*session)->exec("COPY (" + rows + ") TO " + engine::sql_literal(csv) + " (FORMAT csv, HEADER)").ok());
  }
  for (const auto& file : {pq, csv}) ASSERT_GT(std::filesystem::file_size(file), 3 * (std::uint64_t{256} << 20));
  std::uint64_t count[7] = {}, sum[7] = {};
  for (std::uint64_t i = 0; i < kRows; ++i) ++count[i % 7], sum[i % 7] += i;
  std::string expected = "g,c,total,w\n";
  for (int g = 0; g < 7; ++g)
    expected += std::to_string(g) + "," + std::to_string(count[g]) + "," + std::to_string(sum[g]) + ",97\n";

  // No columnar copy: this is about the query's own memory.
  write("blocked", "");
  ::setenv("XDG_CACHE_HOME", path("blocked").c_str(), 1);
  struct Restore {
    std::filesystem::path cache;
    ~Restore() {
      engine().configure({GW_TABLE_ENGINE_EXE, 0});
      engine().end_engine();
      ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
  } restore{dir_ / "cache"};
  const std::string group_by =
      "SELECT g, count(*) AS c, sum(n) AS total, max(length(s)) AS w FROM data GROUP BY g ORDER BY g";
  const struct {
    std::uint64_t ceiling_mb;
    std::string file, sql, csv;
  } cases[] = {
      {256, pq, group_by, expected},
      {256, pq, "SELECT count(*) AS d FROM (SELECT DISTINCT n FROM data)", "d\n8000000\n"},
      {256, csv, group_by, expected},
      {256, csv, "SELECT count(*) AS d FROM (SELECT DISTINCT n % 1000000 FROM data)", "d\n1000000\n"},
      // DuckDB's hash table over eight million keys read from a CSV file fails
      // below a limit of about 384 MB, whatever spills.
      {768, csv, "SELECT count(*) AS d FROM (SELECT DISTINCT n FROM data)", "d\n8000000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ceiling_mb) + " MB, " + c.file + ": " + c.sql);
    // Each case in a fresh engine, so that its peak is this query's.
    engine().configure({GW_TABLE_ENGINE_EXE, c.ceiling_mb});
    engine().end_engine();
    auto r = invoke("execute_sql", {{"inputPath", c.file}, {"sql", c.sql}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value()["csvData"], c.csv);
    const auto peak_mb = engine_peak_resident_mb();
    ASSERT_TRUE(peak_mb);
    EXPECT_LT(*peak_mb, c.ceiling_mb);
  }
  // The queries' scratch folders, spill files included, are gone.
  for (const auto& e : std::filesystem::directory_iterator(engine_private_dir()))
    EXPECT_EQ(e.path().filename().string().rfind("gridwren-table-", 0), std::string::npos) << e.path();
}

// A sort of 4,000,000 texts of about 100 bytes must hold every value and
// spill. It used to fail now and then at a 1,024 MB ceiling: the ceiling
// capped address space, which DuckDB's allocator reserves far beyond what it uses.
TEST_F(EngineProcess, ATextSortOverTheCeilingSpills) {
  const std::string pq = path("wide.parquet");
  {
    auto session = engine::open_session();
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE((*session)
                    ->exec("COPY (SELECT repeat('x', 90) || i AS s FROM range(4000000) t(i)) TO " +
                           engine::sql_literal(pq) + " (FORMAT parquet, COMPRESSION zstd)")
                    .ok());
  }
  write("blocked", "");
  ::setenv("XDG_CACHE_HOME", path("blocked").c_str(), 1);
  engine().configure({GW_TABLE_ENGINE_EXE, 1024});
  engine().end_engine();
  auto r = invoke("execute_sql", {{"inputPath", pq}, {"sql", "SELECT s FROM data ORDER BY s DESC OFFSET 3999999"}});
  const auto peak_mb = engine_peak_resident_mb();
  engine().configure({GW_TABLE_ENGINE_EXE, 0});
  engine().end_engine();
  ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value()["csvData"], "s\n" + std::string(90, 'x') + "0\n");
  ASSERT_TRUE(peak_mb);
  EXPECT_LT(*peak_mb, 1024u);
}

TEST_F(EngineProcess, OnlyRegularFilesAreRead) {
  const std::string fifo = path("pipe.csv");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string fifo_json = path("pipe.json");
  ASSERT_EQ(::mkfifo(fifo_json.c_str(), 0600), 0);
  const std::string zero = path("zero.csv");
  std::filesystem::create_symlink("/dev/zero", zero);
  const std::string folder = path("folder.csv");
  std::filesystem::create_directory(folder);
  const std::string out = path("out");
  std::filesystem::create_directory(out);
  const std::string good = write("good.csv", "a\n1\n");
  const std::string not_file = "Not a regular file";
  const std::string is_dir = "Is a directory";

  struct Case {
    std::string command;
    json args;
    std::string expected;
  };
  std::vector<Case> cases;
  for (const auto& [input, why] : {std::pair{fifo, not_file}, {zero, not_file}, {folder, is_dir}}) {
    cases.push_back({"get_file_metadata", {{"filePath", input}}, "Failed to get file metadata: " + why});
    cases.push_back(
        {"get_table_data", {{"filepath", input}, {"page", 0}, {"pageSize", 5}}, "Failed to read CSV metadata: " + why});
    cases.push_back({"get_table_data",
                     {{"filepath", input}, {"page", 0}, {"pageSize", 5}, {"totalRows", 3}, {"columnNames", {"a"}}},
                     "[" + std::filesystem::path(input).filename().string() + "] Failed to read CSV: " + why});
    cases.push_back({"execute_sql",
                     {{"inputPath", input}, {"sql", "SELECT * FROM data"}},
                     "[" + std::filesystem::path(input).filename().string() + "] Failed to read CSV: " + why});
    cases.push_back({"split_table",
                     {{"inputPath", input}, {"outputDir", out}, {"numSplits", 2}},
                     "Failed to count CSV rows: " + why});
    cases.push_back(
        {"save_table", {{"inputPath", input}, {"outputPath", out + "/saved.csv"}}, "Failed to read CSV: " + why});
    cases.push_back({"join_files",
                     {{"inputPaths", {good, input}}, {"outputPath", out + "/joined.csv"}},
                     "Failed to read CSV " + input + ": " + why});
  }
  cases.push_back({"convert_json_to_jsonl",
                   {{"inputPath", fifo_json}, {"outputPath", out + "/x.jsonl"}},
                   "Failed to open JSON file: " + not_file});
  cases.push_back({"get_file_metadata", {{"filePath", fifo_json}}, "Failed to get file metadata: " + not_file});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    auto r = invoke(c.command, c.args);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind(c.expected, 0), 0u) << r.error();
  }
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

TEST_F(EngineProcess, PathsAreNotGlobPatterns) {
  const std::string odd = write("report[1].csv", "name\nbracketed\n");
  write("report1.csv", "name\nplain\nother\n");
  const std::string star = write("all*.csv", "name\nstarred\n");
  auto meta = invoke("get_file_metadata", {{"filePath", odd}});
  ASSERT_TRUE(meta.ok()) << meta.error();
  EXPECT_EQ(meta.value()["num_rows"], 1);
  auto sql = invoke("execute_sql", {{"inputPath", odd}, {"sql", "SELECT name FROM data"}});
  ASSERT_TRUE(sql.ok()) << sql.error();
  EXPECT_EQ(sql.value()["csvData"], "name\nbracketed\n");
  auto starred = invoke("execute_sql", {{"inputPath", star}, {"sql", "SELECT count(*) AS n FROM data"}});
  ASSERT_TRUE(starred.ok()) << starred.error();
  EXPECT_EQ(starred.value()["csvData"], "n\n1\n");
  const std::string json_odd = write("list[2].json", "[{\"v\": 7}]");
  write("list2.json", "[{\"v\": 1}, {\"v\": 2}]");
  auto page = invoke("get_table_data", {{"filepath", json_odd}, {"page", 0}, {"pageSize", 10}});
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ(page.value()["data"]["v"], json::array({7}));
}

TEST_F(EngineProcess, TheEnginesOwnFoldersAreNotReadableFromSql) {
  const std::string csv = write("t.csv", "a\n1\n");
  auto where = invoke("execute_sql", {{"inputPath", csv},
                                      {"sql",
                                       "SELECT current_setting('temp_directory') AS t, "
                                       "current_setting('secret_directory') AS s, "
                                       "current_setting('home_directory') AS h FROM data"}});
  ASSERT_TRUE(where.ok()) << where.error();
  const std::string text = where.value()["csvData"];
  const char* home = std::getenv("HOME");
  if (home != nullptr && std::string(home).size() > 1) {
    EXPECT_EQ(text.find(home), std::string::npos) << text;
  }
  // Plant files in the engine's private folders and try to read them back.
  auto pid = engine().engine_pid();
  ASSERT_TRUE(pid);
  const std::string cmdline = read("/proc/" + std::to_string(*pid) + "/cmdline");
  const std::string flag = std::string("--private-dir") + '\0';
  const auto at = cmdline.find(flag);
  ASSERT_NE(at, std::string::npos);
  const std::string private_dir =
      cmdline.substr(at + flag.size(), cmdline.find('\0', at + flag.size()) - at - flag.size());
  const std::string temp_dir = private_dir + "/spill";
  const std::string secret_dir = private_dir + "/secrets";
  ASSERT_TRUE(std::filesystem::is_directory(temp_dir));
  std::ofstream(temp_dir + "/planted.csv") << "secret\n42\n";
  std::ofstream(secret_dir + "/planted.csv") << "secret\n42\n";
  std::ofstream(private_dir + "/planted.csv") << "secret\n42\n";
  for (const std::string& sql :
       {"SELECT * FROM read_csv('" + temp_dir + "/planted.csv')",
        "SELECT * FROM read_text('" + temp_dir + "/planted.csv')", "SELECT * FROM glob('" + temp_dir + "/*')",
        "SELECT * FROM read_text('" + secret_dir + "/planted.csv')",
        "SELECT * FROM read_text('" + private_dir + "/planted.csv')",
        std::string("SELECT * FROM read_text('planted.csv')"), "SELECT * FROM read_text('" + csv + "')"}) {
    SCOPED_TRACE(sql);
    auto r = invoke("execute_sql", {{"inputPath", csv}, {"sql", sql}});
    EXPECT_FALSE(r.ok()) << r.value().dump();
  }
}

}  // namespace
}  // namespace gw::table::testing
