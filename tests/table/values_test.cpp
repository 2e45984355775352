// Values reach users exactly as the file holds them: leading zeros stay,
// records with quoted line breaks count once in every command, JSON tables
// export and read their mixed fields as text, and files no reader can read
// are refused alike by every command.
#include "commands/table/engine/duck.h"
#include "commands/table/errors/humanize.h"
#include "commands/table/io/csv_schema.h"
#include "table_harness.h"

#include <cstdio>
#include <filesystem>
#include <set>

namespace gw::table::testing {
namespace {

// Adds shorthand over the harness for tests that compare a page or an SQL result as a whole. Both
// calls fold a failed command into their return value, so a mismatch prints the command's own
// error and no separate check of the outcome is needed.
class Values : public TableHarness {
 protected:
  // Pages count from 0, so page(file, records - 1, 1) is the last record. A failure comes back as
  // a JSON string instead of an object; tests therefore assert is_object() before they index into
  // "data", which would throw on a string.
  json page(const std::string& file, std::uint64_t number, std::uint64_t size) {
    auto r = invoke("get_table_data", {{"filepath", file}, {"page", number}, {"pageSize", size}});
    return r.ok() ? r.value() : json("error: " + r.error());
  }

  // The "error: " prefix cannot equal an expected CSV text, so a failed query shows up as a plain
  // mismatch with its message in the output.
  std::string sql(const std::string& file, const std::string& query) {
    auto r = invoke("execute_sql", {{"inputPath", file}, {"sql", query}});
    return r.ok() ? r.value()["csvData"].get<std::string>() : "error: " + r.error();
  }

