// get_file_metadata, get_table_data and the row count behind them.
#include "commands/table/engine/duck.h"
#include "commands/table/io/csv_schema.h"
#include "commands/table/io/line_scan.h"
#include "table_harness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace gw::table::testing {
namespace {

using Io = TableHarness;

// Each case overwrites the same rows.csv. The expected number counts data records after the
// header, so "a,b\n" and an empty file both give 0.
TEST_F(Io, CountCsvRowsCountsRecords) {
  struct Case {
    const char* content;
    std::uint64_t rows;
  } cases[] = {
      {"", 0},
      {"a,b\n", 0},
      {"a,b", 0},
      {"a,b\n1,2\n3,4\n", 2},
      {"a,b\n1,2\n3,4", 2},           // a last line without its line break counts
      {"a,b\n1,2\n\n3,4\n\n", 2},     // blank lines are skipped, as the readers skip them
      {"a,b\r\n1,2\r\n\r\n3,4\r\n", 2}, // ... also in a CRLF file
      {"a,b\r1,2\r\r3,4\r", 2},       // ... and in a CR file
      {"a\n1\n\n2\n\n", 4},          // in a one-column file a blank line is a missing value
      {"a,b\n\"x\ny\",2\n", 1},       // a quoted line break is inside its record
      {"a,b\n\"x\ny\",2", 1},         // ... also in a last record without its line break
      {"a,b\n1,\"open\n", 1},        // a quote that never closes holds the rest of the file
      {"a,\"b\nc\"\n1,2\n3,4\n", 2},  // a line break inside a quoted header name
      {"a,b\r1,2\r3,4", 2},         // line ends of a carriage return alone
      {"a,b\n\xff\xfe,1\n", 1},       // invalid UTF-8 still counts
  };
  // The content is printed with a failed count because the file name is the same for all cases.
  for (const auto& c : cases) {
    const auto p = write("rows.csv", c.content);
    auto n = io::count_csv_rows(p);
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(*n, c.rows) << c.content;
  }
  // Past one block of the scanner and of the reader.
  std::string big = "h\n";
  // A row is 22 bytes, so the text grows to 6,600,002 bytes. The escaped quotes come in pairs, and
  // a scanner that lost its quote state between two blocks would read later line breaks as quoted
  // and count too few. The header has one column and the rows have two: counting does not compare
  // widths.
  for (int i = 0; i < 300000; ++i) big += "row,\"with \"\"quotes\"\"\"\n";
  EXPECT_EQ(*io::count_csv_rows(write("big.csv", big)), 300000u);
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with this
  // text". The tests below use the same idiom where the tail of a message is not pinned. A missing
  // file is an error here, not a count of 0.
  EXPECT_EQ(io::count_csv_rows(path("missing.csv")).error().rfind("Failed to count CSV rows: No such file", 0), 0u);
}

// The offsets are compared with ones noted while the text is built, so the expectation does not
// depend on the scanner under test.
TEST_F(Io, RecordOffsetsSkipQuotedLineBreaks) {
  std::string text = "a,b\n";
  std::vector<std::uint64_t> starts;
  for (int i = 0; i < 5000; ++i) {
    // Taken before the row is appended, so this is the byte where record i begins; starts[0] is 4,
    // just after "a,b\n".
    starts.push_back(text.size());
    // Rows 0, 7, 14 and so on span two physical lines. Counting line breaks instead of records
    // would already be one line off at record 1.
    text += i % 7 == 0 ? "\"multi\nline\"," + std::to_string(i) + "\n" : "plain," + std::to_string(i) + "\n";
  }
  const auto p = write("offsets.csv", text);
  // Indexes are zero-based and leave out the header. 4999 is the last record, while 5000 and 6000
  // lie past the end.
  auto found = io::find_record_offsets(p, {0, 1, 7, 4999, 5000, 6000});
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->header_end, 4u);
  // Offsets come back in the order asked. An index past the last record gives the file size, so a
  // range that starts there is empty rather than an error.
  EXPECT_EQ(found->starts, (std::vector<std::uint64_t>{starts[0], starts[1], starts[7], starts[4999], text.size(), text.size()}));
}

