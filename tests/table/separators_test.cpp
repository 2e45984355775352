// Delimited text other than comma-separated: every command reads a file with
// the separator its name and header line call for.
#include "commands/table/common/file_kind.h"
#include "table_harness.h"

#include <filesystem>

namespace gw::table::testing {
namespace {

using Separators = TableHarness;

struct SeparatorCase {
  const char* name;
  const char* file;
  std::string content;
  std::string separator;
};

// Each file holds the same table: three columns, three rows (one of them
// after a blank line, which the readers skip in a file of several columns).
std::vector<SeparatorCase> cases() {
  return {
      {"tsv", "people.tsv", "name\tage\tcity\nAda\t36\tLondon, UK\n\nLin\t41\tOslo\n\"Bo\tB\"\t7\tRome\n", "\t"},
      {"tab", "people.TAB", "name\tage\tcity\nAda\t36\tLondon, UK\n\nLin\t41\tOslo\n\"Bo\tB\"\t7\tRome\n", "\t"},
      {"semicolons", "people.csv", "name;age;city\nAda;36;London, UK\n\nLin;41;Oslo\n\"Bo;B\";7;Rome\n", ";"},
      {"pipes", "people.csv", "name|age|city\nAda|36|London, UK\n\nLin|41|Oslo\n\"Bo|B\"|7|Rome\n", "|"},
      {"tabs in a .csv", "people.csv", "name\tage\tcity\nAda\t36\tLondon, UK\n\nLin\t41\tOslo\n\"Bo\tB\"\t7\tRome\n",
       "\t"},
      {"comma in a quoted header name does not count", "people.csv",
       "\"name, full\";age;city\nAda;36;London, UK\n\nLin;41;Oslo\n\"Bo;B\";7;Rome\n", ";"},
  };
}

TEST_F(Separators, EveryCommandReadsTheSameTable) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto dir = path(std::string("case-") + std::to_string(std::hash<std::string>{}(c.name)));
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/" + c.file;
    write_raw(file, c.content);
    const std::string first = c.content.substr(0, c.content.find(c.separator));
    const std::string name_column = first.front() == '"' ? first.substr(1, first.size() - 2) : first;

    auto m = invoke("get_file_metadata", {{"filePath", file}});
    ASSERT_TRUE(m.ok()) << m.error();
    EXPECT_EQ(m.value()["separator"], c.separator);
    EXPECT_EQ(m.value()["column_names"], json({name_column, "age", "city"}));
    EXPECT_EQ(m.value()["column_types"], json({"text", "integer", "text"}));
    EXPECT_EQ(m.value()["num_rows"], 3);

    auto page = invoke("get_table_data", {{"filepath", file}, {"page", 0}, {"pageSize", 10}});
    ASSERT_TRUE(page.ok()) << page.error();
    EXPECT_EQ(page.value()["total_rows"], 3);
    EXPECT_EQ(page.value()["data"]["city"], json({"London, UK", "Oslo", "Rome"}));
    EXPECT_EQ(page.value()["data"][name_column][2], "Bo" + c.separator + "B");
    EXPECT_EQ(page.value()["data"]["age"], json({36, 41, 7}));

    auto sql = invoke("execute_sql", {{"inputPath", file}, {"sql", "SELECT sum(age) AS s, max(city) AS c FROM data"}});
    ASSERT_TRUE(sql.ok()) << sql.error();
    EXPECT_EQ(sql.value()["csvData"], "s,c\n84,Rome\n");

    // Outputs are comma-separated CSV, whatever the source's separator.
    const std::string saved = dir + "/saved.csv";
    auto save = invoke("save_table", {{"inputPath", file}, {"outputPath", saved}});
    ASSERT_TRUE(save.ok()) << save.error();
    const std::string header = name_column.find(',') != std::string::npos ? "\"" + name_column + "\"" : name_column;
    const std::string quoted_name = c.separator == "," ? "\"Bo,B\"" : "Bo" + c.separator + "B";
    EXPECT_EQ(read(saved), header + ",age,city\nAda,36,\"London, UK\"\nLin,41,Oslo\n" + quoted_name + ",7,Rome\n");

    const std::string parts = dir + "/parts";
    std::filesystem::create_directory(parts);
    auto split = invoke("split_table", {{"inputPath", file}, {"outputDir", parts}, {"numSplits", 2}});
    ASSERT_TRUE(split.ok()) << split.error();
    const std::string stem = std::filesystem::path(file).stem().string();
    EXPECT_EQ(read(parts + "/" + stem + "_0_2.csv"), header + ",age,city\nAda,36,\"London, UK\"\nLin,41,Oslo\n");
    EXPECT_EQ(read(parts + "/" + stem + "_2_3.csv"), header + ",age,city\n" + quoted_name + ",7,Rome\n");
  }
}

TEST_F(Separators, DetectionFromTheHeaderLine) {
  struct Case {
    const char* file;
    const char* head;
    char expected;
  };
  const Case table[] = {
      {"a.csv", "a,b;c;d\n", ','},      // any comma decides
      {"a.csv", "single\n1;2\n", ','},  // no candidate in the header: comma
      {"a.csv", "a;b|c;d\n", ';'},      // the most frequent
      {"a.csv", "a|b|c;d\n", '|'},      //
      {"a.csv", "a;b|c\n", ';'},        // a tie: ';' before '|'
      {"a.csv", "\"a;b\"|c\n", '|'},    // quoted text does not count
      {"a.csv",
       "\xEF\xBB\xBF"
       "a;b\n",
       ';'},                       // after a byte order mark
      {"a.csv", "a\tb;c\n", ';'},  // ';' before a tab on a tie
      {"a.tsv", "a,b\n", '\t'},    // the name decides
      {"a.txt", "a;b\n", ';'},     // any other name reads as CSV
  };
  for (const auto& c : table) EXPECT_EQ(csv_separator_for(c.file, c.head), c.expected) << c.file << " " << c.head;
}

TEST_F(Separators, OtherFormatsHaveNoSeparatorAndTypedColumns) {
  const auto jsonl = write("t.jsonl", "{\"n\":1,\"x\":1.5,\"b\":true,\"d\":\"2024-01-02\",\"s\":\"a\"}\n");
  auto m = invoke("get_file_metadata", {{"filePath", jsonl}});
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(m.value()["separator"], "");
  EXPECT_EQ(m.value()["column_types"], json({"integer", "decimal", "boolean", "date", "text"}));
}

}  // namespace
}  // namespace gw::table::testing