  // Python's csv module, the reference a user would check the file with:
  // "<records> <records with a line break in the note> <sum of their ids> <last record>".
  std::string python_csv_summary(const std::string& file) {
    // The file needs at least three columns with a whole number in the first and the note in the
    // third. newline='' hands the line breaks inside quotes to the csv module unchanged, and
    // next(rows) drops the header. Ids are added up just for the records whose note has a break,
    // so the sum tells which records those were and not only how many.
    const std::string script = write("summary.py",
                                     "import csv, sys\n"
                                     "rows = csv.reader(open(sys.argv[1], newline='', encoding='utf-8'))\n"
                                     "next(rows)\n"
                                     "count = broken = ids = 0\n"
                                     "last = None\n"
                                     "for last in rows:\n"
                                     "    count += 1\n"
                                     "    if '\\n' in last[2]:\n"
                                     "        broken += 1\n"
                                     "        ids += int(last[0])\n"
                                     "print(count, broken, ids, repr(last))\n");
    // Python's error output is merged into the pipe, so a failing script leaves its traceback in
    // the returned text, which the caller prints with its assertion.
    FILE* pipe = ::popen(("python3 '" + script + "' '" + file + "' 2>&1").c_str(), "r");
    // An empty summary makes the caller read 0 records, which fails its count assertion.
    if (pipe == nullptr) return "";
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    return out;
  }
};

// The names in a folder, but for the XDG folders the harness keeps there.
std::set<std::string> folder_names(const std::filesystem::path& dir) {
  // Names only, without contents and without going into subfolders. A set makes two snapshots
  // comparable whatever order the directory is listed in.
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
  // Commands may create or fill these folders while they work, which is no change a test should
  // see. Erasing a name that is not there does nothing.
  for (const char* xdg : {"cache", "data", "config", "state"}) out.erase(xdg);
  return out;
}

// One value with a leading zero is enough, wherever it stands: 501 followed by 00501 is text. A
// single zero before a point, an exponent or the end of the value is an ordinary number, so 0.5,
// 0e5 and 0 keep their numeric types, while a sign or quotes around the value do not hide the zero
// in -01, +05 or "007".
TEST(LeadingZeros, ANumberWrittenWithALeadingZeroMakesItsColumnText) {
  struct Case {
    const char* values;  // one column, one value per line
    const char* type;
  } cases[] = {
      {"00501\n02134\n", "VARCHAR"}, {"501\n00501\n", "VARCHAR"}, {"0\n10\n", "BIGINT"},
      {"0.5\n1\n", "DOUBLE"},        {"-0.25\n0\n", "DOUBLE"},    {"-01\n5\n", "VARCHAR"},
      {"007.5\n1.5\n", "VARCHAR"},   {"+05\n1\n", "VARCHAR"},     {"0e5\n1\n", "DOUBLE"},
      {"00\n1\n", "VARCHAR"},        {"0x1\n1\n", "VARCHAR"},     {"\"007\"\n1\n", "VARCHAR"},
  };
  for (const auto& c : cases) {
    // The header line is put in front here, so the cases list values alone.
    auto schema = io::infer_csv_schema_from_text(std::string("v\n") + c.values, 100);
    ASSERT_TRUE(schema.ok()) << c.values;
    // Comparing the whole vector also checks that exactly one column was found.
    EXPECT_EQ(schema->types, std::vector<std::string>{c.type}) << c.values;
  }
}

// A zip-code list: every command shows and writes each value as it stood.
const char* kZips =
    "zip,city,code,amount\n"
    "00501,Holtsville,007,1.50\n"
    "02134,Allston,010,1e3\n"
    "90210,Beverly Hills,123,2\n";

// Reading and writing follow different rules here: pages and SQL give typed values, so an amount
// may change its spelling, while save, join and split carry the text of the file over.
TEST_F(Values, LeadingZerosSurvivePagesSqlAndEveryWriter) {
  const auto csv = write("zips.csv", kZips);
  const json p = page(csv, 0, 10);
  ASSERT_TRUE(p.is_object()) << p;
  EXPECT_EQ(p["data"]["zip"], json({"00501", "02134", "90210"}));
  EXPECT_EQ(p["data"]["code"], json({"007", "010", "123"}));
  // The zeros make only their own columns text. amount has none, so it is read as numbers and 1e3
  // arrives as 1000.0.
  EXPECT_EQ(p["data"]["amount"], json({1.5, 1000.0, 2.0}));

  // Twice: the second query answers from the columnar copy.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(sql(csv, "SELECT zip, code FROM data WHERE zip = '00501'"), "zip,code\n00501,007\n") << run;
    EXPECT_EQ(sql(csv, "SELECT zip FROM data ORDER BY zip"), "zip\n00501\n02134\n90210\n") << run;
  }
  // The same table passed as text instead of as a file has to get the same column types.
  auto text = invoke("execute_sql", {{"csvData", kZips}, {"sql", "SELECT * FROM data"}});
  ASSERT_TRUE(text.ok()) << text.error();
  // SQL results print the typed amounts, so 1.50 becomes 1.5 and 1e3 becomes 1000.0; zip and code
  // are text and come out unchanged.
  EXPECT_EQ(text.value()["csvData"],
            "zip,city,code,amount\n00501,Holtsville,007,1.5\n02134,Allston,010,1000.0\n"
            "90210,Beverly Hills,123,2.0\n");