TEST_F(Io, MetadataForEachFormat) {
  // The upper-case extension must still be taken as CSV. The text is 16 + 18 + 18 = 52 bytes,
  // which is the filesize expected below.
  const auto csv = write("People.CSV", "name,age,joined\nAda,36,2024-01-01\nLin,41,2023-05-06\n");
  // utimensat takes the access time first and the modification time second; both get the same
  // value here. The half second shows that the fraction survives: 1704067200 s and 500000000 ns
  // become 1704067200500 ms.
  struct timespec times[2] = {{1704067200, 500000000}, {1704067200, 500000000}};
  // This has to come after the write, which sets the modification time itself.
  ASSERT_EQ(::utimensat(AT_FDCWD, csv.c_str(), times, 0), 0);
  auto m = invoke("get_file_metadata", {{"filePath", csv}});
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(m.value()["column_names"], json({"name", "age", "joined"}));
  EXPECT_EQ(m.value()["num_rows"], 2);
  EXPECT_EQ(m.value()["filesize"], 52);
  EXPECT_EQ(m.value()["modified_at"], 1704067200500);

  // The null in the last record still leaves b a column, and the record still counts.
  const auto jsonl = write("p.jsonl", "{\"a\":1,\"b\":\"x\"}\n{\"a\":2,\"b\":\"y\"}\n{\"a\":3,\"b\":null}\n");
  auto j = invoke("get_file_metadata", {{"filePath", jsonl}});
  ASSERT_TRUE(j.ok()) << j.error();
  EXPECT_EQ(j.value()["column_names"], json({"a", "b"}));
  EXPECT_EQ(j.value()["num_rows"], 3);

  // Both records stand on one line, so the count of 2 must come from the array's elements and not
  // from line breaks.
  const auto arr = write("p.json", "[{\"a\":1},{\"a\":2}]");
  auto a = invoke("get_file_metadata", {{"filePath", arr}});
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(a.value()["num_rows"], 2);
}

TEST_F(Io, ParquetMetadataAndPages) {
  const auto pq = path("p.parquet");
  auto session = engine::open_session();
  ASSERT_TRUE(session.ok());
  // The engine writes its own input here. range yields BIGINT, and DuckDB adds whole days to a
  // DATE as INTEGER, hence the cast. In row i the id is i and the day is i days after 2024-01-01,
  // so a value tells which row it came from.
  ASSERT_TRUE((*session)->exec("COPY (SELECT i AS id, 'n' || i AS name, DATE '2024-01-01' + CAST(i AS INTEGER) AS day "
                               "FROM range(1000) t(i)) TO " + engine::sql_literal(pq) + " (FORMAT parquet, ROW_GROUP_SIZE 100)").ok());
  auto m = invoke("get_file_metadata", {{"filePath", pq}});
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(m.value()["column_names"], json({"id", "name", "day"}));
  EXPECT_EQ(m.value()["num_rows"], 1000);
  // Page 9 of 100 rows starts at row 9 * 100 = 900. The columns are asked for in another order
  // than the file has them, and name is left out.
  auto page = invoke("get_table_data", {{"filepath", pq}, {"page", 9}, {"pageSize", 100}, {"columnNames", {"day", "id"}}});
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ(page.value()["data"]["id"][0], 900);
  EXPECT_EQ(page.value()["data"]["id"].size(), 100u);
  // 900 days after 2024-01-01: 366 days reach 2025-01-01, 731 reach 2026-01-01, and the remaining
  // 169 end on June 19. The date arrives as ISO text.
  EXPECT_EQ(page.value()["data"]["day"][0], "2026-06-19");
  // The extension picks the reader, so plain text named .parquet fails in the Parquet reader and
  // not as an unsupported type.
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", write("fake.parquet", "not parquet")}}).error().rfind("Failed to read Parquet schema: ", 0), 0u);
}

