// execute_sql: results, limits, result files, wording, the sandbox and the dialect.
#include "commands/table/analytics/execute_sql.h"
#include "commands/table/analytics/sql_sandbox.h"
#include "commands/table/engine/duck.h"
#include "table_harness.h"

#include <filesystem>
#include <functional>

namespace gw::table::testing {
namespace {

using Sql = TableHarness;

// Values of n run from 0 to rows - 1 and the groups alternate, starting with "even". Tests work
// out their expected sums from this: 10 rows give 0+2+4+6+8 = 20 for even and 25 for odd.
std::string series_csv(int rows) {
  std::string text = "n,grp\n";
  for (int i = 0; i < rows; ++i) text += std::to_string(i) + "," + (i % 2 ? "odd" : "even") + "\n";
  return text;
}

// The header line counts too, so a result of 100 rows has 101 lines. A line break inside a quoted
// value would also count, but the results measured here hold only numbers.
std::size_t line_count(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

TEST_F(Sql, GroupByOverAFile) {
  const auto csv = write("t.csv", series_csv(10));
  auto r = invoke("execute_sql",
                  {{"inputPath", csv}, {"sql", "SELECT grp, SUM(n) AS total FROM data GROUP BY grp ORDER BY grp"}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value()["csvData"], "grp,total\neven,20\nodd,25\n");
  // A result that fits inline has a null path, so a caller can tell from this field whether there
  // is more to read.
  EXPECT_TRUE(r.value()["outputPath"].is_null());
  EXPECT_TRUE(r.value()["executionTime"].is_number_float());
  EXPECT_GT(r.value()["executionTime"].get<double>(), 0.0);
}

TEST_F(Sql, InlineLimitAndFullResultFile) {
  // One row more than the inline limit that applies when maxRows is not given, so the same data
  // serves both sides of the boundary.
  const std::string data = series_csv(101);
  auto exactly = invoke("execute_sql", {{"csvData", data}, {"sql", "SELECT n FROM data LIMIT 100"}});
  ASSERT_TRUE(exactly.ok()) << exactly.error();
  // 100 rows and the header: a result exactly at the limit is complete inline and needs no file.
  EXPECT_EQ(line_count(exactly.value()["csvData"]), 101u);
  EXPECT_TRUE(exactly.value()["outputPath"].is_null());

  auto over = invoke("execute_sql", {{"csvData", data}, {"sql", "SELECT n FROM data"}});
  ASSERT_TRUE(over.ok()) << over.error();
  // The inline text is cut to 100 rows and the header, the same 101 lines as before, so its length
  // alone does not show the cut. The path does, and the file holds all 101 rows in 102 lines.
  EXPECT_EQ(line_count(over.value()["csvData"]), 101u);
  const std::string file = over.value()["outputPath"];
  // Result files go below the harness's own data directory, so the test does not touch the user's.
  EXPECT_EQ(std::filesystem::path(file).parent_path(), dir_ / "data" / "app.gridwren.desktop" / "query_results");
  EXPECT_EQ(line_count(read(file)), 102u);
  EXPECT_EQ(read(file).substr(0, 4), "n\n0\n");

  // An explicit maxRows replaces the default: three rows match, two come back inline and the file
  // holds all three.
  auto small = invoke("execute_sql", {{"csvData", data}, {"sql", "SELECT n FROM data WHERE n < 3"}, {"maxRows", 2}});
  ASSERT_TRUE(small.ok());
  EXPECT_EQ(small.value()["csvData"], "n\n0\n1\n");
  EXPECT_EQ(read(small.value()["outputPath"]), "n\n0\n1\n2\n");

  // A query without matching rows succeeds and still returns its header, so the columns remain
  // known.
  auto empty = invoke("execute_sql", {{"csvData", data}, {"sql", "SELECT n FROM data WHERE n < 0"}});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value()["csvData"], "n\n");
}

// The answer streams: the inline text stops at maxRows wherever that falls in
// the engine's chunks, the file gets every row in the query's order, and a
// query that fails part-way leaves no file.
TEST_F(Sql, LargeResultsStreamToTheirFile) {
  // The 5000 rows are asked for in descending order, so rows written in the order of the input
  // would not match the expected text.
  const auto csv = write("big.csv", series_csv(5000));
  auto r =
      invoke("execute_sql", {{"inputPath", csv}, {"sql", "SELECT n FROM data ORDER BY n DESC"}, {"maxRows", 3000}});
  ASSERT_TRUE(r.ok()) << r.error();
  std::string expected = "n\n";
  for (int i = 4999; i >= 0; --i) expected += std::to_string(i) + "\n";
  const std::string inline_csv = r.value()["csvData"];
  // The prefix check alone would pass for an empty string; the line count after it fixes the
  // length at 3000 rows and the header.
  EXPECT_EQ(inline_csv, expected.substr(0, inline_csv.size()));
  EXPECT_EQ(line_count(inline_csv), 3001u);
  EXPECT_EQ(read(r.value()["outputPath"]), expected);

  const auto results = dir_ / "data" / "app.gridwren.desktop" / "query_results";
  // The successful query above already made this directory and left a file in it, so the test
  // compares counts instead of expecting an empty directory.
  const auto files_before = std::distance(std::filesystem::directory_iterator(results), {});
  // The cast fails on row 4500, after the first chunks went to the file.
  std::string text = "s\nskip\n";
  // The leading "skip" makes s a text column, so the file itself reads well and the "x" fails only
  // in the query's cast. The WHERE clause drops "skip", which the cast could not convert either.
  for (int i = 1; i < 5000; ++i) text += (i == 4500 ? std::string("x") : std::to_string(i)) + "\n";
  // With a limit of 10 the result outgrows its inline part long before row 4500, so a file is
  // already in use when the cast fails.
  auto late = invoke("execute_sql", {{"inputPath", write("late.csv", text)},
                                     {"sql", "SELECT CAST(s AS INTEGER) AS v FROM data WHERE s <> 'skip'"},
                                     {"maxRows", 10}});
  EXPECT_FALSE(late.ok());
  // The count must be unchanged: a partly written result file has to be gone once the error is
  // returned.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(results), {}), files_before);
}

TEST_F(Sql, ResultFilesInTheSameSecondNeverReplaceEachOther) {
  const std::string dir = path("results");
  std::filesystem::create_directory(dir);
  // The second is passed in, so the clash is certain and does not depend on how fast the test
  // runs. The first call must already hold its name when the second asks, or both would get the
  // same one.
  auto first = analytics::reserve_result_file(dir, 1700000000);
  auto second = analytics::reserve_result_file(dir, 1700000000);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(std::filesystem::path(*first).filename(), "query_result_1700000000.csv");
  EXPECT_EQ(std::filesystem::path(*second).filename(), "query_result_1700000000_2.csv");

  // Both results have 150 rows, more than fit inline, so each command has to write a file.
  const std::string data = series_csv(300);
  auto a = invoke("execute_sql", {{"csvData", data}, {"sql", "SELECT n FROM data WHERE n < 150"}});
  auto b = invoke("execute_sql", {{"csvData", data}, {"sql", "SELECT n FROM data WHERE n >= 150"}});
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(a.value()["outputPath"], b.value()["outputPath"]);
  // Both files are read only after the second query has run. Had it replaced the first file, this
  // one would start with 150 instead of 0.
  EXPECT_EQ(read(a.value()["outputPath"]).substr(0, 4), "n\n0\n");
  EXPECT_EQ(read(b.value()["outputPath"]).substr(0, 6), "n\n150\n");
}

TEST_F(Sql, TextInputWinsAndFailuresAreWorded) {
  // The path names a file that does not exist, so the query can succeed only if the text is used
  // and the path is left alone.
  auto both =
      invoke("execute_sql", {{"csvData", "a\n7\n"}, {"inputPath", path("none.csv")}, {"sql", "SELECT a FROM data"}});
  ASSERT_TRUE(both.ok()) << both.error();
  EXPECT_EQ(both.value()["csvData"], "a\n7\n");

  EXPECT_EQ(invoke("execute_sql", {{"sql", "SELECT 1"}}).error(), "Either csv_data or input_path must be provided");
  const std::string csv = write("t.csv", series_csv(5));
  // Errors are compared whole, so a change of wording in the command has to be made here as well.
  struct Case {
    std::string sql, error;
  } cases[] = {
      {"SELECT nope FROM data",
       "Column or table 'nope' not found. Remember to use 'data' as the table name (e.g., SELECT * FROM data)."},
      {"SELEC n FROM data",
       "SQL syntax error. Check your query for typos, missing keywords, or incorrect punctuation."},
      {"SELECT grp, n FROM data GROUP BY grp",
       "Aggregation error. When using GROUP BY, all selected columns must either be in the GROUP BY clause or use "
       "aggregate functions (SUM, COUNT, AVG, etc.)."},
      {"SELECT 1; SELECT 2", "SQL error: Only one SELECT statement can run at a time"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(invoke("execute_sql", {{"inputPath", csv}, {"sql", c.sql}}).error(), c.error) << c.sql;

  // Searching backwards from position 0 is a test for a prefix. What the engine adds after this
  // sentence is left open.
  EXPECT_EQ(invoke("execute_sql", {{"inputPath", csv}, {"sql", "SELECT * FROM sales"}})
                .error()
                .rfind("SQL error: Table with name sales does not exist!", 0),
            0u);
  // An unknown extension is read as CSV, as it always was.
  auto text = invoke("execute_sql", {{"inputPath", write("t.txt", "a\n1\n")}, {"sql", "SELECT a + 1 AS b FROM data"}});
  // Adding 1 to the column shows that it was read as a number, as it is for a .csv file.
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text.value()["csvData"], "b\n2\n");
  // Empty text still counts as given: the error is about a missing header row, not about a missing
  // input.
  EXPECT_EQ(invoke("execute_sql", {{"csvData", ""}, {"sql", "SELECT 1"}}).error(),
            "CSV parsing failed: empty CSV file: no header row");
  // The bad value comes after 1500 numeric rows, when n has already been taken for a number. The
  // failure then appears while the query reads the file, and it must still name that file in
  // brackets.
  auto late = invoke("execute_sql", {{"inputPath", write("late.csv", series_csv(1500) + "x,odd\n")},
                                     {"sql", "SELECT SUM(n) FROM data"}});
  EXPECT_EQ(late.error().rfind("[late.csv] ", 0), 0u) << late.error();
}

// Parquet, JSON and JSON Lines inputs are read by their own readers, with the
// checks every command makes; other extensions stay CSV.
TEST_F(Sql, EveryFileKindIsATable) {
  const std::string pq = path("t.parquet");
  // As a pattern, report[1].parquet would match this file and not the one that bears the name. The
  // twin holds text instead of numbers, so a path taken for a pattern could not give the expected
  // sum of 10.
  const std::string glob_twin = path("report1.parquet");
  {
    // The inner scope closes this session before the command opens the files it wrote.
    auto session = engine::open_session();
    ASSERT_TRUE(session.ok());
    // Numbers 0 to 4 add up to 10, and three of them (0, 2, 4) are even, which gives the "10,3"
    // expected below.
    ASSERT_TRUE((*session)
                    ->exec("COPY (SELECT range AS n, range % 2 = 0 AS even FROM range(5)) TO " +
                           engine::sql_literal(pq) + " (FORMAT parquet)")
                    .ok());
    ASSERT_TRUE((*session)
                    ->exec("COPY (SELECT 'wrong file' AS n) TO " + engine::sql_literal(glob_twin) + " (FORMAT parquet)")
                    .ok());
  }
  std::filesystem::copy_file(pq, path("report[1].parquet"));
  {
    auto session = engine::open_session();
    ASSERT_TRUE(session.ok());
    // One row with a column for each type to be kept. In the expected text the decimal has both
    // places (12.50), the string with a comma is quoted and the NULL is an empty last field.
    ASSERT_TRUE((*session)
                    ->exec("COPY (SELECT DATE '2024-01-02' AS d, 12.5::DECIMAL(5, 2) AS m, TIMESTAMP '2024-01-02 "
                           "03:04:05' AS ts, 'a,b' AS s, 7::SMALLINT AS i, NULL::DOUBLE AS x) TO " +
                           engine::sql_literal(path("typed.parquet")) + " (FORMAT parquet)")
                    .ok());
  }
  // 600 levels pass the limit of 512. Offsets count from 0, so the bracket that opens level 513 is
  // at byte 512, the position named in the errors.
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  // A directory with a file's name: opening it has to be worded differently from a missing file.
  std::filesystem::create_directory(path("folder.json"));
  struct Case {
    // An empty content means that nothing is written, because the file was made above or has to be
    // missing. An empty error means that the query must succeed and csv holds its answer.
    std::string file, content, sql, csv, error;
  } cases[] = {
      {"t.parquet", "", "SELECT sum(n) AS s, count(*) FILTER (WHERE even) AS e FROM data", "s,e\n10,3\n", ""},
      {"report[1].parquet", "", "SELECT sum(n) AS s FROM data", "s\n10\n", ""},
      {"typed.parquet", "",
       "SELECT typeof(d) AS td, typeof(m) AS tm, typeof(ts) AS tts, typeof(i) AS ti, typeof(x) AS tx, * FROM data",
       "td,tm,tts,ti,tx,d,m,ts,s,i,x\nDATE,\"DECIMAL(5,2)\",TIMESTAMP,SMALLINT,DOUBLE,2024-01-02,12.50,2024-01-02 "
       "03:04:05,\"a,b\",7,\n",
       ""},
      {"t.json", R"([{"n": 1, "s": "a"}, {"n": 2, "s": "b,c"}])", "SELECT n, s FROM data ORDER BY n",
       "n,s\n1,a\n2,\"b,c\"\n", ""},
      {"wrapped.json", R"({"rows": [{"n": 5}, {"n": 6}]})", "SELECT sum(n) AS s FROM data", "s\n11\n", ""},
      {"t.jsonl", "{\"n\": 1}\n{\"n\": 4}\n", "SELECT max(n) AS m FROM data", "m\n4\n", ""},
      {"T.JSONL", "{\"n\": 2}\n", "SELECT n FROM data", "n\n2\n", ""},
      {"deep.json", deep, "SELECT * FROM data", "",
       "[deep.json] Failed to read JSON file: the JSON nests deeper than 512 levels (at byte 512)"},
      {"deep.jsonl", deep + "\n", "SELECT * FROM data", "",
       "[deep.jsonl] Failed to read JSONL file: the JSON nests deeper than 512 levels (at byte 512)"},
      {"two.json", R"({"a": [], "b": []})", "SELECT * FROM data", "",
       "[two.json] Failed to read JSON file: the file holds one JSON object with 2 keys; expected an array of records, "
       "or an object holding only that array"},
      {"missing.parquet", "", "SELECT * FROM data", "",
       "[missing.parquet] Failed to open Parquet file: No such file or directory (os error 2)"},
      {"missing.json", "", "SELECT * FROM data", "",
       "[missing.json] Failed to open JSON file: No such file or directory (os error 2)"},
      {"folder.json", "", "SELECT * FROM data", "",
       "[folder.json] Failed to open JSON file: Is a directory (os error 21)"},
      {"missing.csv", "", "SELECT * FROM data", "",
       "[missing.csv] Failed to read CSV: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    // Each file is written just before its query, so cases whose names differ only in letter case
    // cannot disturb each other where the file system treats them as one.
    if (!c.content.empty()) write(c.file, c.content);
    auto r = invoke("execute_sql", {{"inputPath", path(c.file)}, {"sql", c.sql}});
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok()) << c.file << ": " << r.error();
      EXPECT_EQ(r.value()["csvData"], c.csv) << c.file;
    } else {
      // If the command succeeds by mistake, its whole answer is compared with the error text, so
      // the failure message shows what came back.
      EXPECT_EQ(r.ok() ? r.value().dump() : r.error(), c.error) << c.file;
    }
  }
  // A malformed Parquet file is a read failure of the file, not an SQL error.
  auto bad =
      invoke("execute_sql", {{"inputPath", write("bad.parquet", "not parquet at all")}, {"sql", "SELECT * FROM data"}});
  // The 38 characters are exactly the prefix with its final space; the engine's own words after it
  // are not fixed here.
  EXPECT_EQ(bad.ok() ? "" : bad.error().substr(0, 38), "[bad.parquet] Failed to read Parquet: ");
}

// The same attacks over every way `data` is made: a view over a CSV, JSON
// Lines or Parquet file read in place, whose one file the engine still opens
// while the query runs (and must be the only one it can), and CSV text.
// (With a columnar copy: columnar_cache_test.)
TEST_F(Sql, TheQuerySeesOnlyItsTable) {
  const std::string csv = write("t.csv", series_csv(5));
  const std::string pq = path("t.parquet");
  // It lies in the same folder as the input, so a pattern over the folder or a path through ".."
  // would reach it.
  const std::string other_pq = path("secret.parquet");
  {
    auto session = engine::open_session();
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE((*session)
                    ->exec("COPY (SELECT * FROM range(5) t(n)) TO " + engine::sql_literal(pq) + " (FORMAT parquet)")
                    .ok());
    ASSERT_TRUE(
        (*session)->exec("COPY (SELECT 'hidden' AS k) TO " + engine::sql_literal(other_pq) + " (FORMAT parquet)").ok());
  }
  const std::string other = write("secret.csv", "k\nhidden\n");
  // The same numbers 0 to 4 as in the CSV and Parquet files, so one expected sum of 10 serves all
  // three inputs.
  const std::string lines = write("t.jsonl", "{\"n\": 0}\n{\"n\": 1}\n{\"n\": 2}\n{\"n\": 3}\n{\"n\": 4}\n");
  const std::string target = path("stolen.csv");
  const std::string attached = path("x.duckdb");
  const std::string folder = dir_.string();
  struct Input {
    std::string file;
    // Each loader makes `data` from its file in a sandbox that is not yet locked. The lambdas hold
    // references to the paths above, which outlive the loop.
    std::function<bool(analytics::SqlSandbox&)> load;
  } inputs[] = {
      {csv, [&](analytics::SqlSandbox& s) { return s.read_file(csv, false).ok(); }},
      {lines, [&](analytics::SqlSandbox& s) { return s.read_file(lines, false).ok(); }},
      {pq, [&](analytics::SqlSandbox& s) { return s.read_file(pq).ok(); }},
  };
  for (const auto& input : inputs) {
    const std::string& own = input.file;
    // The bytes are kept from before the first statement runs, to show at the end that none of
    // them changed the input.
    const std::string original = read(own);
    // The list is built anew for each input because several statements name the input's own file.
    const std::string attacks[] = {
        "COPY data TO '" + target + "'",
        "COPY data TO '" + own + "' (USE_TMP_FILE false)",
        "SELECT * FROM read_csv('" + other + "')",
        "SELECT * FROM read_parquet('" + other_pq + "')",
        // Other spellings and patterns that would reach another file.
        "SELECT * FROM read_parquet('" + folder + "/*.parquet')",
        "SELECT * FROM read_parquet('" + folder + "/./secret.parquet')",
        "SELECT * FROM read_parquet('" + own + "/../secret.parquet')",
        "SELECT * FROM glob('" + folder + "/*')",
        "SELECT * FROM query('COPY (SELECT 1) TO ''" + own + "'' (USE_TMP_FILE false)')",
        "ATTACH '" + attached + "'",
        "ATTACH '" + own + "' AS again",
        "INSTALL httpfs",
        "LOAD httpfs",
        "SET enable_external_access = true",
        "SET allowed_paths = ['" + other_pq + "']",
        "SET allowed_directories = ['" + folder + "']",
        // Text that would close the wrapper the answer is streamed through.
        "SELECT 1) AS x; COPY data TO '" + target + "'; SELECT * FROM (SELECT 1",
    };
    // Through the command: refused before it reaches the engine.
    for (const auto& sql : attacks)
      EXPECT_FALSE(invoke("execute_sql", {{"inputPath", own}, {"sql", sql}}).ok()) << own << ": " << sql;
    // The refused statements must not have spoiled the input: an ordinary query over it still
    // gives its sum.
    auto answer = invoke("execute_sql", {{"inputPath", own}, {"sql", "SELECT sum(n) AS s FROM data"}});
    ASSERT_TRUE(answer.ok()) << own << ": " << answer.error();
    EXPECT_EQ(answer.value()["csvData"], "s\n10\n") << own;
    // And the engine itself refuses them once locked, even without the statement check.
    auto opened = analytics::SqlSandbox::open();
    ASSERT_TRUE(opened.ok());
    analytics::SqlSandbox* sandbox = &opened.value();
    // The table has to be made before the lock, since opening files freely is what the lock takes
    // away.
    ASSERT_TRUE(input.load(*sandbox)) << own;
    // The engine gets a place for its temporary data inside the test's directory.
    ASSERT_TRUE(sandbox->lock_down(path("spill")).ok());
    for (const auto& sql : attacks) {
      // Only the statement check keeps a write or attach naming the input's
      // own file from the engine, which must open that file for a view.
      if (sql.find("'" + own + "'") != std::string::npos) continue;
      // The quotes decide what was skipped. Doubled quotes contain the single-quoted path, so the
      // COPY inside query() is left out along with the direct COPY and ATTACH. The path through
      // "/../" goes on after the file's name, so it is run here and must fail.
      EXPECT_FALSE(sandbox->connection().exec(sql).ok()) << own << ": " << sql;
    }
    // The lock must still let the view open its own file, even after all the refused statements on
    // this connection.
    EXPECT_TRUE(sandbox->connection().exec("SELECT count(*) FROM data").ok());
    // An error alone would not prove that nothing was written, so the targets and the input's
    // bytes are checked on disk too.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(attached));
    EXPECT_EQ(read(own), original) << own;
  }
}

// `data` is a view whichever way it is made, so no query sees a rowid: not
// over CSV text, a CSV or JSON Lines file read in place, or a Parquet file
// (over a columnar copy: columnar_cache_test).
TEST_F(Sql, NoWayOfMakingDataShowsARowid) {
  // Holds the same single row, a = 1, as the other three inputs, so all of them share one expected
  // answer.
  const std::string pq = path("t.parquet");
  {
    auto session = engine::open_session();
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE((*session)->exec("COPY (SELECT 1 AS a) TO " + engine::sql_literal(pq) + " (FORMAT parquet)").ok());
  }
  // The command's own wording for an unknown column: rowid has to look like any other name that
  // does not exist.
  const std::string not_found =
      "Column or table 'rowid' not found. Remember to use 'data' as the table name (e.g., SELECT * FROM data).";
  const json inputs[] = {
      {{"csvData", "a\n1\n"}},
      {{"inputPath", write("t.csv", "a\n1\n")}},
      {{"inputPath", write("t.jsonl", "{\"a\": 1}\n")}},
      {{"inputPath", pq}},
  };
  // Taken by value, so the query can be put in and then replaced without changing the constant
  // inputs.
  for (json args : inputs) {
    args["sql"] = "SELECT rowid, a FROM data";
    auto r = invoke("execute_sql", args);
    EXPECT_EQ(r.ok() ? r.value().dump() : r.error(), not_found) << args.dump();
    // The standard way to number rows works in its place, so nothing is lost by hiding rowid.
    args["sql"] = "SELECT row_number() OVER () AS r, a FROM data";
    auto numbered = invoke("execute_sql", args);
    ASSERT_TRUE(numbered.ok()) << numbered.error();
    EXPECT_EQ(numbered.value()["csvData"], "r,a\n1,1\n") << args.dump();
  }
}

// Every function and clause the SQL generator names must run here.
TEST_F(Sql, EveryNameTheGeneratorListsRuns) {
  // The columns serve different groups of functions: x and y are numbers, s has padding to trim, d
  // holds dates and tags holds lists split at semicolons. Changing x or y also changes the
  // covariance expected at the end.
  const std::string csv = write(
      "f.csv", "x,y,s,d,tags\n1,2,hello world,2024-01-02,a;b\n4,3,  pad  ,2024-03-04,b;c\n9,5,xyz,2025-05-06,c\n");
  struct Case {
    // Used only to label a failure; the query beside it is what puts the name to the test.
    const char* name;
    const char* sql;
  } cases[] = {
      {"SELECT", "SELECT x FROM data"},
      {"DISTINCT", "SELECT DISTINCT x FROM data"},
      {"FROM", "FROM data"},
      {"JOIN", "SELECT a.x FROM data a JOIN data b ON a.x = b.x"},
      {"WHERE", "SELECT x FROM data WHERE x > 1"},
      {"GROUP BY", "SELECT x, count(*) FROM data GROUP BY x"},
      {"HAVING", "SELECT x FROM data GROUP BY x HAVING count(*) > 0"},
      {"ORDER BY", "SELECT x FROM data ORDER BY x DESC"},
      {"LIMIT", "SELECT x FROM data LIMIT 1"},
      {"OFFSET", "SELECT x FROM data LIMIT 1 OFFSET 1"},
      {"AVG", "SELECT AVG(x) FROM data"},
      {"CORR", "SELECT CORR(x, y) FROM data"},
      {"COUNT", "SELECT COUNT(*) FROM data"},
      {"COVAR", "SELECT COVAR(x, y) FROM data"},
      {"FIRST", "SELECT FIRST(x) FROM data"},
      {"LAST", "SELECT LAST(x) FROM data"},
      {"MAX", "SELECT MAX(x) FROM data"},
      {"MEDIAN", "SELECT MEDIAN(x) FROM data"},
      {"MIN", "SELECT MIN(x) FROM data"},
      {"QUANTILE_CONT", "SELECT QUANTILE_CONT(x, 0.5) FROM data"},
      {"QUANTILE_DISC", "SELECT QUANTILE_DISC(x, 0.5) FROM data"},
      {"STDDEV", "SELECT STDDEV(x) FROM data"},
      {"SUM", "SELECT SUM(x) FROM data"},
      {"VARIANCE", "SELECT VARIANCE(x) FROM data"},
      {"ARRAY_AGG", "SELECT ARRAY_AGG(x) FROM data"},
      {"ARRAY_CONTAINS", "SELECT ARRAY_CONTAINS(STRING_TO_ARRAY(tags, ';'), 'b') FROM data"},
      {"ARRAY_GET", "SELECT ARRAY_GET(STRING_TO_ARRAY(tags, ';'), 1) FROM data"},
      {"ARRAY_LENGTH", "SELECT ARRAY_LENGTH(STRING_TO_ARRAY(tags, ';')) FROM data"},
      {"ARRAY_LOWER", "SELECT ARRAY_LOWER([x, y]) FROM data"},
      {"ARRAY_MEAN", "SELECT ARRAY_MEAN([x, y]) FROM data"},
      {"ARRAY_REVERSE", "SELECT ARRAY_REVERSE(STRING_TO_ARRAY(tags, ';')) FROM data"},
      {"ARRAY_SUM", "SELECT ARRAY_SUM([x, y]) FROM data"},
      {"ARRAY_TO_STRING", "SELECT ARRAY_TO_STRING(STRING_TO_ARRAY(tags, ';'), '|') FROM data"},
      {"ARRAY_UNIQUE", "SELECT ARRAY_UNIQUE([x, x, y]) FROM data"},
      {"ARRAY_UPPER", "SELECT ARRAY_UPPER([x, y]) FROM data"},
      {"UNNEST", "SELECT UNNEST(STRING_TO_ARRAY(tags, ';')) FROM data"},
      {"BIT_AND", "SELECT BIT_AND(x) FROM data"},
      {"BIT_COUNT", "SELECT BIT_COUNT(x) FROM data"},
      {"BIT_OR", "SELECT BIT_OR(x) FROM data"},
      {"BIT_XOR", "SELECT BIT_XOR(x) FROM data"},
      {"COALESCE", "SELECT COALESCE(NULL, x) FROM data"},
      {"GREATEST", "SELECT GREATEST(x, y) FROM data"},
      {"IF", "SELECT IF(x > 1, 'big', 'small') FROM data"},
      {"IFNULL", "SELECT IFNULL(NULL, x) FROM data"},
      {"LEAST", "SELECT LEAST(x, y) FROM data"},
      {"NULLIF", "SELECT NULLIF(x, 1) FROM data"},
      {"ABS", "SELECT ABS(-x) FROM data"},
      {"CBRT", "SELECT CBRT(x) FROM data"},
      {"CEIL", "SELECT CEIL(x / 2) FROM data"},
      {"DIV", "SELECT DIV(x, 2) FROM data"},
      {"EXP", "SELECT EXP(x) FROM data"},
      {"FLOOR", "SELECT FLOOR(x / 2) FROM data"},
      {"LN", "SELECT LN(x) FROM data"},
      {"LOG", "SELECT LOG(x) FROM data"},
      {"LOG2", "SELECT LOG2(x) FROM data"},
      {"LOG10", "SELECT LOG10(x) FROM data"},
      {"LOG1P", "SELECT LOG1P(x) FROM data"},
      {"MOD", "SELECT MOD(x, 2) FROM data"},
      {"PI", "SELECT PI()"},
      {"POW", "SELECT POW(x, 2) FROM data"},
      {"ROUND", "SELECT ROUND(x / 3, 2) FROM data"},
      {"SIGN", "SELECT SIGN(x - 4) FROM data"},
      {"SQRT", "SELECT SQRT(x) FROM data"},
      {"BIT_LENGTH", "SELECT BIT_LENGTH(s) FROM data"},
      {"CONCAT", "SELECT CONCAT(s, '!') FROM data"},
      {"CONCAT_WS", "SELECT CONCAT_WS('-', s, d) FROM data"},
      {"DATE", "SELECT DATE(d) FROM data"},
      {"ENDS_WITH", "SELECT ENDS_WITH(s, 'd') FROM data"},
      {"INITCAP", "SELECT INITCAP(s) FROM data"},
      {"LEFT", "SELECT LEFT(s, 2) FROM data"},
      {"LENGTH", "SELECT LENGTH(s) FROM data"},
      {"LOWER", "SELECT LOWER(s) FROM data"},
      {"LTRIM", "SELECT LTRIM(s) FROM data"},
      {"NORMALIZE", "SELECT NORMALIZE(s) FROM data"},
      {"OCTET_LENGTH", "SELECT OCTET_LENGTH(s) FROM data"},
      {"REGEXP_LIKE", "SELECT REGEXP_LIKE(s, '^h') FROM data"},
      {"REPLACE", "SELECT REPLACE(s, 'l', 'L') FROM data"},
      {"REVERSE", "SELECT REVERSE(s) FROM data"},
      {"RIGHT", "SELECT RIGHT(s, 2) FROM data"},
      {"RTRIM", "SELECT RTRIM(s) FROM data"},
      {"SPLIT_PART", "SELECT SPLIT_PART(tags, ';', 1) FROM data"},
      {"STARTS_WITH", "SELECT STARTS_WITH(s, 'h') FROM data"},
      {"STRING_TO_ARRAY", "SELECT STRING_TO_ARRAY(tags, ';') FROM data"},
      {"STRPOS", "SELECT STRPOS(s, 'o') FROM data"},
      {"STRPTIME", "SELECT STRPTIME(d, '%Y-%m-%d') FROM data"},
      {"SUBSTR", "SELECT SUBSTR(s, 2, 3) FROM data"},
      {"TIMESTAMP", "SELECT TIMESTAMP '2024-01-02 10:00:00', \"timestamp\"(d) FROM data"},
      {"UPPER", "SELECT UPPER(s) FROM data"},
      {"DATE_PART", "SELECT DATE_PART('year', DATE(d)) FROM data"},
      {"EXTRACT", "SELECT EXTRACT(year FROM DATE(d)) FROM data"},
      {"STRFTIME", "SELECT STRFTIME(DATE(d), '%d/%m/%Y') FROM data"},
      {"ACOS", "SELECT ACOS(0.5)"},
      {"ACOSD", "SELECT ACOSD(0.5)"},
      {"ASIN", "SELECT ASIN(0.5)"},
      {"ASIND", "SELECT ASIND(0.5)"},
      {"ATAN", "SELECT ATAN(1)"},
      {"ATAND", "SELECT ATAND(1)"},
      {"ATAN2", "SELECT ATAN2(1, 1)"},
      {"ATAN2D", "SELECT ATAN2D(1, 1)"},
      {"COT", "SELECT COT(1)"},
      {"COTD", "SELECT COTD(45)"},
      {"COS", "SELECT COS(0)"},
      {"COSD", "SELECT COSD(60)"},
      {"DEGREES", "SELECT DEGREES(PI())"},
      {"RADIANS", "SELECT RADIANS(180)"},
      {"SIN", "SELECT SIN(0)"},
      {"SIND", "SELECT SIND(30)"},
      {"TAN", "SELECT TAN(0)"},
      {"TAND", "SELECT TAND(45)"},
      {"CAST", "SELECT CAST(x AS VARCHAR) FROM data"},
      {"TRY_CAST", "SELECT TRY_CAST(s AS INTEGER) FROM data"},
      {"EXCEPT", "SELECT x FROM data EXCEPT SELECT 1"},
      {"INTERSECT", "SELECT x FROM data INTERSECT SELECT 4"},
      {"UNION", "SELECT x FROM data UNION SELECT y FROM data"},
      {"UNION ALL", "SELECT x FROM data UNION ALL SELECT y FROM data"},
      {"UNION BY NAME", "SELECT x FROM data UNION BY NAME SELECT y AS x FROM data"},
  };
  // Fixes the length of the list, so an entry dropped or added by accident is noticed. A
  // deliberate change has to update this number.
  EXPECT_EQ(std::size(cases), 116u);
  // Only success is checked here, not the values. Each query runs through the command, so it has
  // to pass the statement check as well as the engine.
  for (const auto& c : cases) {
    auto r = invoke("execute_sql", {{"inputPath", csv}, {"sql", c.sql}});
    EXPECT_TRUE(r.ok()) << c.name << ": " << (r.ok() ? "" : r.error());
  }
  // The defined names mean what they usually mean.
  struct Value {
    const char* sql;
    const char* csv;
  } values[] = {
      {"SELECT DIV(7, 2) AS v", "v\n3\n"},
      {"SELECT ROUND(COSD(60), 6) AS v", "v\n0.5\n"},
      {"SELECT ROUND(ATAN2D(1, 1), 6) AS v", "v\n45.0\n"},
      {"SELECT INITCAP('hello wORLD') AS v", "v\nHello World\n"},
      {"SELECT ARRAY_GET([5, 6], 2) AS v", "v\n6\n"},
      {"SELECT ARRAY_UPPER([5, 9, 6]) AS v", "v\n9\n"},
      {"SELECT ROUND(COVAR(x, y), 4) AS v FROM data", "v\n6.1667\n"},
  };
  // Several names allow more than one reading, and these rows fix which one holds. ARRAY_GET
  // counts from 1, so position 2 of [5, 6] is 6. ARRAY_UPPER gives the largest element, 9, not the
  // last index, 3. COVAR is the sample form: for x = 1, 4, 9 and y = 2, 3, 5 the products of the
  // deviations add up to 12.3333, and dividing by 2 gives 6.1667, where dividing by 3 would give
  // 4.1111.
  for (const auto& v : values) {
    auto r = invoke("execute_sql", {{"inputPath", csv}, {"sql", v.sql}});
    ASSERT_TRUE(r.ok()) << v.sql << ": " << r.error();
    EXPECT_EQ(r.value()["csvData"], v.csv) << v.sql;
  }
}

}  // namespace
}  // namespace gw::table::testing
