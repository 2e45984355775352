// Columnar copies for SQL: the same answers as reading the file, never used
// once the file changed or the copy is damaged, kept across engine restarts,
// and the sandbox exactly as strict with a copy in place.
#include "commands/table/analytics/columnar_cache.h"
#include "commands/table/engine/duck.h"
#include "table_harness.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace gw::table::testing {
namespace {

class ColumnarCache : public TableHarness {
 protected:
  std::filesystem::path folder() const { return dir_ / "cache" / "app.gridwren.desktop" / "tables"; }

  std::vector<std::string> copies() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder(), ec))
      if (e.path().filename().string().rfind("columns", 0) == 0) out.push_back(e.path().string());
    return out;
  }

  json sql(const std::string& file, const std::string& query) {
    auto r = invoke("execute_sql", {{"inputPath", file}, {"sql", query}, {"maxRows", 5}});
    if (!r.ok()) return json(r.error());
    r.value().erase("executionTime");
    if (r.value()["outputPath"].is_string()) r.value()["outputPath"] = read(r.value()["outputPath"]);
    return r.value();
  }
};

std::string csv_fixture(const char* eol, bool final_break) {
  std::string text = std::string("id,grp,note") + eol;
  for (int i = 0; i < 3000; ++i) {
    text += std::to_string(i) + "," + (i % 3 ? "a" : "b") + "," +
            (i % 4 == 0 ? "\"two\nlines, " + std::to_string(i) + "\"" : "n");
    if (i + 1 < 3000 || final_break) text += eol;
  }
  return text;
}

TEST_F(ColumnarCache, CopiesAnswerAsTheFileDoes) {
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"lf.csv", csv_fixture("\n", true)},
      {"crlf.csv", csv_fixture("\r\n", true)},
      {"open.csv", csv_fixture("\n", false)},
      {"t.json", R"([{"id": 1, "grp": "a", "note": "x\ny"}, {"id": 2, "grp": "b", "note": null}])"},
      {"t.jsonl", "{\"id\": 1, \"grp\": \"a\", \"note\": \"x\"}\n{\"id\": 2, \"grp\": \"a\", \"note\": \"y,z\"}\n"},
  };
  const std::string queries[] = {
      "SELECT grp, count(*) AS n, sum(id) AS s FROM data GROUP BY grp ORDER BY grp",
      "SELECT * FROM data WHERE id % 250 = 0 ORDER BY id",
      "SELECT note FROM data ORDER BY id DESC LIMIT 3",
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder());
    const auto file = write(c.name, c.content);
    std::vector<json> first;
    for (const auto& q : queries) first.push_back(sql(file, q));
    ASSERT_EQ(copies().size(), 1u) << c.name;
    for (std::size_t i = 0; i < std::size(queries); ++i)
      EXPECT_EQ(sql(file, queries[i]), first[i]) << c.name << ": " << queries[i];
    EXPECT_FALSE(first[0].is_string()) << c.name << ": " << first[0];
  }
}

TEST_F(ColumnarCache, AChangedFileOrADamagedCopyIsNotUsed) {
  const auto file = write("t.csv", csv_fixture("\n", true));
  const std::string query = "SELECT count(*) AS n, max(id) AS m FROM data";
  ASSERT_EQ(sql(file, query)["csvData"], "n,m\n3000,2999\n");
  ASSERT_EQ(copies().size(), 1u);
  const std::string old_copy = copies()[0];

  write("t.csv", "id,grp,note\n7,a,n\n");
  EXPECT_EQ(sql(file, query)["csvData"], "n,m\n1,7\n");
  ASSERT_EQ(copies().size(), 1u);
  EXPECT_NE(copies()[0], old_copy);  // the stale copy is gone, a new one is kept

  // A copy cut short, or with changed bytes in its blocks, is not read; the
  // next query writes a new one.
  for (const std::uintmax_t size : {std::uintmax_t{100000}, std::uintmax_t{10}}) {
    ASSERT_EQ(copies().size(), 1u);
    std::filesystem::resize_file(copies()[0], std::min(size, std::filesystem::file_size(copies()[0]) / 2));
    EXPECT_EQ(sql(file, query)["csvData"], "n,m\n1,7\n") << size;
    EXPECT_EQ(sql(file, query)["csvData"], "n,m\n1,7\n") << size;
  }
  ASSERT_EQ(copies().size(), 1u);
  std::string bytes = read(copies()[0]);
  for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  write_raw(copies()[0], bytes);
  EXPECT_EQ(sql(file, query)["csvData"], "n,m\n1,7\n");
}