// An unknown extension and no extension at all get different messages, and both commands word them
// alike.
TEST_F(Io, RefusalsByExtension) {
  const auto txt = write("notes.txt", "a\n1\n");
  const auto readme = write("README", "a\n1\n");
  // The extension is accepted as Excel; the one-byte content is what gets refused.
  const auto xlsx = write("book.xlsx", "x");
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", txt}}).error(), "Unsupported file type: txt");
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", readme}}).error(), "Invalid file extension");
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", xlsx}}).error(),
            "Failed to read Excel file: the workbook is damaged or not an Excel file (it is neither a zip nor an OLE file)");
  EXPECT_EQ(invoke("get_table_data", {{"filepath", txt}, {"page", 0}, {"pageSize", 10}}).error(), "Unsupported file type: txt");
  EXPECT_EQ(invoke("get_table_data", {{"filepath", readme}, {"page", 0}, {"pageSize", 10}}).error(), "Invalid file extension");
  EXPECT_EQ(invoke("get_table_data", {{"filepath", xlsx}, {"page", 0}, {"pageSize", 10}}).error(),
            "Failed to read Excel file: the workbook is damaged or not an Excel file (it is neither a zip nor an OLE file)");
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", path("gone.csv")}}).error().rfind("Failed to get file metadata: ", 0), 0u);
  // The row count of an empty file is 0, but its metadata is an error, because the column names
  // need a header row.
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", write("empty.csv", "")}}).error(),
            "Failed to parse CSV header: empty CSV file: no header row");
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", write("wide.csv", "a,b\n1,2,3\n")}}).error(),
            "Failed to parse CSV header: found more fields than defined in the header on line 2");
  // In UTF-8 the byte E9 opens a three-byte sequence, and the comma after it cannot continue one.
  // The row counter accepts such bytes; the header parser does not.
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", write("latin1.csv", "caf\xe9,b\n1,2\n")}}).error(),
            "Failed to parse CSV header: invalid utf-8 sequence in the header or the first row");
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", write("bad.jsonl", "{\"a\":1}\n{oops\n")}}).error().rfind("Failed to read JSONL file: ", 0), 0u);
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", path("gone.json")}}).error().rfind("Failed to get file metadata: ", 0), 0u);
}

// Row i reads "i,ni,i.5", so any cell identifies its row: row 200 is 200,n200,200.5.
std::string numbered_csv(int rows) {
  std::string text = "id,name,score\n";
  for (int i = 0; i < rows; ++i) text += std::to_string(i) + ",n" + std::to_string(i) + "," + std::to_string(i) + ".5\n";
  return text;
}

