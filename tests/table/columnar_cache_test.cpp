// Columnar copies for SQL: written in the background after a table is opened
// or first queried, the same answers, types and errors as reading the file in
// place, never used once the file changed or the copy is damaged, kept across
// engine restarts, and the sandbox exactly as strict with a copy in place.
#include "commands/table/analytics/columnar_cache.h"
#include "commands/table/engine/duck.h"
#include "table_harness.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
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

  // The background builder writes the copy some time after the request (at
  // low priority: on a busy machine that takes a while).
  bool wait_for_copies(std::size_t n) const {
    for (int i = 0; i < 2400; ++i) {
      if (copies().size() == n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return copies().size() == n;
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
    ASSERT_TRUE(wait_for_copies(1)) << c.name;
    for (std::size_t i = 0; i < std::size(queries); ++i)
      EXPECT_EQ(sql(file, queries[i]), first[i]) << c.name << ": " << queries[i];
    EXPECT_FALSE(first[0].is_string()) << c.name << ": " << first[0];
  }
}

// Every query gives the same answer, types and error text whether `data` is
// the file read in place or its columnar copy. Without a cache folder no copy
// can be written, so the first pass reads every file in place.
TEST_F(ColumnarCache, TheFileInPlaceAndItsCopyAnswerAlike) {
  std::string zeros = "id,code\n";
  for (int i = 0; i < 1200; ++i) zeros += std::to_string(i) + "," + (i == 1100 ? "007" : std::to_string(i % 50)) + "\n";
  struct File {
    const char* name;
    std::string content;
  } files[] = {
      {"quoted.csv", csv_fixture("\n", true)},
      {"crlf.csv", csv_fixture("\r\n", false)},
      {"short.csv", "id,grp,note\n1,a,x\n2,b\n3,a,\"\"\n4,,y\n"},
      {"zeros.csv", zeros},
      {"t.json", R"([{"id": 1, "grp": "a", "note": 5}, {"id": 2, "grp": "b", "note": "x\ny"}, {"id": 3, "grp": "a"}])"},
      {"t.jsonl", "{\"id\": 1, \"grp\": \"a\", \"note\": 2.5}\n{\"id\": 2, \"grp\": \"b\", \"note\": \"y,z\"}\n"},
  };
  const std::string queries[] = {
      "SELECT typeof(COLUMNS(*)) FROM data LIMIT 1",
      "SELECT * FROM data ORDER BY id LIMIT 4",
      "SELECT grp, count(*) AS n, sum(id) AS s FROM data GROUP BY ALL ORDER BY ALL",
      "SELECT * FROM data WHERE id % 97 = 3 ORDER BY id DESC",
      "SELECT sum(code) AS s, max(code) AS m FROM data",
      "SELECT nope FROM data",
      "SELECT rowid FROM data",
  };
  const std::string cache_home = dir_ / "cache";
  write("blocked", "a file where the cache folder would go");
  std::map<std::string, std::vector<json>> in_place;
  ::setenv("XDG_CACHE_HOME", (dir_ / "blocked").c_str(), 1);
  for (const auto& f : files) {
    const auto file = write(f.name, f.content);
    for (const auto& q : queries) in_place[f.name].push_back(sql(file, q));
  }
  ::setenv("XDG_CACHE_HOME", cache_home.c_str(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder()));
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    std::filesystem::remove_all(folder());
    const auto file = path(f.name);
    ASSERT_TRUE(invoke("get_file_metadata", {{"filePath", file}}).ok());
    ASSERT_TRUE(wait_for_copies(1));
    for (std::size_t i = 0; i < std::size(queries); ++i)
      EXPECT_EQ(sql(file, queries[i]), in_place[f.name][i]) << queries[i];
    // The answers are the file's, not just equal to each other.
    EXPECT_TRUE(in_place[f.name][1].is_object()) << in_place[f.name][1];
    EXPECT_EQ(in_place[f.name][6], json("Column or table 'rowid' not found. Remember to use 'data' as the table name "
                                        "(e.g., SELECT * FROM data)."));
  }
  // Short rows read as missing, "" as empty text; a leading zero past the
  // inference rows reads as the number it writes.
  EXPECT_EQ(in_place["short.csv"][1]["csvData"], "id,grp,note\n1,a,x\n2,b,\n3,a,\"\"\n4,,y\n");
  EXPECT_EQ(in_place["zeros.csv"][0]["csvData"], "id,code\nBIGINT,BIGINT\n");
  EXPECT_EQ(in_place["t.json"][0]["csvData"], "id,grp,note\nBIGINT,VARCHAR,VARCHAR\n");
  EXPECT_EQ(in_place["crlf.csv"][3]["csvData"].get<std::string>().rfind(
                "id,grp,note\n2913,b,n\n2816,a,\"two\nlines, 2816\"\n", 0),
            0u)
      << in_place["crlf.csv"][3];
}