  // Writers copy the values byte for byte (1.50 and 1e3 included).
  ASSERT_TRUE(invoke("save_table", {{"inputPath", csv}, {"outputPath", path("saved.csv")}}).ok());
  EXPECT_EQ(read(path("saved.csv")), kZips);
  ASSERT_TRUE(invoke("join_files", {{"inputPaths", {csv, csv}}, {"outputPath", path("joined.csv")}}).ok());
  // The header "zip,city,code,amount" and its line break are 21 bytes. The second copy is expected
  // without them, since a joined file has one header.
  EXPECT_EQ(read(path("joined.csv")), std::string(kZips) + std::string(kZips).substr(21));
  const auto parts = path("parts");
  std::filesystem::create_directory(parts);
  // Three records in two parts give 2 and 1. The names carry the first record and the one after
  // the last, counted from 0, so zips_0_2 holds records 0 and 1.
  ASSERT_TRUE(invoke("split_table", {{"inputPath", csv}, {"outputDir", parts}, {"numSplits", 2}}).ok());
  EXPECT_EQ(read(parts + "/zips_0_2.csv"), "zip,city,code,amount\n00501,Holtsville,007,1.50\n02134,Allston,010,1e3\n");
  EXPECT_EQ(read(parts + "/zips_2_3.csv"), "zip,city,code,amount\n90210,Beverly Hills,123,2\n");
  // Text without a file has no name to lend to its parts, so they start with "data" and can share
  // the folder with the parts written above.
  ASSERT_TRUE(invoke("split_table", {{"csvData", kZips}, {"outputDir", parts}, {"numSplits", 2}}).ok());
  EXPECT_EQ(read(parts + "/data_2_3.csv"), "zip,city,code,amount\n90210,Beverly Hills,123,2\n");
}

// The zero stands in record 151 behind 150 plain integers. A type settled from the early records
// alone would make the column a number and turn 0151 into 151.
TEST_F(Values, ALeadingZeroLateInAPageKeepsItsColumnText) {
  std::string text = "code\n";
  for (int i = 1; i <= 150; ++i) text += std::to_string(i) + "\n";
  text += "0151\n";
  const auto csv = write("late.csv", text);
  const json p = page(csv, 0, 200);
  ASSERT_TRUE(p.is_object()) << p;
  ASSERT_EQ(p["data"]["code"].size(), 151u);
  // The text type holds for the whole page: the first value is the string "1", not the number 1,
  // although its own record has no leading zero.
  EXPECT_EQ(p["data"]["code"][0], "1");
  EXPECT_EQ(p["data"]["code"][150], "0151");
}

// Records whose quoted fields hold line breaks: one record each, in the
// count, the pages, SQL and split.
TEST_F(Values, QuotedLineBreaksAreInsideOneRecord) {
  // `records` leaves out the header, and `last_note` is the second column of the final record with
  // its quotes undone and its line breaks kept as they stood, "\r\n" included.
  struct Case {
    const char* name;
    const char* content;
    int records;
    const char* last_note;
  } cases[] = {
      {"lf", "id,note\n1,\"two\nlines\"\n2,plain\n", 2, "plain"},
      {"crlf", "id,note\r\n1,\"two\r\nlines\"\r\n2,\"x\r\ny\"\r\n", 2, "x\r\ny"},
      {"no final break", "id,note\n1,a\n2,\"ends\n\"", 2, "ends\n"},
      {"doubled quotes", "id,note\n1,\"say \"\"hi\"\"\nthere\"\n", 1, "say \"hi\"\nthere"},
      {"break in the header", "id,\"the\nnote\"\n1,a\n", 1, "a"},
      {"blank lines", "id,note\n\n1,a\n\n\n2,\"x\n\ny\"\n\n", 2, "x\n\ny"},
      {"blank crlf lines", "id,note\r\n1,a\r\n\r\n2,b\r\n\r\n", 2, "b"},
  };
  for (const auto& c : cases) {
    const auto csv = write(std::string("q_") + c.name + ".csv", c.content);
    auto meta = invoke("get_file_metadata", {{"filePath", csv}});
    ASSERT_TRUE(meta.ok()) << c.name << ": " << meta.error();
    EXPECT_EQ(meta.value()["num_rows"], c.records) << c.name;
    // A page of one record at the last position fails if a line break inside quotes, or a blank
    // line, was counted as a record before it.
    const json last = page(csv, static_cast<std::uint64_t>(c.records - 1), 1);
    ASSERT_TRUE(last.is_object()) << c.name << last;
    // The column name is taken from the metadata because one case has a line break in the header
    // itself, where the name is "the", a break and "note".
    EXPECT_EQ(last["data"][meta.value()["column_names"][1].get<std::string>()], json({c.last_note})) << c.name;
    EXPECT_EQ(sql(csv, "SELECT count(*) AS n FROM data"), "n\n" + std::to_string(c.records) + "\n") << c.name;
  }

  // In a one-column file a blank line is a row whose value is missing.
  const auto single = write("single.csv", "v\n1\n\n2\n\n");
  // A blank line cannot be told from an empty value when there is one column, so the two blank
  // lines count and 1, blank, 2, blank makes 4 rows. With two columns, as in the cases above,
  // blank lines are skipped.
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", single}}).value()["num_rows"], 4);
  EXPECT_EQ(page(single, 0, 10)["data"]["v"], json({1, nullptr, 2, nullptr}));
  // count(v) leaves out missing values, so 4 rows hold 2 values.
  EXPECT_EQ(sql(single, "SELECT count(*) AS n, count(v) AS v FROM data"), "n,v\n4,2\n");

  // Deep pages of a file with blank lines go through the row index.
  std::string gaps = "id,note\n";
  // A blank line follows each id divisible by 7, which is 429 of them. Counting them as records
  // would give 3429 rows and shift the deep pages below.
  for (int i = 0; i < 3000; ++i) gaps += std::to_string(i) + ",n\n" + (i % 7 == 0 ? "\n" : "");
  const auto gapped = write("gaps.csv", gaps);
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", gapped}}).value()["num_rows"], 3000);
  EXPECT_EQ(page(gapped, 2500, 1)["data"]["id"], json({2500}));
  // Page 299 of 10 starts at record 2990 and is the last full page, so a drift of even one record
  // would show at its ends.
  EXPECT_EQ(page(gapped, 299, 10)["data"]["id"], json({2990, 2991, 2992, 2993, 2994, 2995, 2996, 2997, 2998, 2999}));

  // Split bounds are records: parts hold whole records, the writer's way.
  std::string text = "id,note\n";
  // Each third record covers two lines, so bounds counted in lines would cut the file at other
  // places than bounds counted in records.
  for (int i = 0; i < 3000; ++i) text += std::to_string(i) + (i % 3 == 0 ? ",\"a\nb\"\n" : ",c\n");
  const auto csv = write("notes.csv", text);
  const auto parts = path("parts");
  std::filesystem::create_directory(parts);
  ASSERT_TRUE(invoke("split_table", {{"inputPath", csv}, {"outputDir", parts}, {"numSplits", 3}}).ok());
  EXPECT_EQ(folder_names(parts),
            (std::set<std::string>{"notes_0_1000.csv", "notes_1000_2000.csv", "notes_2000_3000.csv"}));
  // "id,note" and its line break are 8 bytes. With the repeated headers taken off, the parts put
  // together must give the source text back, which shows that no record was lost, doubled or cut.
  const std::string joined = read(parts + "/notes_0_1000.csv") + read(parts + "/notes_1000_2000.csv").substr(8) +
                             read(parts + "/notes_2000_3000.csv").substr(8);
  EXPECT_EQ(joined, text);
}

// Millions of records with quoted line breaks spread over the whole file:
// the engine's parallel reader used to guess the quote state mid-file.
TEST_F(Values, AFileOfMillionsOfRecordsWithQuotedLineBreaksAgreesWithPythonsCsv) {
  // The expected numbers come from Python, so without it there is nothing to compare with.
  if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  constexpr int kRecords = 3'000'000;
  const std::string file = path("notes_big.csv");
  {
    std::string text = "id,zip,note\n";
    // A fixed start value makes the file the same on each run. The unsigned 64-bit arithmetic
    // below wraps around by definition, which the generator relies on.
    std::uint64_t state = 7;
    // The surrounding block closes the stream before Python and the commands open the file;
    // otherwise its last buffered part could be missing from what they read.
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < kRecords; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      // The shift leaves the upper 31 bits, which fit an unsigned int and vary better than the low
      // bits of such a generator. The remainder is 0 to 99, so picks 0 and 1 together give about 2
      // percent of the records a line break, near 60,000 of 3 million.
      const unsigned pick = static_cast<unsigned>(state >> 33) % 100;
      // The zip runs from 01000 to 09999, so its leading zero is there in every record.
      text += std::to_string(i) + ",0" + std::to_string(1000 + i % 9000) + ",";
      if (pick == 0) {
        text += "\"line one\nline two, \"\"quoted\"\"\"";
      } else if (pick == 1) {
        // The break right before the closing quote leaves that quote alone at the start of the
        // next line, where a reader that starts mid-file could take it for an opening one.
        text += "\"ends in a break\n\"";
      } else {
        text += "plain " + std::to_string(pick);
      }
      text += "\n";
      // Written out in pieces of about 1 MiB, so the whole table does not have to stand in memory.
      if (text.size() > (1u << 20)) {
        out << text;
        text.clear();
      }
    }
    out << text;
  }
  const std::string reference = python_csv_summary(file);
  std::istringstream fields(reference);
  std::uint64_t records = 0, broken = 0, broken_ids = 0;
  // Only the three numbers are read; the rest of the text is the last record as Python prints it,
  // used further down.
  fields >> records >> broken >> broken_ids;
  // Checks the reference before it is used: Python must have read as many records as were written.
  ASSERT_EQ(records, static_cast<std::uint64_t>(kRecords)) << reference;
  // A bound well below the expected 60,000, there to show that the file does contain many broken
  // notes.
  ASSERT_GT(broken, 20000u) << reference;