TEST_F(Io, CsvPagesReadOnlyTheirRows) {
  const auto csv = write("t.csv", numbered_csv(250));
  // Pages are zero-based: page 2 starts at row 200 and finds 50 of its 100 rows. Without totalRows
  // the total is counted from the file.
  auto last = invoke("get_table_data", {{"filepath", csv}, {"page", 2}, {"pageSize", 100}});
  ASSERT_TRUE(last.ok()) << last.error();
  const json& v = last.value();
  EXPECT_EQ(v["columns"], json({"id", "name", "score"}));
  EXPECT_EQ(v["total_rows"], 250);
  EXPECT_EQ(v["page"], 2);
  EXPECT_EQ(v["page_size"], 100);
  // An assertion that stops the test, because the lines below index into the columns up to element
  // 49.
  ASSERT_EQ(v["data"]["id"].size(), 50u);
  EXPECT_EQ(v["data"]["id"][0], 200);
  EXPECT_EQ(v["data"]["name"][49], "n249");
  EXPECT_EQ(v["data"]["score"][0], 200.5);

  // Page 1 of 3 rows holds rows 3 to 5. The columns follow the order of the request, not of the
  // file.
  auto picked = invoke("get_table_data", {{"filepath", csv}, {"page", 1}, {"pageSize", 3}, {"totalRows", 250},
                                          {"columnNames", {"score", "id"}}});
  ASSERT_TRUE(picked.ok()) << picked.error();
  EXPECT_EQ(picked.value()["columns"], json({"score", "id"}));
  EXPECT_EQ(picked.value()["data"]["id"], json({3, 4, 5}));
  EXPECT_FALSE(picked.value()["data"].contains("name"));

  // Page 3 would start at row 300 of 250. That is an empty page which still lists its columns, not
  // an error.
  auto past = invoke("get_table_data", {{"filepath", csv}, {"page", 3}, {"pageSize", 100}});
  ASSERT_TRUE(past.ok()) << past.error();
  EXPECT_EQ(past.value()["data"]["id"], json::array());
  EXPECT_EQ(past.value()["columns"].size(), 3u);

  // An empty columnNames means no columns, whereas leaving it out means all of them.
  auto none = invoke("get_table_data", {{"filepath", csv}, {"page", 0}, {"pageSize", 5}, {"columnNames", json::array()}});
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_EQ(none.value()["columns"], json::array());
  EXPECT_EQ(none.value()["data"], json::object());

  // A larger total than the file holds gives a short page, not an error.
  auto short_page = invoke("get_table_data", {{"filepath", csv}, {"page", 2}, {"pageSize", 100}, {"totalRows", 1000}});
  ASSERT_TRUE(short_page.ok()) << short_page.error();
  EXPECT_EQ(short_page.value()["data"]["id"].size(), 50u);
  // For CSV the caller's total is handed back as given, even though the file holds 250 rows.
  EXPECT_EQ(short_page.value()["total_rows"], 1000);
}

TEST_F(Io, CsvPagesCountRecordsAcrossQuotedLineBreaks) {
  const auto csv = write("q.csv", "k,v\n1,\"two\nlines\"\n2,plain\n3,\"a,b\"\n");
  // Page 1 of 2 records starts at the third record. Skipping two physical lines instead would land
  // on "2,plain".
  auto page = invoke("get_table_data", {{"filepath", csv}, {"page", 1}, {"pageSize", 2}, {"totalRows", 3}});
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ(page.value()["data"]["k"], json({3}));
  EXPECT_EQ(page.value()["data"]["v"], json({"a,b"}));
  auto first = invoke("get_table_data", {{"filepath", csv}, {"page", 0}, {"pageSize", 1}});
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first.value()["data"]["v"], json({"two\nlines"}));
  EXPECT_EQ(first.value()["total_rows"], 3);  // records, not physical lines
}

TEST_F(Io, ValueConversion) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; a detour through floating point
  // would turn it into 9007199254740992.
  const auto csv = write("v.csv",
                         "big,flag,ratio,day,blank\n9007199254740993,true,0.1,2024-01-02,\n-5,false,1e3,2024-02-03,\n");
  auto page = invoke("get_table_data", {{"filepath", csv}, {"page", 0}, {"pageSize", 10}});
  ASSERT_TRUE(page.ok()) << page.error();
  const json& d = page.value()["data"];
  EXPECT_EQ(d["big"][0].get<std::int64_t>(), 9007199254740993LL);
  EXPECT_EQ(d["flag"], json({true, false}));
  EXPECT_EQ(d["ratio"], json({0.1, 1000.0}));
  EXPECT_EQ(d["day"], json({"2024-01-02", "2024-02-03"}));  // date-like text stays text
  EXPECT_EQ(d["blank"], json({nullptr, nullptr}));

  // Floats that are not numbers, and types shown as text, from JSON Lines.
  const auto jl = write("v.jsonl", "{\"x\":[1,2],\"s\":{\"k\":1}}\n{\"x\":[3],\"s\":{\"k\":2}}\n");
  auto nested = invoke("get_table_data", {{"filepath", jl}, {"page", 0}, {"pageSize", 10}});
  ASSERT_TRUE(nested.ok()) << nested.error();
  // Lists arrive as the engine's own text, with a space after the comma that the source does not
  // have.
  EXPECT_EQ(nested.value()["data"]["x"], json({"[1, 2]", "[3]"}));
  EXPECT_TRUE(nested.value()["data"]["s"][0].is_string());
}