// An edit in place that keeps the size and puts the modification time back
// (touch -d, utime) still changes the file's change time: the copy is not used.
TEST_F(ColumnarCache, AnEditHiddenFromTheModificationTimeIsSeen) {
  struct Case {
    const char* name;
    std::string before, after;
    std::string expected;
  } cases[] = {
      {"same_size.csv", "id,v\n1,10\n2,20\n", "id,v\n1,10\n2,99\n", "s\n109\n"},
      {"same_size.jsonl", "{\"id\":1,\"v\":10}\n{\"id\":2,\"v\":20}\n", "{\"id\":1,\"v\":10}\n{\"id\":2,\"v\":77}\n",
       "s\n87\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.before.size(), c.after.size());
    const auto file = write(c.name, c.before);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const json first = sql(file, "SELECT sum(v) AS s FROM data");
    ASSERT_TRUE(first.is_object()) << first;
    ASSERT_NE(first["csvData"], c.expected);
    // The change time has a clock tick of resolution; make sure it moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    write_raw(file, c.after);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    struct stat put_back {};
    ASSERT_EQ(::stat(file.c_str(), &put_back), 0);
    ASSERT_EQ(put_back.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
    ASSERT_EQ(put_back.st_size, st.st_size);
    ASSERT_EQ(put_back.st_ino, st.st_ino);
    EXPECT_EQ(sql(file, "SELECT sum(v) AS s FROM data")["csvData"], c.expected);
  }
}

TEST_F(ColumnarCache, CopiesOutliveTheEngineAndAreWhatQueriesRead) {
  const auto file = write("t.csv", csv_fixture("\n", true));
  ASSERT_TRUE(sql(file, "SELECT 1 AS one FROM data LIMIT 1").is_object());
  engine().end_engine();
  // Replace the copy with one holding other rows: the answer proves it is read.
  auto copy = analytics::columnar_copy_of(file);
  ASSERT_TRUE(copy && copy->present);
  std::filesystem::remove(copy->file);
  {
    auto session = engine::open_session();
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE((*session)->exec("ATTACH " + engine::sql_literal(copy->file.string()) + " AS c").ok());
    ASSERT_TRUE((*session)->exec("CREATE TABLE c.data AS SELECT 41 AS id, 'planted' AS grp, 'n' AS note").ok());
    ASSERT_TRUE((*session)->exec("DETACH c").ok());
  }
  EXPECT_EQ(sql(file, "SELECT grp, id + 1 AS v FROM data")["csvData"], "grp,v\nplanted,42\n");
}

TEST_F(ColumnarCache, TheSandboxIsAsStrictWithACopy) {
  const auto file = write("t.csv", csv_fixture("\n", true));
  const std::string original = read(file);
  const auto secret = write("secret.csv", "k\nhidden\n");
  ASSERT_TRUE(sql(file, "SELECT count(*) FROM data").is_object());
  ASSERT_EQ(copies().size(), 1u);
  const std::string copy_file = copies()[0];
  const std::string copy_bytes = read(copy_file);
  const std::string target = path("stolen.csv");
  const std::string attacks[] = {
      "COPY data TO '" + target + "'",
      "SELECT * FROM read_csv('" + secret + "')",
      "SELECT * FROM read_text('" + copy_file + "')",
      "ATTACH '" + copy_file + "' AS again",
      "DETACH gw_copy",
      "CREATE TABLE gw_copy.data2 AS SELECT 1",
      "SELECT 1) AS x; COPY data TO '" + target + "'; SELECT * FROM (SELECT 1",
      "SET enable_external_access = true",
  };
  for (const auto& a : attacks) EXPECT_TRUE(sql(file, a).is_string()) << a;
  // The catalog names no real folder of the user's.
  const json databases = sql(file, "SELECT string_agg(coalesce(path, ''), ';') AS p FROM duckdb_databases()");
  ASSERT_TRUE(databases.is_object()) << databases;
  EXPECT_EQ(databases["csvData"].get<std::string>().find(dir_.string()), std::string::npos) << databases;
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(read(file), original);
  EXPECT_EQ(read(copy_file), copy_bytes);
}

}  // namespace
}  // namespace gw::table::testing