  auto meta = invoke("get_file_metadata", {{"filePath", file}});
  ASSERT_TRUE(meta.ok()) << meta.error();
  EXPECT_EQ(meta.value()["num_rows"], records);
  // (3,000,000 - 1) / 100 is page 29,999, whose 100 records end with id 2,999,999.
  const json last = page(file, (records - 1) / 100, 100);
  ASSERT_TRUE(last.is_object()) << last;
  ASSERT_EQ(last["data"]["id"].size(), 100u);
  EXPECT_EQ(last["data"]["id"].back(), kRecords - 1);
  // Python prints strings in a list between single quotes. Searching with the quotes matches the
  // whole note and not just a piece of a longer one.
  EXPECT_NE(reference.find("'" + last["data"]["note"].back().get<std::string>() + "'"), std::string::npos) << reference;
  // The count of broken notes and the sum of their ids together catch a reader that finds the
  // right number of breaks but puts them in the wrong records.
  EXPECT_EQ(sql(file,
                "SELECT count(*) AS n, count(*) FILTER (WHERE contains(note, chr(10))) AS broken, "
                "sum(id) FILTER (WHERE contains(note, chr(10))) AS ids FROM data"),
            "n,broken,ids\n" + std::to_string(records) + "," + std::to_string(broken) + "," +
                std::to_string(broken_ids) + "\n");
}