TEST_F(Io, CsvPageErrorTexts) {
  struct Case {
    const char* name;
    const char* content;
    const char* error;
  } cases[] = {
      {"uq.csv", "a,b\n1,2\n3,\"x\n", "[uq.csv] Quote parsing error: Found unmatched or improperly escaped quotes in the data. Check row 2."},
      {"stray.csv", "a,b\n1,2\n3,x\"y\n", "[stray.csv] Quote parsing error: Found unmatched or improperly escaped quotes in the data. Check row 2."},
      {"wide.csv", "a,b\n1,2\n3,4,5\n",
       "[wide.csv] Inconsistent column count: Some rows have a different number of columns than the header. Check row 2. "
       "This often happens when data contains unescaped commas or newlines."},
      {"enc.csv", "a,b\n1,2\n3,\xff\n", "[enc.csv] Encoding error: The file contains invalid characters. Try converting to UTF-8 encoding."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(invoke("get_table_data", {{"filepath", write(c.name, c.content)}, {"page", 0}, {"pageSize", 10}}).error(), c.error);
}

TEST_F(Io, CsvPageErrorsAreWorded) {
  const auto csv = write("orders.csv", "a,b\n1,2\n3,4,5\n");
  auto page = invoke("get_table_data", {{"filepath", csv}, {"page", 0}, {"pageSize", 10}});
  ASSERT_FALSE(page.ok());
  EXPECT_EQ(page.error().rfind("[orders.csv] ", 0), 0u) << page.error();

  // Types come from the page's first 100 rows; a later value that does not fit fails the read.
  const auto late = write("late.csv", numbered_csv(150) + "oops,x,1\n");
  auto bad = invoke("get_table_data", {{"filepath", late}, {"page", 0}, {"pageSize", 200}});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().rfind("[late.csv] ", 0), 0u) << bad.error();

  // Five rows stop well before the bad one, so this failure comes from the unknown column name.
  auto missing_col = invoke("get_table_data", {{"filepath", late}, {"page", 0}, {"pageSize", 5}, {"columnNames", {"nope"}}});
  ASSERT_FALSE(missing_col.ok());
  EXPECT_EQ(missing_col.error().rfind("[late.csv] ", 0), 0u) << missing_col.error();
}

// Unlike the CSV pages, which echo the caller's total, a JSON Lines page reports the number of
// records it found: 3, not 99.
TEST_F(Io, JsonPagesIgnoreAProvidedTotal) {
  const auto jl = write("t.jsonl", "{\"a\":1}\n{\"a\":2}\n{\"a\":3}\n");
  auto page = invoke("get_table_data", {{"filepath", jl}, {"page", 1}, {"pageSize", 2}, {"totalRows", 99}});
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ(page.value()["total_rows"], 3);
  EXPECT_EQ(page.value()["data"]["a"], json({3}));
}

TEST_F(Io, SchemaInferenceKeepsDatesAsTextAndNamesUnique) {
  auto schema = io::infer_csv_schema_from_text("a,a,,d,e\n1,x,2.5,2024-01-01,TRUE\n2,y,3,2024-01-02,false\n", 100);
  ASSERT_TRUE(schema.ok());
  // A repeated name gets a numbered suffix, and an empty one is named after its zero-based
  // position, here 2.
  EXPECT_EQ(schema->names, (std::vector<std::string>{"a", "a_1", "column2", "d", "e"}));
  // 2.5 and 3 together make a DOUBLE column, and TRUE and false are both booleans whatever their
  // case.
  EXPECT_EQ(schema->types, (std::vector<std::string>{"BIGINT", "VARCHAR", "DOUBLE", "VARCHAR", "BOOLEAN"}));
}

}  // namespace
}  // namespace gw::table::testing
