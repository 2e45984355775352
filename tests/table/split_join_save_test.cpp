// split_table, join_files, save_table and convert_json_to_jsonl.
#include "commands/table/engine/duck.h"
#include "table_harness.h"

#include <filesystem>

namespace gw::table::testing {
namespace {

using Files = TableHarness;

// Builds the input whose bytes the tests below can predict: rows_csv(2) gives
// "id,label\n0,r0\n1,r1\n". The id is the zero-based row number, so a dropped, repeated or moved
// row changes the text, and every row ends in a line break.
std::string rows_csv(int rows) {
  std::string text = "id,label\n";
  for (int i = 0; i < rows; ++i) text += std::to_string(i) + ",r" + std::to_string(i) + "\n";
  return text;
}

// The range is half open, and ids keep their place in the whole table: (84, 168) yields 84 to 167
// under a fresh header. That makes the result equal to what a split part should hold, where
// rows_csv would restart at 0. With from equal to to, only the header is left.
std::string rows_csv_range(int from, int to) {
  std::string text = "id,label\n";
  for (int i = from; i < to; ++i) text += std::to_string(i) + ",r" + std::to_string(i) + "\n";
  return text;
}

// Part size is the row count divided by the splits, rounded up: 250 / 3 gives 84, so the parts
// start at 0, 84 and 168 and the last holds the remaining 82. File names carry the input's stem,
// the first row and the row after the last.
TEST_F(Files, SplitFileIntoNamedParts) {
  const auto csv = write("sales.csv", rows_csv(250));
  const auto out = path("parts");
  std::filesystem::create_directory(out);
  auto r = invoke("split_table", {{"inputPath", csv}, {"outputDir", out}, {"numSplits", 3}});
  ASSERT_TRUE(r.ok()) << r.error();
  // Success carries no value, so the part names are found from the row bounds and not from the
  // reply.
  EXPECT_TRUE(r.value().is_null());
  EXPECT_EQ(read(out + "/sales_0_84.csv"), rows_csv_range(0, 84));
  EXPECT_EQ(read(out + "/sales_84_168.csv"), rows_csv_range(84, 168));
  EXPECT_EQ(read(out + "/sales_168_250.csv"), rows_csv_range(168, 250));
}

// Rounding up can leave a short last part or fewer parts than asked for. Ten rows in 4 splits go
// 3, 3, 3, 1.
TEST_F(Files, SplitEdgeCounts) {
  const auto out = path("edge");
  std::filesystem::create_directory(out);
  auto ten =
      invoke("split_table", {{"inputPath", write("ten.csv", rows_csv(10))}, {"outputDir", out}, {"numSplits", 4}});
  ASSERT_TRUE(ten.ok()) << ten.error();
  for (const char* name : {"ten_0_3.csv", "ten_3_6.csv", "ten_6_9.csv", "ten_9_10.csv"})
    EXPECT_TRUE(std::filesystem::exists(out + "/" + name)) << name;
  // Three rows in 5 splits give a part size of 1, so the rows run out after the third part. The
  // fourth would be the empty range 3 to 3, and no file may be made for it.
  auto few =
      invoke("split_table", {{"inputPath", write("few.csv", rows_csv(3))}, {"outputDir", out}, {"numSplits", 5}});
  ASSERT_TRUE(few.ok()) << few.error();
  EXPECT_EQ(read(out + "/few_2_3.csv"), rows_csv_range(2, 3));
  EXPECT_FALSE(std::filesystem::exists(out + "/few_3_3.csv"));
}

// The path ignored.csv is never created, so success shows that the text was used without opening
// the file. Text has no file stem to borrow, hence the "data" prefix.
TEST_F(Files, SplitTextWinsAndNamesPartsData) {
  const auto out = path("text");
  std::filesystem::create_directory(out);
  auto r = invoke("split_table",
                  {{"csvData", rows_csv(4)}, {"inputPath", path("ignored.csv")}, {"outputDir", out}, {"numSplits", 2}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(read(out + "/data_0_2.csv"), rows_csv_range(0, 2));
  EXPECT_EQ(read(out + "/data_2_4.csv"), rows_csv_range(2, 4));
}

// Each refusal is compared word for word, so rewording a message in the command breaks this test.
TEST_F(Files, SplitRefusals) {
  const auto out = path("x");
  std::filesystem::create_directory(out);
  // The write calls run while the array is built, so the input files exist before the first
  // command is invoked. The xlsx and parquet files hold just "x": the first is refused for its
  // content, the second for its extension.
  struct Case {
    json args;
    std::string error;
  } cases[] = {
      {{{"outputDir", out}, {"numSplits", 2}}, "Either csv_data or input_path must be provided"},
      {{{"csvData", "a\n1\n"}, {"outputDir", out}, {"numSplits", 1}}, "Number of splits must be at least 2"},
      {{{"inputPath", write("b.xlsx", "x")}, {"outputDir", out}, {"numSplits", 2}},
       "Failed to read Excel file: the workbook is damaged or not an Excel file (it is neither a zip nor an OLE file)"},
      {{{"inputPath", write("b.parquet", "x")}, {"outputDir", out}, {"numSplits", 2}},
       "Unsupported file type: parquet"},
      {{{"inputPath", write("noext", "x")}, {"outputDir", out}, {"numSplits", 2}}, "Invalid file extension"},
  };
  for (const auto& c : cases) EXPECT_EQ(invoke("split_table", c.args).error(), c.error) << c.args.dump();
  auto missing_dir = invoke(
      "split_table", {{"inputPath", write("s.csv", rows_csv(4))}, {"outputDir", path("nope")}, {"numSplits", 2}});
  // rfind with position 0 can match at the start only, which makes this a prefix test. The rest of
  // the message is left unchecked.
  EXPECT_EQ(missing_dir.error().rfind("Failed to create output file: ", 0), 0u) << missing_dir.error();
}

// The joined file has one header followed by the rows of each input in the order given. The output
// path is shared by all the refused joins that follow, so that the last check can tell whether one
// of them touched it.
TEST_F(Files, JoinStacksInOrderAndChecksSchemas) {
  const auto a = write("a.csv", rows_csv_range(0, 3));
  const auto b = write("b.csv", rows_csv_range(3, 5));
  const auto out = path("joined.csv");
  auto r = invoke("join_files", {{"inputPaths", {a, b}}, {"outputPath", out}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(read(out), rows_csv_range(0, 5));

  // The same column names in another order count as a different schema; columns are not matched up
  // by name.
  const auto reordered = write("c.csv", "label,id\nx,1\n");
  EXPECT_EQ(invoke("join_files", {{"inputPaths", {a, reordered}}, {"outputPath", out}}).error(),
            "File " + reordered + " has a different schema than the first file. All files must have the same columns.");
  // Here the names and their order agree, and the value 1.5 makes id a decimal where the first
  // file has integers. Column types are thus part of the schema.
  const auto decimals = write("d.csv", "id,label\n1.5,x\n");
  EXPECT_EQ(invoke("join_files", {{"inputPaths", {a, decimals}}, {"outputPath", out}}).error(),
            "File " + decimals + " has a different schema than the first file. All files must have the same columns.");
  const auto pq = path("never-read.parquet");  // fails before anything is read, although it does not exist
  EXPECT_EQ(invoke("join_files", {{"inputPaths", {a, pq}}, {"outputPath", out}}).error(),
            "Unsupported file type for: " + pq);
  EXPECT_EQ(invoke("join_files", {{"inputPaths", json::array()}, {"outputPath", out}}).error(),
            "No input files provided");
  EXPECT_EQ(invoke("join_files", {{"inputPaths", {a}}, {"outputPath", out}}).error(),
            "At least 2 files are required to join");
  // The .xls file does not exist either, so this refusal also rests on the name alone.
  EXPECT_EQ(invoke("join_files", {{"inputPaths", {a, path("b.xls")}}, {"outputPath", out}}).error(),
            "Excel file joining is not yet supported: " + path("b.xls") + ". Please convert to CSV first.");
  EXPECT_EQ(read(out), rows_csv_range(0, 5));  // failed joins left the earlier output alone
}

// The output's extension does not choose the format: a path ending in .parquet still receives CSV
// text. The quoted comma and the empty last field must come through unchanged.
TEST_F(Files, SaveWritesCsvWhateverTheOutputName) {
  const auto csv = write("in.csv", "a,b\n1,\"x,y\"\n2,\n");
  const auto out = path("out.parquet");
  auto r = invoke("save_table", {{"inputPath", csv}, {"outputPath", out}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(read(out), "a,b\n1,\"x,y\"\n2,\n");
  // Saving a file onto itself (confirmed in the save dialog) keeps its rows.
  confirm_save(csv);
  ASSERT_TRUE(invoke("save_table", {{"inputPath", csv}, {"outputPath", csv}}).ok());
  EXPECT_EQ(read(csv), "a,b\n1,\"x,y\"\n2,\n");
  EXPECT_EQ(invoke("save_table", {{"inputPath", write("t.txt", "a\n")}, {"outputPath", out}}).error(),
            "Unsupported input file type: txt");
  // This input was never created, yet the error is about its extension, which is therefore checked
  // before the file is opened. The next two inputs have supported extensions, so they get as far
  // as the missing file.
  EXPECT_EQ(invoke("save_table", {{"inputPath", path("noext")}, {"outputPath", out}}).error(),
            "Invalid input file extension");
  EXPECT_EQ(invoke("save_table", {{"inputPath", path("x.xlsx")}, {"outputPath", out}}).error(),
            "Failed to read Excel file: No such file or directory (os error 2)");
  EXPECT_EQ(invoke("save_table", {{"inputPath", path("gone.parquet")}, {"outputPath", out}})
                .error()
                .rfind("Failed to open Parquet file: ", 0),
            0u);
}

// Our writer prints what the engine's own CSV writer prints, value for value:
// the engine's COPY of the same table is the reference.
TEST_F(Files, WrittenBytesMatchTheEngineWriter) {
  const std::string pq = path("kinds.parquet");
  const std::string reference = path("reference.csv");
  {
    // The session lives only in this block, so it is gone before save_table is invoked on the
    // Parquet file it wrote.
    auto session = engine::open_session();
    ASSERT_TRUE(session.ok());
    // The two rows pair ordinary values with NULLs and hard ones: negative zero, nan, a list, a
    // struct, an empty string, line breaks, quotes and the literal text NULL.
    ASSERT_TRUE((*session)
                    ->exec(R"(CREATE TABLE t AS SELECT * FROM (VALUES
      (1.0::DOUBLE, 0.1::DOUBLE, 12.30::DECIMAL(10,2), DATE '2024-01-02', TIMESTAMP '2024-01-02 10:00:00.5', [1, 2],
       {'a': 1, 'b': 'x'}, true, '', 'a"b', ' pad ', 'x' || chr(10) || 'y', 'x' || chr(13), 'ü,ß', 'plain', 1e20::DOUBLE),
      (NULL, -0.0::DOUBLE, NULL, NULL, NULL, NULL, NULL, false, NULL, '"', '', 'a,b', NULL, 'end"', 'NULL', 'nan'::DOUBLE))
      AS v(d, d2, dec, dt, ts, l, s, b, empty, quote, pad, nl, cr, uni, plain, big))")
                    .ok());
    ASSERT_TRUE((*session)->exec("COPY t TO " + engine::sql_literal(pq) + " (FORMAT parquet)").ok());
    // The reference is read back from the Parquet file and not from t, so both writers start from
    // the same stored values and a difference can come only from the CSV writing.
    ASSERT_TRUE((*session)
                    ->exec("COPY (SELECT * FROM " + engine::sql_literal(pq) + ") TO " + engine::sql_literal(reference) +
                           " (FORMAT csv, HEADER true)")
                    .ok());
  }
  const std::string out = path("saved.csv");
  auto saved = invoke("save_table", {{"inputPath", pq}, {"outputPath", out}});
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read(out), read(reference));
  // Equality alone would not show that the hard cases were present. This pins them in the first
  // row: an empty string is written as two quotes, which sets it apart from NULL, padding alone
  // needs no quotes, and a lone carriage return does.
  EXPECT_NE(read(out).find(",\"\",\"a\"\"b\", pad ,\"x\ny\",\"x\r\""), std::string::npos) << read(out);
}

// Results of many engine chunks keep their order in every output.
TEST_F(Files, LargeTablesKeepTheirRowOrder) {
  const int rows = 300000;  // several of the engine's row groups
  const auto csv = write("big.csv", rows_csv(rows));
  const auto out = path("parts");
  std::filesystem::create_directory(out);
  ASSERT_TRUE(invoke("split_table", {{"inputPath", csv}, {"outputDir", out}, {"numSplits", 2}}).ok());
  EXPECT_EQ(read(out + "/big_0_150000.csv"), rows_csv_range(0, 150000));
  EXPECT_EQ(read(out + "/big_150000_300000.csv"), rows_csv_range(150000, 300000));
  // The same rows handed over as text must keep their order too, not just those read from a file.
  ASSERT_TRUE(invoke("split_table", {{"csvData", rows_csv(rows)}, {"outputDir", out}, {"numSplits", 2}}).ok());
  EXPECT_EQ(read(out + "/data_150000_300000.csv"), rows_csv_range(150000, 300000));
  // The later half is listed first, so the result must follow the order of the inputs and not the
  // ids.
  ASSERT_TRUE(invoke("join_files", {{"inputPaths", {out + "/big_150000_300000.csv", out + "/big_0_150000.csv"}},
                                    {"outputPath", path("joined.csv")}})
                  .ok());
  // The header "id,label\n" is 9 bytes long; substr(9) drops it from the second half because a
  // join writes the header once. Changing the header in the helpers means changing this number.
  EXPECT_EQ(read(path("joined.csv")), rows_csv_range(150000, 300000) + rows_csv_range(0, 150000).substr(9));
  ASSERT_TRUE(invoke("save_table", {{"inputPath", csv}, {"outputPath", path("saved.csv")}}).ok());
  EXPECT_EQ(read(path("saved.csv")), rows_csv(rows));
}

TEST_F(Files, JsonToJsonLines) {
  const auto in = write("big.json", "[{\"a\":1,\"b\":\"x\"},{\"a\":2,\"b\":null}]");
  const auto out = path("big.jsonl");
  auto r = invoke("convert_json_to_jsonl", {{"inputPath", in}, {"outputPath", out}});
  ASSERT_TRUE(r.ok()) << r.error();
  const std::string text = read(out);
  // Only text ended by a line break is collected, so the count of 2 also shows that the last
  // record has its line break. In the loop step, start moves past the break before the next search
  // uses it.
  std::vector<json> lines;
  std::size_t start = 0;
  for (auto nl = text.find('\n'); nl != std::string::npos; start = nl + 1, nl = text.find('\n', start))
    lines.push_back(json::parse(text.substr(start, nl - start)));
  ASSERT_EQ(lines.size(), 2u);
  // Comparing parsed values leaves spacing within a line free to change. For the second record
  // only "a" is checked, so the test does not settle whether a null "b" is written or left out.
  EXPECT_EQ(lines[0], json({{"a", 1}, {"b", "x"}}));
  EXPECT_EQ(lines[1]["a"], 2);
  EXPECT_EQ(invoke("convert_json_to_jsonl", {{"inputPath", path("gone.json")}, {"outputPath", out}})
                .error()
                .rfind("Failed to open JSON file: ", 0),
            0u);
  // A file that opens but ends in the middle of a value gets the read error, distinct from the
  // open error for a missing file above.
  EXPECT_EQ(invoke("convert_json_to_jsonl", {{"inputPath", write("bad.json", "[{\"a\":")}, {"outputPath", out}})
                .error()
                .rfind("Failed to read JSON file: ", 0),
            0u);
}

}  // namespace
}  // namespace gw::table::testing