// The table may be a plain array, an array inside an object or one object per line. A null is
// written as an empty field, a nested value as its JSON text with the quotes doubled for CSV, and
// a number among texts as its digits.
TEST_F(Values, EveryJsonKindExportsAsCsv) {
  struct Case {
    const char* name;
    const char* content;
    const char* csv;
  } cases[] = {
      {"array.json", "[{\"a\":1,\"b\":\"x\"},{\"a\":2,\"b\":null}]", "a,b\n1,x\n2,\n"},
      {"wrapped.json", "{\"rows\":[{\"a\":1},{\"a\":2}]}", "a\n1\n2\n"},
      {"nested.jsonl", "{\"a\":1,\"n\":{\"k\":[1,2]}}\n{\"a\":2,\"n\":{\"k\":[]}}\n",
       "a,n\n1,\"{\"\"k\"\":[1,2]}\"\n2,\"{\"\"k\"\":[]}\"\n"},
      {"mixed.json", "[{\"t\":\"Up, again\",\"y\":1},{\"t\":1776,\"y\":2}]", "t,y\n\"Up, again\",1\n1776,2\n"},
  };
  for (const auto& c : cases) {
    const auto in = write(c.name, c.content);
    // The whole input name stays in the output name, so each case writes a file of its own.
    const auto out = path(std::string(c.name) + ".csv");
    auto r = invoke("save_table", {{"inputPath", in}, {"outputPath", out}});
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
    EXPECT_EQ(read(out), c.csv) << c.name;
  }
  const auto bad_json = write("bad.json", "[{\"a\":");
  // Taken after bad.json is written, so the only difference the later comparison can find is
  // something the failed save left behind, such as bad.csv or a partial file.
  const auto before = folder_names(dir_);
  auto bad = invoke("save_table", {{"inputPath", bad_json}, {"outputPath", path("bad.csv")}});
  ASSERT_FALSE(bad.ok());
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(bad.error().rfind("Failed to read JSON file: ", 0), 0u) << bad.error();
  EXPECT_EQ(folder_names(dir_), before);
}

