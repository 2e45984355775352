// Real files people have: rows that end early, JSON objects holding one
// array of records; and the SQL surface the query generator relies on.
#include "table_harness.h"

namespace gw::table::testing {
namespace {

using Readers = TableHarness;

// Shaped like Debian's distro-info debian.csv: trailing empty fields left out.
const char* kShortRows =
    "version,codename,series,created,release,eol\n"
    "1.1,Buzz,buzz,1993-08-16,1996-06-17,1997-06-05\n"
    ",Sid,sid,1993-08-16\n"
    "13,Trixie,trixie,2023-06-10\n";

// Rows that end early are padded with nulls, by the page reader and by the queries, whether the
// text comes from a file or from csvData.
TEST_F(Readers, ShortRowsReadAsMissingValues) {
  const std::string csv = write("debian.csv", kShortRows);
  auto meta = invoke("get_file_metadata", {{"filePath", csv}});
  ASSERT_TRUE(meta.ok()) << meta.error();
  EXPECT_EQ(meta.value()["num_rows"], 3);
  auto page = invoke("get_table_data", {{"filepath", csv}, {"page", 0}, {"pageSize", 10}});
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ(page.value()["data"]["codename"], json({"Buzz", "Sid", "Trixie"}));
  // The Sid and Trixie rows stop after created, the fourth of six fields, so release and eol are
  // both missing.
  EXPECT_EQ(page.value()["data"]["eol"], json({"1997-06-05", nullptr, nullptr}));
  // 1.1 makes the column floating point, so 13 reads as 13.0. The empty field before Sid is a
  // null, like the fields left out at the end of a row.
  EXPECT_EQ(page.value()["data"]["version"], json({1.1, nullptr, 13.0}));
  // The padded cells are real SQL NULLs, so IS NULL finds both short rows.
  auto sql = invoke("execute_sql",
                    {{"inputPath", csv}, {"sql", "SELECT codename FROM data WHERE release IS NULL ORDER BY 1"}});
  ASSERT_TRUE(sql.ok()) << sql.error();
  EXPECT_EQ(sql.value()["csvData"], "codename\nSid\nTrixie\n");
  // count over a column skips nulls: one of the three rows has an eol.
  auto text = invoke("execute_sql", {{"csvData", kShortRows}, {"sql", "SELECT count(eol) AS n FROM data"}});
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text.value()["csvData"], "n\n1\n");

