// Bounds on one record: a row longer than the bound or a header of more
// columns than the bound fails every command at once with the same words,
// instead of holding a gigabyte-long line in memory for minutes.
#include "commands/table/engine_process/engine_client.h"
#include "table_harness.h"

#include <filesystem>
#include <set>

namespace gw::table::testing {
namespace {

class RecordBoundsTest : public TableHarness {
 protected:
  void TearDown() override {
    ::unsetenv("GRIDWREN_CSV_MAX_ROW_BYTES");
    ::unsetenv("GRIDWREN_CSV_MAX_COLUMNS");
    engine().end_engine();  // the next engine reads the default bounds
    TableHarness::TearDown();
  }

  // The engine reads its settings when it starts.
  void bound(const char* row_bytes, const char* columns) {
    ::setenv("GRIDWREN_CSV_MAX_ROW_BYTES", row_bytes, 1);
    ::setenv("GRIDWREN_CSV_MAX_COLUMNS", columns, 1);
    engine().end_engine();
  }

  // Every command that reads a CSV file, over `file`.
  std::vector<std::pair<std::string, json>> every_reader(const std::string& file) {
    const std::string out = path("out");
    std::filesystem::create_directories(out);
    return {
        {"get_file_metadata", {{"filePath", file}}},
        {"get_table_data", {{"filepath", file}, {"page", 0}, {"pageSize", 10}}},
        {"execute_sql", {{"inputPath", file}, {"sql", "SELECT count(*) FROM data"}}},
        {"save_table", {{"inputPath", file}, {"outputPath", out + "/saved.csv"}}},
        {"split_table", {{"inputPath", file}, {"outputDir", out}, {"numSplits", 2}}},
        {"join_files", {{"inputPaths", {file, file}}, {"outputPath", out + "/joined.csv"}}},
    };
  }

  static std::string columns_csv(int columns) {
    std::string header, row;
    for (int c = 0; c < columns; ++c) {
      header += (c ? ",c" : "c") + std::to_string(c);
      row += (c ? ",1" : "1");
    }
    return header + "\n" + row + "\n" + row + "\n";
  }
};

TEST_F(RecordBoundsTest, ALongRowOrAWideHeaderFailsEveryCommandAlike) {
  bound("4096", "50");
  struct Case {
    const char* what;
    std::string file;
    std::string expected;            // what the error holds
    std::set<std::string> commands;  // empty: every reader
  } cases[] = {
      // (A split of it has no data row to write: it writes nothing and succeeds.)
      {"a header with no line break",
       write("header.csv", std::string(20000, 'h')),
       "a row longer than 4096 bytes (the header; setting GRIDWREN_CSV_MAX_ROW_BYTES)",
       {"get_file_metadata", "get_table_data", "execute_sql", "save_table", "join_files"}},
      {"a long third row",
       write("row.csv", "a,b\n1,2\n3,4\n5," + std::string(5000, 'x') + "\n7,8\n"),
       "a row longer than 4096 bytes (row 3; setting GRIDWREN_CSV_MAX_ROW_BYTES)",
       {"execute_sql", "save_table", "join_files"}},
      // The parts are read on their own, so the row is counted within its part.
      {"a long row in the second part",
       write("part.csv", "a,b\n1,2\n3,4\n5," + std::string(5000, 'x') + "\n7,8\n"),
       "a row longer than 4096 bytes (row 1; setting GRIDWREN_CSV_MAX_ROW_BYTES)",
       {"split_table"}},
      {"a page holding a long row",
       write("page.csv", "a,b\n1," + std::string(9000, 'y') + "\n"),
       "a row longer than 4096 bytes (row 1; setting GRIDWREN_CSV_MAX_ROW_BYTES)",
       {"get_table_data"}},
      {"an open quote that runs to the end",
       write("quote.csv", "a,b\n1,\"" + std::string(6000, 'q')),
       "a row longer than 4096 bytes (row 1; setting GRIDWREN_CSV_MAX_ROW_BYTES)",
       {"get_table_data", "execute_sql", "save_table", "join_files"}},
      {"more columns than the bound",
       write("wide.csv", columns_csv(60)),
       "more than 50 columns (60; setting GRIDWREN_CSV_MAX_COLUMNS)",
       {}},
  };
  for (const auto& c : cases) {
    for (const auto& [command, args] : every_reader(c.file)) {
      if (!c.commands.empty() && c.commands.count(command) == 0) continue;
      SCOPED_TRACE(std::string(c.what) + ": " + command);
      auto r = invoke(command, args);
      ASSERT_FALSE(r.ok());
      EXPECT_NE(r.error().find(c.expected), std::string::npos) << r.error();
      EXPECT_TRUE(std::filesystem::is_empty(path("out")));
    }
  }
  // Text handed over directly is held to the column bound too.
  auto r = invoke("execute_sql", {{"csvData", columns_csv(51)}, {"sql", "SELECT 1"}});
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("more than 50 columns (51;"), std::string::npos) << r.error();
}

TEST_F(RecordBoundsTest, FilesWithinTheBoundsReadAsBefore) {
  bound("4096", "50");
  const std::string file = write("fits.csv", columns_csv(50) + std::string(4000, 'x') + "\n");
  auto meta = invoke("get_file_metadata", {{"filePath", file}});
  ASSERT_TRUE(meta.ok()) << meta.error();
  EXPECT_EQ(meta.value()["column_names"].size(), 50u);
  EXPECT_EQ(meta.value()["num_rows"], 3);
  auto sql = invoke("execute_sql", {{"csvData", columns_csv(50)}, {"sql", "SELECT sum(c49) AS s FROM data"}});
  ASSERT_TRUE(sql.ok()) << sql.error();
  EXPECT_EQ(sql.value()["csvData"], "s\n2\n");
}

// The default bound holds against the size that made a command busy for
// minutes: a quarter-gigabyte header with no line break (a sparse file).
TEST_F(RecordBoundsTest, AHugeLineFailsUnderTheDefaultBound) {
  const std::string file = path("huge.csv");
  write_raw(file, "");
  std::filesystem::resize_file(file, 256u << 20);
  for (const char* command : {"get_file_metadata", "get_table_data", "save_table"}) {
    SCOPED_TRACE(command);
    json args = std::string(command) == "get_table_data" ? json{{"filepath", file}, {"page", 0}, {"pageSize", 10}}
                : std::string(command) == "save_table"   ? json{{"inputPath", file}, {"outputPath", path("s.csv")}}
                                                         : json{{"filePath", file}};
    auto r = invoke(command, args);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("a row longer than 2097152 bytes (the header;"), std::string::npos) << r.error();
  }
  EXPECT_FALSE(std::filesystem::exists(path("s.csv")));
}

}  // namespace
}  // namespace gw::table::testing