// A movie list whose titles are text in most records and a number in one.
TEST_F(Values, AJsonFieldOfTextAndNumbersReadsAsText) {
  // Each field mixes kinds in its own way: Title has a number after texts, Year a text after
  // numbers, and Cast an object, an array and a null.
  const std::string records[] = {
      "{\"Title\":\"The Land Girls\",\"Year\":1998,\"Cast\":{\"lead\":\"Anna\"}}",
      "{\"Title\":\"Inception\",\"Year\":2010,\"Cast\":[\"Leo\"]}",
      "{\"Title\":1776,\"Year\":\"unknown\",\"Cast\":null}",
  };
  const std::string array = "[" + records[0] + ",\n" + records[1] + ",\n" + records[2] + "]";
  const std::string lines = records[0] + "\n" + records[1] + "\n" + records[2] + "\n";
  for (const auto& [name, content] : {std::pair{"movies.json", array}, std::pair{"movies.jsonl", lines}}) {
    const auto file = write(name, content);
    const json p = page(file, 0, 10);
    ASSERT_TRUE(p.is_object()) << name << p;
    EXPECT_EQ(p["data"]["Title"], json({"The Land Girls", "Inception", "1776"})) << name;
    EXPECT_EQ(p["data"]["Year"], json({"1998", "2010", "unknown"})) << name;
    // Objects and arrays become their JSON text, while a null stays a missing value and does not
    // turn into the word "null".
    EXPECT_EQ(p["data"]["Cast"], json({"{\"lead\":\"Anna\"}", "[\"Leo\"]", nullptr})) << name;
    for (int run = 0; run < 2; ++run) {
      EXPECT_EQ(sql(file, "SELECT Year FROM data WHERE Title = 'Inception'"), "Year\n2010\n") << name;
      // A mixed field can still be opened with JSON operators, in both runs. "Cast" is quoted
      // because CAST is a keyword of SQL.
      EXPECT_EQ(sql(file, "SELECT \"Cast\"->>'lead' AS lead FROM data WHERE Title = 'The Land Girls'"), "lead\nAnna\n")
          << name;
    }
  }
  // Fields of one kind keep their types.
  const auto typed = write("typed.json", "[{\"n\":1,\"s\":{\"k\":1}},{\"n\":2,\"s\":{\"k\":2}}]");
  // Falling back to text is for mixed fields only: numbers remain BIGINT and objects of one shape
  // remain a STRUCT whose parts SQL can address.
  EXPECT_EQ(sql(typed, "SELECT typeof(n) AS a, typeof(s) AS b FROM data LIMIT 1"), "a,b\nBIGINT,STRUCT(k BIGINT)\n");
}