  // A row with more fields than the header is still an error.
  const std::string longer = write("long.csv", "a,b\n1,2\n3,4,5\n");
  auto bad_page = invoke("get_table_data", {{"filepath", longer}, {"page", 0}, {"pageSize", 10}});
  ASSERT_FALSE(bad_page.ok());
  EXPECT_NE(bad_page.error().find("Inconsistent column count"), std::string::npos) << bad_page.error();
  // The query asks for column a alone and still fails: a row that is too wide breaks the split
  // into fields, whatever columns are read.
  auto bad_sql = invoke("execute_sql", {{"inputPath", longer}, {"sql", "SELECT a FROM data"}});
  ASSERT_FALSE(bad_sql.ok());
}

TEST_F(Readers, AJsonObjectHoldingOneArrayOpensAsItsRecords) {
  // The object's single key wraps the array, and the array's elements become the rows.
  const std::string iso = write("iso_3166-1.json",
                                "{\"3166-1\": [{\"alpha_2\": \"AW\", \"name\": \"Aruba\"},\n"
                                "             {\"alpha_2\": \"AF\", \"name\": \"Afghanistan\"}]}");
  auto meta = invoke("get_file_metadata", {{"filePath", iso}});
  ASSERT_TRUE(meta.ok()) << meta.error();
  EXPECT_EQ(meta.value()["num_rows"], 2);
  EXPECT_EQ(meta.value()["column_names"], json({"alpha_2", "name"}));
  auto page = invoke("get_table_data", {{"filepath", iso}, {"page", 0}, {"pageSize", 10}});
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ(page.value()["data"]["name"], json({"Aruba", "Afghanistan"}));
  auto lines = invoke("convert_json_to_jsonl", {{"inputPath", iso}, {"outputPath", path("iso.jsonl")}});
  ASSERT_TRUE(lines.ok()) << lines.error();
  // One compact object per line in the order of the array, without the source's spaces and with a
  // line break after the last record.
  EXPECT_EQ(read(path("iso.jsonl")),
            "{\"alpha_2\":\"AW\",\"name\":\"Aruba\"}\n{\"alpha_2\":\"AF\",\"name\":\"Afghanistan\"}\n");

  struct Case {
    std::string content;
    std::string expected;
  };
  // Refused shapes, from a second key beside the array to a file of blanks. Having an array
  // somewhere is not enough; it must be the object's single value.
  const std::vector<Case> shapes = {
      {"{\"a\": 1, \"b\": [1]}",
       "Failed to read JSON file: the file holds one JSON object with 2 keys; expected an array of records, or an "
       "object holding only that array"},
      {"{\"rows\": {\"a\": 1}}",
       "Failed to read JSON file: the file holds one JSON object whose value is not an array of records"},
      {"42", "Failed to read JSON file: the file holds a single JSON value, not an array of records"},
      {"   ", "Failed to read JSON file: the file holds no JSON value"},
  };
  for (const auto& c : shapes) {
    SCOPED_TRACE(c.content);
    // The same file is rewritten for each case, so the reader has to go by its current content.
    auto r = invoke("get_file_metadata", {{"filePath", write("shape.json", c.content)}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.expected);
  }
}

// The file is read in place by the query: row 3 of b is not valid UTF-8 and
// row 1150 of c breaks its inferred type, so a query that reads neither
// answers, and one that reads either fails with the file's error.
TEST_F(Readers, AQueryMeetsOnlyTheProblemsOfWhatItReads) {
  std::string rows = "a,b,c\n1,x,1\n2,y,2\n3,\xff,3\n";
  // Rows 4 to 1199, which makes 1199 the largest a. Row 1150 comes late enough that c is already
  // typed as a number.
  for (int i = 4; i < 1200; ++i) rows += std::to_string(i) + ",z," + (i == 1150 ? "oops" : std::to_string(i)) + "\n";
  const std::string csv = write("mixed.csv", rows);
  auto r = invoke("execute_sql", {{"inputPath", csv}, {"sql", "SELECT max(a) AS m FROM data"}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value()["csvData"], "m\n1199\n");
  // max(b) has to read the invalid byte and max(c) the word "oops", and both errors must name the
  // file.
  for (const char* sql : {"SELECT max(b) FROM data", "SELECT max(c) FROM data"}) {
    auto bad = invoke("execute_sql", {{"inputPath", csv}, {"sql", sql}});
    ASSERT_FALSE(bad.ok()) << sql;
    EXPECT_EQ(bad.error().rfind("[mixed.csv] ", 0), 0u) << bad.error();
  }
}

TEST_F(Readers, SqlErrorsAndDialect) {
  struct Case {
    std::string sql;
    std::string expected_csv;  // empty: the query must fail
    std::string error_has;
    std::string error_lacks;
  };
  // With a dimension, the functions give index bounds as in PostgreSQL: three elements, so 3 and
  // 1. Without one, they give the largest and smallest element, 9 and 2. An empty list, or a
  // dimension the list does not have, gives NULL, which is written as an empty field.
  const std::vector<Case> cases = {
      {"SELECT * FROM foo", "", "Did you mean \"data\"?", "pg_"},
      {"SELECT array_upper([4, 9, 2], 1) AS u, array_lower([4, 9, 2], 1) AS l", "u,l\n3,1\n", "", ""},
      {"SELECT array_upper([4, 9, 2]) AS u, array_lower([4, 9, 2]) AS l", "u,l\n9,2\n", "", ""},
      {"SELECT array_upper([]::INTEGER[], 1) AS u, array_upper([1], 2) AS v", "u,v\n,\n", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    auto r = invoke("execute_sql", {{"csvData", "a\n1\n"}, {"sql", c.sql}});
    if (c.expected_csv.empty()) {
      ASSERT_FALSE(r.ok());
      EXPECT_NE(r.error().find(c.error_has), std::string::npos) << r.error();
      // A failing case needs a non-empty error_lacks, because an empty string is found at position
      // 0 in any text and would fail this check.
      EXPECT_EQ(r.error().find(c.error_lacks), std::string::npos) << r.error();
    } else {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(r.value()["csvData"], c.expected_csv);
    }
  }
}

}  // namespace
}  // namespace gw::table::testing