// A file that fails to parse somewhere a query never reads answers that
// query (it is read in place, and no copy of it can be written); a query that
// reads the bad part gets the file's error, worded as loading it always was.
TEST_F(ColumnarCache, ABadValueFailsOnlyTheQueriesThatReadIt) {
  std::string rows = "a,b,c\n";
  for (int i = 1; i < 1500; ++i) rows += std::to_string(i) + ",z," + (i == 1400 ? "oops" : std::to_string(i)) + "\n";
  const auto file = write("late.csv", rows);
  EXPECT_EQ(sql(file, "SELECT sum(a) AS s FROM data")["csvData"], "s\n1124250\n");
  EXPECT_EQ(sql(file, "SELECT sum(c) AS s FROM data"),
            json("[late.csv] Failed to parse CSV data at row 1401. Check for "
                 "formatting issues like mismatched quotes or inconsistent "
                 "delimiters."));
  const auto bad_jsonl = write("bad.jsonl", "{\"n\": 1}\n{\"n\": 2\n{\"n\": 3}\n");
  const json jsonl = sql(bad_jsonl, "SELECT sum(n) AS s FROM data");
  ASSERT_TRUE(jsonl.is_string()) << jsonl;
  EXPECT_EQ(jsonl.get<std::string>().rfind("[bad.jsonl] Failed to read JSONL file: ", 0), 0u) << jsonl;
  // The engine's text names the user's file, not the link the engine read it through.
  EXPECT_NE(jsonl.get<std::string>().find("\"" + bad_jsonl + "\""), std::string::npos) << jsonl;
  EXPECT_EQ(sql(file, "SELECT sum(a) AS s FROM data")["csvData"], "s\n1124250\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(copies().empty());
}

// A query that arrives while the copy is being written reads the file and is
// answered; the copy is then in place for the next one.
TEST_F(ColumnarCache, AQueryDuringTheBuildReadsTheFile) {
  std::string text = "id,grp,note\n";
  for (int i = 0; i < 400000; ++i)
    text += std::to_string(i) + "," + (i % 3 ? "a" : "b") + ",some text " + std::to_string(i) + "\n";
  const auto file = write("big.csv", text);
  ASSERT_TRUE(invoke("get_file_metadata", {{"filePath", file}}).ok());
  EXPECT_EQ(sql(file, "SELECT grp, count(*) AS n FROM data GROUP BY grp ORDER BY grp")["csvData"],
            "grp,n\na,266666\nb,133334\n");
  ASSERT_TRUE(wait_for_copies(1));
  EXPECT_EQ(sql(file, "SELECT grp, count(*) AS n FROM data GROUP BY grp ORDER BY grp")["csvData"],
            "grp,n\na,266666\nb,133334\n");
}

TEST_F(ColumnarCache, AChangedFileOrADamagedCopyIsNotUsed) {
  const auto file = write("t.csv", csv_fixture("\n", true));
  const std::string query = "SELECT count(*) AS n, max(id) AS m FROM data";
  ASSERT_EQ(sql(file, query)["csvData"], "n,m\n3000,2999\n");
  ASSERT_TRUE(wait_for_copies(1));
  const std::string old_copy = copies()[0];
  ASSERT_EQ(sql(file, query)["csvData"], "n,m\n3000,2999\n");

  write("t.csv", "id,grp,note\n7,a,n\n");
  EXPECT_EQ(sql(file, query)["csvData"], "n,m\n1,7\n");
  for (int i = 0; i < 2400 && (copies().size() != 1 || copies()[0] == old_copy); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(copies().size(), 1u);
  EXPECT_NE(copies()[0], old_copy);  // the stale copy is gone, a new one is kept

  // A copy cut short, or with changed bytes in its blocks, is not read; the
  // next query writes a new one.
  for (const std::uintmax_t size : {std::uintmax_t{100000}, std::uintmax_t{10}}) {
    ASSERT_TRUE(wait_for_copies(1));
    std::filesystem::resize_file(copies()[0], std::min(size, std::filesystem::file_size(copies()[0]) / 2));
    EXPECT_EQ(sql(file, query)["csvData"], "n,m\n1,7\n") << size;
    EXPECT_EQ(sql(file, query)["csvData"], "n,m\n1,7\n") << size;
  }
  ASSERT_TRUE(wait_for_copies(1));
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
    // The copy of the first contents is in place before the edit.
    const auto copy = analytics::columnar_copy_of(file);
    ASSERT_TRUE(copy);
    for (int i = 0; i < 2400 && !std::filesystem::exists(copy->file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(copy->file));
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
  ASSERT_TRUE(wait_for_copies(1));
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
  ASSERT_TRUE(wait_for_copies(1));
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