// Files of classic Mac programs end their lines with a carriage return alone:
// every command reads those as line ends.
TEST_F(Values, CrOnlyLineEndsAreLineEndsInEveryCommand) {
  // The return inside the quoted note is data and those outside end records, so the text has a
  // header and 3 records.
  const std::string text = "id,note\r1,\"two\rlines\"\r2,plain\r3,\"x\"\r";
  const auto file = write("mac.csv", text);
  auto meta = invoke("get_file_metadata", {{"filePath", file}});
  ASSERT_TRUE(meta.ok()) << meta.error();
  EXPECT_EQ(meta.value()["column_names"], json({"id", "note"}));
  EXPECT_EQ(meta.value()["num_rows"], 3);
  const json p = page(file, 0, 10);
  ASSERT_TRUE(p.is_object()) << p;
  EXPECT_EQ(p["data"]["id"], json({1, 2, 3}));
  EXPECT_EQ(p["data"]["note"], json({"two\rlines", "plain", "x"}));
  EXPECT_EQ(page(file, 2, 1)["data"]["note"], json({"x"}));
  for (int run = 0; run < 2; ++run)
    EXPECT_EQ(sql(file, "SELECT count(*) AS n, max(note) FILTER (WHERE id = 2) AS note FROM data"),
              "n,note\n3,plain\n");
  auto inline_text = invoke("execute_sql", {{"csvData", text}, {"sql", "SELECT note FROM data WHERE id = 1"}});
  ASSERT_TRUE(inline_text.ok()) << inline_text.error();
  EXPECT_EQ(inline_text.value()["csvData"], "note\n\"two\rlines\"\n");

  // Written files end their lines with '\n', as every file this app writes.
  ASSERT_TRUE(invoke("save_table", {{"inputPath", file}, {"outputPath", path("saved.csv")}}).ok());
  // Only the record ends change to a line feed. The return inside the first note stays, and so do
  // its quotes, while "x" is written without quotes because it needs none.
  EXPECT_EQ(read(path("saved.csv")), "id,note\n1,\"two\rlines\"\n2,plain\n3,x\n");
  const auto parts = path("parts");
  std::filesystem::create_directory(parts);
  ASSERT_TRUE(invoke("split_table", {{"inputPath", file}, {"outputDir", parts}, {"numSplits", 2}}).ok());
  EXPECT_EQ(read(parts + "/mac_0_2.csv"), "id,note\n1,\"two\rlines\"\n2,plain\n");
  EXPECT_EQ(read(parts + "/mac_2_3.csv"), "id,note\n3,x\n");
  ASSERT_TRUE(invoke("join_files", {{"inputPaths", {file, file}}, {"outputPath", path("joined.csv")}}).ok());
  EXPECT_EQ(read(path("joined.csv")), "id,note\n1,\"two\rlines\"\n2,plain\n3,x\n1,\"two\rlines\"\n2,plain\n3,x\n");

  // Deep pages go through the row index.
  std::string many = "id,note\r";
  // One note in four holds a return inside quotes, so a page position counted by returns would be
  // too early for the records asked for below.
  for (int i = 0; i < 3000; ++i) many += std::to_string(i) + (i % 4 == 0 ? ",\"a\rb\"\r" : ",c\r");
  const auto big = write("mac_many.csv", many);
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", big}}).value()["num_rows"], 3000);
  EXPECT_EQ(page(big, 2500, 1)["data"]["id"], json({2500}));
  EXPECT_EQ(page(big, 2999, 1)["data"]["note"], json({"c"}));
}

// Files no reader can read: every command refuses them with the same words
// and leaves the folder as it was.
TEST_F(Values, UnreadableTextIsRefusedAlikeByEveryCommand) {
  // The length is given because the text contains zero bytes, at which a plain C string would end.
  // An octal escape takes at most three digits, so \0001 is a zero byte followed by the character
  // 1.
  const std::string utf16 = std::string("a\0,\0b\0\n\0001\0,\0002\0\n\0", 16);
  struct Case {
    const char* name;
    std::string content;
    const char* words;
  } cases[] = {
      {"utf16.csv", utf16, "UTF-16 text without a byte order mark"},
  };
  for (const auto& c : cases) {
    const auto file = write(c.name, c.content);
    const auto out = path("out");
    std::filesystem::create_directories(out);
    // `out` is created before the snapshot, so it belongs to both sides of the comparison.
    const auto before = folder_names(dir_);
    // A page is requested with and without totalRows, and SQL runs over the file and over the text
    // itself, because a count already known or an input without a file must not lead around the
    // refusal.
    const std::pair<const char*, json> calls[] = {
        {"get_file_metadata", {{"filePath", file}}},
        {"get_table_data", {{"filepath", file}, {"page", 0}, {"pageSize", 10}}},
        {"get_table_data", {{"filepath", file}, {"page", 0}, {"pageSize", 10}, {"totalRows", 2}}},
        {"execute_sql", {{"inputPath", file}, {"sql", "SELECT count(*) FROM data"}}},
        {"execute_sql", {{"csvData", c.content}, {"sql", "SELECT count(*) FROM data"}}},
        {"save_table", {{"inputPath", file}, {"outputPath", path("saved.csv")}}},
        {"split_table", {{"inputPath", file}, {"outputDir", out}, {"numSplits", 2}}},
        {"join_files", {{"inputPaths", {file, file}}, {"outputPath", path("joined.csv")}}},
    };
    for (const auto& [command, args] : calls) {
      auto r = invoke(command, args);
      ASSERT_FALSE(r.ok()) << c.name << " " << command << " answered " << r.value();
      EXPECT_NE(r.error().find(c.words), std::string::npos) << c.name << " " << command << ": " << r.error();
      // The message has to stay readable as text, so none of the zero bytes of the input may be
      // carried into it.
      EXPECT_EQ(r.error().find('\0'), std::string::npos) << c.name << " " << command;
    }
    EXPECT_EQ(folder_names(dir_), before) << c.name;
    // folder_names does not look into subfolders, so parts left by a failed split are looked for
    // here.
    EXPECT_TRUE(std::filesystem::is_empty(out)) << c.name;
  }
}

TEST_F(Values, ErrorsQuoteNoRawBytesOfTheFile) {
  // The record goes wrong in several ways at once: control bytes, a field of 5000 characters,
  // bytes that are not valid UTF-8 and four fields where the header has two.
  std::string line = "3,\x01\x02" + std::string(5000, 'x') + "\xff\xfe,4,5\n";
  const auto file = write("binary.csv", "a,b\n1,2\n" + line);
  const std::pair<const char*, json> calls[] = {
      {"save_table", {{"inputPath", file}, {"outputPath", path("saved.csv")}}},
      {"execute_sql", {{"inputPath", file}, {"sql", "SELECT * FROM data"}}},
      {"get_table_data", {{"filepath", file}, {"page", 0}, {"pageSize", 10}}},
  };
  for (const auto& [command, args] : calls) {
    auto r = invoke(command, args);
    ASSERT_FALSE(r.ok()) << command;
    // The limit is far below the length of the record, so a message that quotes the whole line
    // fails.
    EXPECT_LT(r.error().size(), 400u) << command << ": " << r.error();
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
    // negative there and fail the comparison.
    for (const char c : r.error())
      EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t') << command << ": " << r.error();
    EXPECT_EQ(r.error().find("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), std::string::npos) << r.error();
  }
}

TEST(EngineErrors, OutOfMemoryAdviceIsReplacedByTheCeiling) {
  // Set before the session is opened, as it applies to engines started afterwards.
  engine::set_process_defaults({"64MB", ""});
  // Later tests of this process start their engines without a ceiling.
  struct Reset {
    // A failed ASSERT leaves the test at once, so the reset sits in a destructor, which runs on
    // that way out as well.
    ~Reset() { engine::set_process_defaults({"", ""}); }
  } reset;
  auto session = engine::open_session();
  ASSERT_TRUE(session.ok()) << session.error();
  // A limit below the process ceiling makes the query fail sooner. The text expected below still
  // names 64 MB, so the figure comes from the ceiling and not from the limit that was hit.
  ASSERT_TRUE((*session)->exec("SET memory_limit = '20MB'").ok());
  // Twenty million different strings of more than 40 characters are over 800 MB of text, far
  // beyond 20 MB.
  auto failed = (*session)->query("SELECT count(DISTINCT i::VARCHAR || repeat('x', 40)) FROM range(20000000) t(i)");
  ASSERT_FALSE(failed.ok());
  // Makes sure that the query failed for lack of memory, since another error would say nothing
  // about the wording checked next.
  ASSERT_NE(failed.error().find("Out of Memory Error"), std::string::npos) << failed.error();
  const std::string worded = errors::strip_engine_diagnostics(failed.error());
  EXPECT_EQ(worded, "the query needs more memory than the engine's ceiling of 64 MB");
  EXPECT_EQ(errors::describe_sql_error(worded),
            "SQL error: the query needs more memory than the engine's ceiling of 64 MB");
}

TEST(EngineErrors, RejectedLinesAreShortEscapedExcerpts) {
  const std::string raw = "Invalid Input Error: CSV Error on Line: 3\nOriginal Line: 3,\x01\xff" +
                          std::string(300, 'y') +
                          "\nInvalid unicode (byte sequence mismatch) detected.\n\n  file = x.csv\n";
  // The excerpt covers 40 bytes of the line: "3,", the two raw bytes and 36 of the 300 letters.
  // The raw bytes are spelled out as four characters each, "..." marks the cut, and the trailing
  // file setting is dropped with the blank line before it.
  EXPECT_EQ(errors::strip_engine_diagnostics(raw),
            "Invalid Input Error: CSV Error on Line: 3\nOriginal Line: 3,\\x01\\xff" + std::string(36, 'y') +
                "...\nInvalid unicode (byte sequence mismatch) detected.");
}

}  // namespace
}  // namespace gw::table::testing
