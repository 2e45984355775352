// Excel workbooks as tables: sheets written by libxlsxwriter (shared and
// inline strings, dates in several formats, formulas, blanks, merged cells,
// three sheets with unicode names) read back cell by cell through the table
// commands; hand-made parts for what that writer cannot produce; an old .xls;
// and hostile workbooks, each refused with our text and nothing left behind.
#include "commands/table/engine_process/texts.h"
#include "commands/table/excel/date_format.h"
#include "table_harness.h"

#include <archive.h>
#include <archive_entry.h>
#include <xlsxwriter.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace gw::table::testing {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// The engine this program starts reads its bounds from the environment; a
// small shared-string bound keeps the huge-table case small.
const bool kSmallSharedStringBound = ::setenv("GRIDWREN_EXCEL_MAX_SHARED_TEXT_MB", "4", 1) == 0;

// A zip of the given parts, in the given order (deflated).
void write_zip(const std::string& path, const Parts& parts) {
  // The ASSERT macros return from the function they stand in, which is why this helper returns
  // void. A failure here ends the helper, and the calling test goes on to its own checks.
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  for (const auto& [name, data] : parts) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    // The size has to be known before the header is written, because libarchive accepts no more
    // data for an entry than its header announced.
    archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK);
    ASSERT_EQ(archive_write_data(a, data.data(), data.size()), static_cast<la_ssize_t>(data.size()));
    archive_entry_free(e);
  }
  // Closing writes the zip's central directory at the end of the file; without it readers could
  // not find the parts.
  archive_write_close(a);
  archive_write_free(a);
}

// The list of part types is empty on purpose of brevity: hand-made workbooks are expected to open
// all the same, so the reader must not depend on this part for finding sheets.
const std::string kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
// This relationship is the way in: it leads from the package to xl/workbook.xml, from where the
// workbook's own relationships lead on to the sheets.
const std::string kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// `pr` lands ahead of the sheet list, where workbookPr belongs; the 1904 test passes it there. The
// sheet's r:id must match an Id in kWorkbookRels, here rId1.
std::string workbook_xml(const std::string& pr = "") {
  return R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
         pr + R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
}
// The workbook part cites rId1 alone. The shared strings and styles are told apart by their Type,
// and their ids are taken, so a test that adds sheets has to start at rId4.
const std::string kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

// `before` goes ahead of sheetData, the place for a dimension element, so a declared size is met
// before the first row.
std::string sheet_xml(const std::string& rows, const std::string& before = "") {
  return R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
         before + "<sheetData>" + rows + "</sheetData></worksheet>";
}
// Items have no number of their own. A cell of type "s" cites them by position from 0, so
// reordering `items` changes what the cells say.
std::string shared_xml(const std::string& items) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
         items + "</sst>";
}
// The cellStyleXfs entry with date format 14 is a decoy. A cell's s attribute counts within
// cellXfs; a reader counting both lists would be off by one, and s="1" would then pick the format
// meant for s="0".
std::string styles_xml(const std::string& formats, const std::string& xfs) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts>)" +
         formats + "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>" + xfs +
         "</cellXfs></styleSheet>";
}

// A workbook of hand-made parts; `replace` swaps or adds parts by name, an empty text drops one.
Parts hand_made(const std::map<std::string, std::string>& replace) {
  // The defaults form a small workbook that opens, with one sheet and the single text cell "a", so
  // a test replaces just the part it is about. Replaced parts keep their place in the zip and
  // added ones go to the end.
  Parts parts = {
      {"[Content_Types].xml", kContentTypes},
      {"_rels/.rels", kPackageRels},
      {"xl/workbook.xml", workbook_xml()},
      {"xl/_rels/workbook.xml.rels", kWorkbookRels},
      {"xl/worksheets/sheet1.xml", sheet_xml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c></row>)")},
      {"xl/sharedStrings.xml", shared_xml("")},
      {"xl/styles.xml", styles_xml("", "<xf numFmtId=\"0\"/>")}};
  for (const auto& [name, text] : replace) {
    bool found = false;
    for (auto it = parts.begin(); it != parts.end(); ++it) {
      if (it->first != name) continue;
      found = true;
      if (text.empty())
        parts.erase(it);
      else
        it->second = text;
      // Leaving the loop right here matters, since erase has invalidated the iterator.
      break;
    }
    // An empty text for a part that is not in the list adds nothing, so dropping an absent part is
    // harmless.
    if (!found && !text.empty()) parts.emplace_back(name, text);
  }
  return parts;
}

// Fixture for the workbook tests. Its page and sql helpers fold success and failure into one json
// value: an error comes back as a json string, so a test can compare it directly or first assert
// that it got an object.
class Excel : public TableHarness {
 protected:
  std::filesystem::path tables() const { return dir_ / "cache" / "app.gridwren.desktop" / "tables"; }

  // Every file the cache folder holds.
  std::vector<std::string> cache_files() const {
    std::vector<std::string> out;
    std::error_code ec;
    // The overload with an error code yields no entries when the folder does not exist yet. A test
    // that expects no copies therefore passes whether the folder is empty or was never made.
    for (const auto& e : std::filesystem::directory_iterator(tables(), ec)) out.push_back(e.path().filename());
    return out;
  }

  // Asks for the first 100 rows, more than the small workbooks here hold, so one call shows a
  // whole table.
  json page(const std::string& file, const std::optional<std::string>& sheet = std::nullopt) {
    json args = {{"filepath", file}, {"page", 0}, {"pageSize", 100}};
    // The argument is left out rather than sent empty; the tests expect the workbook's first sheet
    // in that case.
    if (sheet) args["sheet"] = *sheet;
    auto r = invoke("get_table_data", args);
    if (!r.ok()) return json(r.error());
    return r.value();
  }

  json sql(const std::string& file, const std::string& query, const std::optional<std::string>& sheet = std::nullopt) {
    json args = {{"inputPath", file}, {"sql", query}, {"maxRows", 100}};
    if (sheet) args["sheet"] = *sheet;
    auto r = invoke("execute_sql", args);
    if (!r.ok()) return json(r.error());
    return r.value()["csvData"];
  }

  // The three-sheet workbook of the cell-by-cell comparison.
  std::string write_book(bool inline_strings) {
    // The two variants get different names because one test writes both in turn.
    const std::string file = path(inline_strings ? "inline.xlsx" : "book.xlsx");
    lxw_workbook_options options{};
    options.constant_memory = inline_strings ? LXW_TRUE : LXW_FALSE;  // constant memory writes strings inline
    lxw_workbook* wb = workbook_new_opt(file.c_str(), &options);
    lxw_format* iso = workbook_add_format(wb);
    format_set_num_format(iso, "yyyy-mm-dd");
    // Format 22 is set by its number and not by a code, so the reader has to know from the number
    // itself that it shows a date with a time.
    lxw_format* builtin22 = workbook_add_format(wb);
    format_set_num_format_index(builtin22, 22);
    lxw_format* clock = workbook_add_format(wb);
    format_set_num_format(clock, "hh:mm:ss");
    lxw_format* day_first = workbook_add_format(wb);
    format_set_num_format(day_first, "dd/mm/yyyy");
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00 \"d\"");  // quoted "d" is no day code
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Données ✓");
    // The empty name gets no cell at all, so the ninth column must be named by its zero-based
    // position, "column8". The doubled "note" checks that the second one becomes "note_1".
    const char* header[] = {"id", "name", "day", "stamp", "clock", "flag", "ratio", "twice", "", "note", "note"};
    for (int c = 0; c < 11; ++c)
      if (*header[c] != '\0') worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), header[c], nullptr);
    worksheet_write_number(ws, 1, 0, 1, nullptr);
    worksheet_write_string(ws, 1, 1, "Ana", nullptr);
    worksheet_write_number(ws, 1, 2, 45352, iso);          // 2024-03-01
    worksheet_write_number(ws, 1, 3, 45352.5, builtin22);  // noon
    worksheet_write_number(ws, 1, 4, 0.75, clock);         // 18:00
    worksheet_write_boolean(ws, 1, 5, 1, nullptr);
    worksheet_write_number(ws, 1, 6, 0.5, money);
    // The last argument is the stored result of the formula. The expected values are these stored
    // results, so the reader has no need to calculate.
    worksheet_write_formula_num(ws, 1, 7, "=A2*2", nullptr, 2);
    worksheet_write_string(ws, 1, 9, "x", nullptr);
    worksheet_write_string(ws, 1, 10, "ü", nullptr);
    worksheet_write_number(ws, 2, 0, 2, nullptr);
    worksheet_write_string(ws, 2, 1, "Bo", nullptr);
    worksheet_write_number(ws, 2, 2, 61, day_first);       // 1900-03-01, past the day that never was
    worksheet_write_number(ws, 2, 4, 1.0 / 86400, clock);  // one second
    worksheet_write_boolean(ws, 2, 5, 0, nullptr);
    worksheet_write_number(ws, 2, 6, -1.25, nullptr);
    worksheet_write_formula_num(ws, 2, 7, "=A3*2", nullptr, 4);
    worksheet_write_string(ws, 2, 10, "dup", nullptr);
    // Row 4 (index 3) is blank: a record of missing values.
    worksheet_write_number(ws, 4, 0, 3, nullptr);
    // In constant-memory mode rows must be written in rising order. The merge touches rows 4 and 5
    // (counted from 0), after which the formula cell of row 4 would come too late, so that variant
    // writes a plain cell.
    if (!inline_strings) {
      worksheet_merge_range(ws, 4, 1, 5, 2, "merged", nullptr);  // B5:C6
    } else {
      // One cell gives the same table as the merge, because a merged range keeps its text in the
      // top left cell and the others read as missing. Both variants can thus share one set of
      // expectations.
      worksheet_write_string(ws, 4, 1, "merged", nullptr);
    }
    // A text result in a column that otherwise holds 2 and 4 makes the whole column text, which is
    // why "twice" is expected as "2", "4" and "ab".
    worksheet_write_formula_str(ws, 4, 7, "=\"a\"&\"b\"", nullptr, "ab");
    // This row has just an id. It is the last record, so the five are: two filled rows, the blank
    // one, the merged row and this one.
    worksheet_write_number(ws, 5, 0, 4, nullptr);
    lxw_format* styled = workbook_add_format(wb);
    format_set_bold(styled);
    worksheet_write_blank(ws, 9, 0, styled);  // styled but empty: no record
    lxw_worksheet* second = workbook_add_worksheet(wb, "Zahlen");
    worksheet_write_string(second, 0, 0, "n", nullptr);
    // The numbers 1 to 5 serve several tests: their sum is 15, their largest is 5, and the value 4
    // sits at row 3 counted from 0.
    for (int i = 1; i <= 5; ++i) worksheet_write_number(second, static_cast<lxw_row_t>(i), 0, i, nullptr);
    lxw_worksheet* third = workbook_add_worksheet(wb, "日本語");
    worksheet_write_string(third, 0, 0, "名前", nullptr);
    worksheet_write_string(third, 1, 0, "東京", nullptr);
    worksheet_write_string(third, 2, 0, "大阪", nullptr);
    // Closing is what writes the file and frees the workbook with its formats. The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return file;
  }
};

// Holds the expectations for the first sheet in one place, so shared and inline strings, and the
// default and the named sheet, are held to exactly the same table.
void expect_first_sheet(const json& p) {
  // On failure the helper returns the error as a json string, and the dump then shows that text in
  // the test output.
  ASSERT_TRUE(p.is_object()) << p.dump();
  const std::vector<std::string> names = {"id",    "name",  "day",     "stamp", "clock", "flag",
                                          "ratio", "twice", "column8", "note",  "note_1"};
  EXPECT_EQ(p["columns"], json(names));
  EXPECT_EQ(p["total_rows"], 5);
  const json& d = p["data"];
  // The null in the middle is the blank row. Blank rows count as records when a filled row
  // follows; the styled but empty cell further down adds none.
  EXPECT_EQ(d["id"], json::parse("[1, 2, null, 3, 4]"));
  EXPECT_EQ(d["name"], json::parse(R"(["Ana", "Bo", null, "merged", null])"));
  EXPECT_EQ(d["day"], json::parse(R"(["2024-03-01", "1900-03-01", null, null, null])"));
  EXPECT_EQ(d["stamp"], json::parse(R"(["2024-03-01 12:00:00", null, null, null, null])"));
  // A time is a fraction of a day: 0.75 of 24 hours is 18:00:00, and 1/86400 is a single second.
  EXPECT_EQ(d["clock"], json::parse(R"(["18:00:00", "00:00:01", null, null, null])"));
  // Stored booleans stay json booleans and plain numbers stay numbers, while dates and times
  // arrive as text.
  EXPECT_EQ(d["flag"], json::parse("[true, false, null, null, null]"));
  EXPECT_EQ(d["ratio"], json::parse("[0.5, -1.25, null, null, null]"));
  EXPECT_EQ(d["twice"], json::parse(R"(["2", "4", null, "ab", null])"));
  EXPECT_EQ(d["column8"], json::parse("[null, null, null, null, null]"));
  EXPECT_EQ(d["note"], json::parse(R"(["x", null, null, null, null])"));
  EXPECT_EQ(d["note_1"], json::parse(R"(["ü", "dup", null, null, null])"));
}

TEST_F(Excel, SheetsWrittenByLibxlsxwriterReadBackCellByCell) {
  for (const bool inline_strings : {false, true}) {
    SCOPED_TRACE(inline_strings ? "inline strings" : "shared strings");
    const std::string file = write_book(inline_strings);
    // The bytes are taken before the first command so that the last check covers all the commands
    // in between.
    const std::string before = read(file);
    expect_first_sheet(page(file));
    // Naming the first sheet must give the same table as naming none, and the accent and the check
    // mark in the name must survive the trip.
    expect_first_sheet(page(file, "Données ✓"));
    auto meta = invoke("get_file_metadata", {{"filePath", file}});
    ASSERT_TRUE(meta.ok()) << meta.error();
    EXPECT_EQ(meta.value()["sheets"], json::parse(R"(["Données ✓", "Zahlen", "日本語"])"));
    EXPECT_EQ(meta.value()["sheet"], "Données ✓");
    EXPECT_EQ(meta.value()["num_rows"], 5);
    // The kinds the grid shows and fits its filters to: the columns' types in the sheet's converted copy, which
    // SQL and the filters see (dates and times are kept as the text the sheet shows).
    EXPECT_EQ(meta.value()["column_types"],
              json::parse(R"(["integer", "text", "text", "text", "text", "boolean", "decimal", "text", "text", "text",
                              "text"])"));
    auto third = invoke("get_file_metadata", {{"filePath", file}, {"sheet", "日本語"}});
    ASSERT_TRUE(third.ok()) << third.error();
    EXPECT_EQ(third.value()["column_names"], json::parse(R"(["名前"])"));
    EXPECT_EQ(third.value()["sheet"], "日本語");
    EXPECT_EQ(page(file, "日本語")["data"]["名前"], json::parse(R"(["東京", "大阪"])"));
    // The table is called "data" whichever sheet is chosen; the sheet argument decides what it
    // holds.
    EXPECT_EQ(sql(file, "SELECT sum(n) AS s FROM data", "Zahlen"), "s\n15\n");
    // The flag works directly as a condition because its column is boolean. The row with false and
    // the rows with a missing flag drop out, which leaves Ana.
    EXPECT_EQ(sql(file, "SELECT name FROM data WHERE flag"), "name\nAna\n");
    EXPECT_EQ(read(file), before) << "the workbook is never written";
  }
}

TEST_F(Excel, AnUnknownSheetIsNamedInTheError) {
  const std::string file = write_book(false);
  auto r = invoke("get_file_metadata", {{"filePath", file}, {"sheet", "Nope"}});
  ASSERT_FALSE(r.ok());
  // The metadata command gives the bare text. SQL errors put the file name in brackets in front,
  // as the empty-sheet test shows.
  EXPECT_EQ(r.error(), "Failed to read Excel file: the workbook has no sheet named \"Nope\"");
}

TEST_F(Excel, SplitSaveAndExportWorkFromTheSheet) {
  const std::string file = write_book(false);
  auto saved = invoke("save_table", {{"inputPath", file}, {"outputPath", path("zahlen.csv")}, {"sheet", "Zahlen"}});
  ASSERT_TRUE(saved.ok()) << saved.error();
  // The saved file holds the header and the five numbers of the named sheet and nothing of the
  // first one.
  EXPECT_EQ(read(path("zahlen.csv")), "n\n1\n2\n3\n4\n5\n");
  std::filesystem::create_directory(dir_ / "parts");
  auto split =
      invoke("split_table", {{"inputPath", file}, {"outputDir", path("parts")}, {"numSplits", 2}, {"sheet", "日本語"}});
  ASSERT_TRUE(split.ok()) << split.error();
  // The parts are named after the workbook, not the sheet, and each repeats the header. Two
  // records over two parts give one record per file.
  EXPECT_EQ(read(path("parts/book_0_1.csv")), "名前\n東京\n");
  EXPECT_EQ(read(path("parts/book_1_2.csv")), "名前\n大阪\n");
}

TEST_F(Excel, TheGridToolsReadTheNamedSheet) {
  // A sorted page, a find, a profile and an export of the sheet "Zahlen", not of the first sheet.
  const std::string file = write_book(false);
  // The extra braces make "sort" a list holding one object with the column and its direction.
  const json sorted = {{"sort", {{{"column", "n"}, {"direction", "desc"}}}}};
  auto page = invoke("get_table_data",
                     {{"filepath", file}, {"page", 0}, {"pageSize", 2}, {"sheet", "Zahlen"}, {"view", sorted}});
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ(page.value()["columns"], json({"n"}));
  // The total counts the records of the sheet, not those of the page: five, although the page size
  // is two.
  EXPECT_EQ(page.value()["total_rows"], 5);
  auto profile = invoke("profile_column", {{"filepath", file}, {"column", "n"}, {"sheet", "Zahlen"}});
  ASSERT_TRUE(profile.ok()) << profile.error();
  EXPECT_EQ(profile.value()["count"], 5);
  // The count is a number, but the largest value is reported as text.
  EXPECT_EQ(profile.value()["max"], "5");
  // Starting from -1 lets the search include row 0. The answer is counted from 0 without the
  // header, so the value 4 is found at row 3.
  auto found = invoke("find_in_table", {{"filepath", file}, {"text", "4"}, {"fromRow", -1}, {"sheet", "Zahlen"}});
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found.value()["row"], 3);
  auto exported = invoke("export_view",
                         {{"filepath", file}, {"view", sorted}, {"outputPath", path("desc.csv")}, {"sheet", "Zahlen"}});
  ASSERT_TRUE(exported.ok()) << exported.error();
  // The export follows the sort of the view and writes all five rows, unlike the page above with
  // its size of two.
  EXPECT_EQ(read(path("desc.csv")), "n\n5\n4\n3\n2\n1\n");
}

TEST_F(Excel, HandMadePartsCoverWhatTheWriterCannot) {
  // Error and boolean cells, rich and phonetic text, escapes, a 1904 workbook,
  // custom formats that are and are not dates, a date cell (t="d"), columns
  // and rows without references, a header that does not start in row 1.
  const std::string styles = styles_xml(
      R"(<numFmt numFmtId="164" formatCode="[$-409]d\-mmm\-yy;@"/><numFmt numFmtId="165" formatCode="0.0&quot;d&quot;"/><numFmt numFmtId="166" formatCode="[h]:mm:ss"/><numFmt numFmtId="167" formatCode="[Red]yyyy/mm/dd hh:mm"/>)",
      R"(<xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="167"/>)");
  // The items are cited by position. Item 1 is split into two runs that must join to "rich", item
  // 2 carries a phonetic reading that must be left out, and item 3 spells a tab as _x0009_.
  const std::string shared = shared_xml(
      R"(<si><t>h1</t></si><si><r><t>ri</t></r><r><t>ch</t></r></si><si><t>漢字</t><rPh sb="0" eb="2"><t>かんじ</t></rPh></si><si><t>tab_x0009_here</t></si>)");
  // Rows 1 and 2 are absent, so row 3 becomes the header. Cells without a reference take the
  // column after the previous cell, and rows without a number follow the previous row. The s
  // values 1 to 4 point at the formats 164 to 167.
  const std::string rows =
      R"(<row r="3"><c r="A3" t="s"><v>0</v></c><c t="inlineStr"><is><t>h2</t></is></c><c t="inlineStr"><is><t>h3</t></is></c><c t="inlineStr"><is><t>h4</t></is></c><c t="inlineStr"><is><t>h5</t></is></c><c t="inlineStr"><is><t>h6</t></is></c></row>)"
      R"(<row><c t="e"><v>#DIV/0!</v></c><c t="s"><v>1</v></c><c s="1"><v>1</v></c><c s="2"><v>1.5</v></c><c s="3"><v>1.5</v></c><c s="4"><v>0.25</v></c></row>)"
      R"(<row><c t="b"><v>1</v></c><c t="s"><v>2</v></c><c t="d"><v>2020-01-02T03:04:05</v></c><c t="s"><v>3</v></c></row>)";
  const std::string file = path("hand.xlsx");
  write_zip(file, hand_made({{"xl/workbook.xml", workbook_xml(R"(<workbookPr date1904="1"/>)")},
                             {"xl/styles.xml", styles},
                             {"xl/sharedStrings.xml", shared},
                             {"xl/worksheets/sheet1.xml", sheet_xml(rows)}}));
  const json p = page(file);
  ASSERT_TRUE(p.is_object()) << p.dump();
  EXPECT_EQ(p["columns"], json::parse(R"(["h1", "h2", "h3", "h4", "h5", "h6"])"));
  const json& d = p["data"];
  // An error cell keeps its text. It makes the column text, so the boolean below it reads "true"
  // in quotes.
  EXPECT_EQ(d["h1"], json::parse(R"(["#DIV/0!", "true"])"));
  EXPECT_EQ(d["h2"], json::parse(R"(["rich", "漢字"])"));
  // In the 1904 system day 0 is 1 January 1904, so serial 1 is the second of January. A cell of
  // type "d" already holds ISO text and is passed on with its T.
  EXPECT_EQ(d["h3"], json::parse(R"(["1904-01-02", "2020-01-02T03:04:05"])"));
  // The format ends in a quoted "d", so 1.5 stays a number; it is shown as text because the column
  // also holds the string with the tab.
  EXPECT_EQ(d["h4"], json::parse(R"(["1.5", "tab\there"])"));
  // With [h] the hours run past a day: 1.5 days are 36 hours. The second record has four cells, so
  // this column and the next are missing there.
  EXPECT_EQ(d["h5"], json::parse(R"(["36:00:00", null])"));
  EXPECT_EQ(d["h6"], json::parse(R"(["1904-01-01 06:00:00", null])"));
}

TEST_F(Excel, EmptyHeaderOnlyAndWideRowsShapeTheTable) {
  // An empty sheet lists the sheets but has no table; a header alone is a table
  // without rows; a row wider than the header adds named columns.
  const std::string sheets =
      R"(<sheets><sheet name="Leer" sheetId="1" r:id="rId1"/><sheet name="Kopf" sheetId="2" r:id="rId4"/><sheet name="Breit" sheetId="3" r:id="rId5"/></sheets>)";
  std::string book = workbook_xml();
  // Swaps the whole sheet list. The 9 is the length of the closing tag, which has to go as well,
  // since the new text brings its own.
  book.replace(book.find("<sheets>"), book.find("</sheets>") + 9 - book.find("<sheets>"), sheets);
  std::string rels = kWorkbookRels;
  // The new entries must go inside the closing tag. One target is relative to the xl folder and
  // the other starts with a slash and counts from the package root; both have to lead to their
  // sheet.
  rels.insert(
      rels.find("</Relationships>"),
      R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet3.xml"/>)");
  const std::string file = path("shapes.xlsx");
  write_zip(file, hand_made({{"xl/workbook.xml", book},
                             {"xl/_rels/workbook.xml.rels", rels},
                             {"xl/worksheets/sheet1.xml", sheet_xml(R"(<row r="1" s="1" customFormat="1"/>)")},
                             {"xl/worksheets/sheet2.xml",
                              sheet_xml(R"(<row r="1"><c r="B1" t="inlineStr"><is><t>b</t></is></c></row>)")},
                             {"xl/worksheets/sheet3.xml",
                              sheet_xml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c></row>)"
                                        R"(<row r="2"><c r="A2"><v>1</v></c></row>)"
                                        R"(<row r="3"><c r="A3"><v>2</v></c><c r="C3"><v>3</v></c></row>)")}}));
  auto empty = invoke("get_file_metadata", {{"filePath", file}});
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_EQ(empty.value()["sheets"], json::parse(R"(["Leer", "Kopf", "Breit"])"));
  // The metadata of a sheet without cells is a success with no columns and no rows, so the user
  // can still see the list and pick another sheet. The styled row in that sheet does not count as
  // content.
  EXPECT_EQ(empty.value()["column_names"], json::array());
  EXPECT_EQ(empty.value()["num_rows"], 0);
  EXPECT_EQ(page(file)["total_rows"], 0);
  // SQL has no table to work on here, so the same sheet that gives empty metadata is an error for
  // a query.
  EXPECT_EQ(sql(file, "SELECT 1"), "[shapes.xlsx] Failed to read Excel file: the sheet \"Leer\" holds no cells");
  const json header_only = page(file, "Kopf");
  // The header starts in column B, so column A is named by its position, "column0".
  EXPECT_EQ(header_only["columns"], json::parse(R"(["column0", "b"])"));
  EXPECT_EQ(header_only["total_rows"], 0);
  const json wide = page(file, "Breit");
  // The header names one column but the third row reaches C, so the table grows to three and the
  // row without a cell there reads as missing.
  EXPECT_EQ(wide["columns"], json::parse(R"(["a", "column1", "column2"])"));
  EXPECT_EQ(wide["data"]["a"], json::parse("[1, 2]"));
  EXPECT_EQ(wide["data"]["column2"], json::parse("[null, 3]"));
}

// Runs one conversion under a limit too short to finish in, then checks that the cache is empty
// and that the same file still opens once the limit is gone.
TEST_F(Excel, AConversionStoppedAtTheTimeLimitLeavesNoCopy) {
  std::string rows =
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>n</t></is></c><c r="B1" t="inlineStr"><is><t>t</t></is></c></row>)";
  // The loop starts at sheet row 2 because row 1 is the header, so ending at 60000 gives 59999
  // records, the count expected at the end.
  for (int r = 2; r <= 60000; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
            "</v></c><c r=\"B" + std::to_string(r) + "\" t=\"inlineStr\"><is><t>row " + std::to_string(r) +
            "</t></is></c></row>";
  const std::string file = path("slow.xlsx");
  write_zip(file, hand_made({{"xl/worksheets/sheet1.xml", sheet_xml(rows)}}));
  // The workbook must stay below 1 MiB so that its size earns it no extra time and the short limit
  // applies as set.
  ASSERT_LT(std::filesystem::file_size(file), 1u << 20) << "no allowance for the workbook's size";
  ::setenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS", "0.001", 1);
  // The variable is set for this one call and removed before the first ASSERT, which could leave
  // the test early and let the limit reach later tests.
  auto stopped = invoke("get_file_metadata", {{"filePath", file}});
  ::unsetenv("GRIDWREN_SQL_TIME_LIMIT_SECONDS");
  ASSERT_FALSE(stopped.ok());
  EXPECT_NE(stopped.error().find("was stopped after the time limit"), std::string::npos) << stopped.error();
  // The host removes announced temporary files once the engine answers; give a stopped job a moment to finish.
  for (int i = 0; i < 50 && !cache_files().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(cache_files(), std::vector<std::string>{});
  // The second opening must convert from the start; a half-written copy taken for a finished one
  // would show up here as a smaller count.
  auto again = invoke("get_file_metadata", {{"filePath", file}});
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value()["num_rows"], 59999);
}

// A sheet of a header and `records` numbered rows, declaring `dimension` ("" declares none).
std::string numbered_sheet(int records, const std::string& dimension) {
  // The header has two named columns, a number and a text, so the width matches dimensions such as
  // A1:B20001.
  std::string rows =
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>n</t></is></c><c r="B1" t="inlineStr"><is><t>t</t></is></c></row>)";
  // Record rows run from 2 to records + 1: 20000 records end at sheet row 20001. A declared size
  // must therefore be one more than the number of records.
  for (int r = 2; r <= records + 1; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
            "</v></c><c r=\"B" + std::to_string(r) + "\" t=\"inlineStr\"><is><t>row " + std::to_string(r) +
            "</t></is></c></row>";
  return sheet_xml(rows, dimension.empty() ? "" : "<dimension ref=\"" + dimension + "\"/>");
}

// Every report of a conversion reaches the host (no throttle) while the engine started here lives.
class ExcelProgress : public Excel {
 protected:
  void SetUp() override {
    Excel::SetUp();
    ::setenv("GRIDWREN_PROGRESS_INTERVAL_MS", "0", 1);
    // The engine reads the variable when it starts, so one already running has to go; the next
    // call starts a new one with the interval of 0.
    engine().end_engine();
  }
  void TearDown() override {
    ::unsetenv("GRIDWREN_PROGRESS_INTERVAL_MS");
    // The variable is removed first, so that an engine started later does not inherit it.
    engine().end_engine();
    Excel::TearDown();
  }
  std::vector<json> progress_events(const std::string& id) {
    std::vector<json> out;
    // An event without a progressId compares as an empty string and so does not match the id asked
    // for.
    for (const auto& [name, payload] : events_.taken())
      if (name == "table-progress" && payload.value("progressId", "") == id) out.push_back(payload);
    return out;
  }
};

TEST_F(ExcelProgress, AConversionReportsGrowingRowCountsOfTheDeclaredSize) {
  struct Case {
    const char* name;
    std::string dimension;
    std::optional<std::uint64_t> total;
  };
  // A total is reported when the declared size can be believed. A1:B20001 means 20001 rows less
  // the header, so 20000. A1:B10 would mean 9 records, which the first report of about a thousand
  // rows already passes.
  const Case cases[] = {
      {"declared", "A1:B20001", 20000},
      {"undeclared", "", std::nullopt},
      {"too small", "A1:B10", std::nullopt},  // a writer's wrong claim is no total
      {"one cell", "A1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = path(std::string(c.name) + ".xlsx");
    write_zip(file, hand_made({{"xl/worksheets/sheet1.xml", numbered_sheet(20000, c.dimension)}}));
    // The lock lets the callback run on another thread than the test; the checks after the call
    // take it again before reading the list.
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> reports;
    CallOptions options;
    options.on_progress = [&](std::uint64_t rows, std::optional<std::uint64_t> total) {
      std::lock_guard lock(mutex);
      reports.emplace_back(rows, total);
    };
    // Calling the engine directly gives the callback the raw reports; the next test covers the way
    // through events to the front end.
    auto answer = engine().call("get_file_metadata", {{"filePath", file}}, options);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value()["num_rows"], 20000);
    std::lock_guard lock(mutex);
    // One report per 1,024 rows when nothing throttles them.
    ASSERT_GE(reports.size(), 15u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
      // The counts must grow strictly, so a repeated report fails as well, and none may go past
      // the number of records. The total must be the same from the first report to the last.
      if (i > 0) EXPECT_GT(reports[i].first, reports[i - 1].first);
      EXPECT_LE(reports[i].first, 20000u);
      EXPECT_EQ(reports[i].second, c.total);
    }
  }
}

TEST_F(ExcelProgress, ProgressReachesTheFrontEndAndStopLeavesNoCopy) {
  const std::string file = path("big.xlsx");
  // The sheet is large so that the conversion is still running when the first report has arrived
  // and the stop is sent.
  write_zip(file, hand_made({{"xl/worksheets/sheet1.xml", numbered_sheet(150000, "A1:B150001")}}));
  std::promise<Outcome> answer;
  auto answered = answer.get_future();
  // The command blocks until its answer is there, so it runs on its own thread while this one
  // watches for progress and sends the stop.
  std::thread call([&] {
    answer.set_value(invoke("get_file_metadata", {{"filePath", file}, {"progressId", "open-1"}}));
  });
  // Waits at most about 6 seconds (600 times 10 ms) for the first report, so a conversion without
  // reports fails the test instead of hanging it.
  for (int i = 0; i < 600 && progress_events("open-1").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto stopped = invoke("stop_table_command", {{"progressId", "open-1"}});
  // The join comes before the first ASSERT. Returning from the test with the thread still joinable
  // would end the whole program.
  call.join();
  const auto seen = progress_events("open-1");
  ASSERT_FALSE(seen.empty());
  // The declared A1:B150001 less the header row gives the total, which must be there from the
  // first event on.
  EXPECT_EQ(seen.front()["total"], 150000);
  EXPECT_GT(seen.front()["rows"].get<std::uint64_t>(), 0u);
  ASSERT_TRUE(stopped.ok()) << stopped.error();
  EXPECT_EQ(stopped.value()["stopped"], true);
  auto outcome = answered.get();
  ASSERT_FALSE(outcome.ok()) << "the conversion ended before the stop reached it";
  // A stop by the user has its own text, distinct from the one for the time limit.
  EXPECT_EQ(outcome.error(), cancelled_text());
  // Allows up to 5 seconds (50 times 100 ms) for the temporary copy to be removed.
  for (int i = 0; i < 50 && !cache_files().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(cache_files(), std::vector<std::string>{});
  // Nothing runs under that name any more; the next open converts the whole sheet.
  auto again = invoke("stop_table_command", {{"progressId", "open-1"}});
  ASSERT_TRUE(again.ok()) << again.error();
  // Stopping a name that no longer runs is a success that reports false, not an error, so a late
  // click on stop does no harm.
  EXPECT_EQ(again.value()["stopped"], false);
  auto reopened = invoke("get_file_metadata", {{"filePath", file}});
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_EQ(reopened.value()["num_rows"], 150000);
}

// Checks the conversion functions directly, without a workbook or an engine: first serial numbers
// to text, then number formats to the kind of date they show.
TEST_F(Excel, DateSerialsInBothDateSystems) {
  using excel::DateStyle;
  struct Case {
    double serial;
    DateStyle style;
    bool date1904;
    std::optional<std::string> iso;
  };
  // Serial 1 is 1 January 1900, and because 60 stands for a day that did not exist, 61 is 1 March.
  // The 1904 system starts at 0 and lies 1462 days behind: 2024-01-01 is 45292 in the first and
  // 43830 in the second. Fractions are parts of a day, so .25 is 06:00:00.
  const Case cases[] = {
      {1, DateStyle::Date, false, "1900-01-01"},       {59, DateStyle::Date, false, "1900-02-28"},
      {60, DateStyle::Date, false, std::nullopt},  // 29 February 1900 never was
      {61, DateStyle::Date, false, "1900-03-01"},      {45352.25, DateStyle::DateTime, false, "2024-03-01 06:00:00"},
      {0, DateStyle::Date, true, "1904-01-01"},        {43830, DateStyle::Date, true, "2024-01-01"},
      {0.5, DateStyle::Time, false, "12:00:00"},       {0.5 + 0.5 / 86400, DateStyle::Time, false, "12:00:00.500"},
      {2.5, DateStyle::Duration, false, "60:00:00"},   {-1, DateStyle::Date, false, std::nullopt},
      {2958466, DateStyle::Date, false, std::nullopt},  // past 9999-12-31
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    // A serial that stands for no day gives nullopt rather than a nearby date.
    EXPECT_EQ(excel::serial_to_iso(c.serial, c.style, c.date1904), c.iso);
  }
  // For built-in formats the number alone decides, so the code may be empty.
  EXPECT_EQ(excel::date_style(14, ""), DateStyle::Date);
  EXPECT_EQ(excel::date_style(22, ""), DateStyle::DateTime);
  EXPECT_EQ(excel::date_style(46, ""), DateStyle::Duration);
  EXPECT_EQ(excel::date_style(2, ""), DateStyle::None);
  // Letters in a code are not enough to make it a date: the E here belongs to the exponent, and
  // the quoted word in the next code is plain text.
  EXPECT_EQ(excel::date_style(164, "0.00E+00"), DateStyle::None);
  EXPECT_EQ(excel::date_style(164, "#,##0 \"days\""), DateStyle::None);
  // The letter m is read by its neighbours: next to seconds it means minutes, next to a year it
  // means months.
  EXPECT_EQ(excel::date_style(164, "mm:ss"), DateStyle::Time);
  EXPECT_EQ(excel::date_style(164, "mmm yyyy"), DateStyle::Date);
}

TEST_F(Excel, AnOldXlsWorkbookOpensEachSheet) {
  const std::string file = path("two_sheets.xls");
  // Works on a copy in the test's own folder, so the fixture itself is not the file the commands
  // open.
  std::filesystem::copy_file(GW_EXCEL_FIXTURES "/two_sheets.xls", file);
  // The old binary format goes through the same commands as .xlsx and must give the same shapes:
  // numbers as numbers, dates as ISO text, missing cells as null, and the first sheet when none is
  // named.
  const json p = page(file);
  ASSERT_TRUE(p.is_object()) << p.dump();
  EXPECT_EQ(p["columns"], json::parse(R"(["id", "name", "day", "ratio"])"));
  EXPECT_EQ(p["data"]["id"], json::parse("[1, 2]"));
  EXPECT_EQ(p["data"]["name"], json::parse(R"(["Ana", "Bö"])"));
  EXPECT_EQ(p["data"]["day"], json::parse(R"(["2024-03-01", null])"));
  EXPECT_EQ(p["data"]["ratio"], json::parse("[0.5, -1.25]"));
  EXPECT_EQ(sql(file, "SELECT sum(n) AS s FROM data", "Zweite"), "s\n15\n");
  auto meta = invoke("get_file_metadata", {{"filePath", file}});
  ASSERT_TRUE(meta.ok()) << meta.error();
  EXPECT_EQ(meta.value()["sheets"], json::parse(R"(["Erste", "Zweite"])"));
}

// Each workbook is wrong in one respect. Three commands must refuse it with the expected reason,
// leave its bytes alone and leave nothing in the cache.
TEST_F(Excel, HostileWorkbooksFailClearlyAndLeaveNothing) {
  // Expanded, the entity would be just eight times "lol", 24 letters. The refusal is expected for
  // the document type declaration itself, not for the size of what it expands to.
  const std::string laughs =
      R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">]><worksheet><sheetData><row><c t="inlineStr"><is><t>&lol2;</t></is></c></row></sheetData></worksheet>)";
  const std::string external =
      R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]><worksheet><sheetData><row><c t="inlineStr"><is><t>&e;</t></is></c></row></sheetData></worksheet>)";
  // 64 MB of one repeated row packs to well under a megabyte.
  std::string bomb = sheet_xml("");
  {
    std::string rows = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c></row>)";
    // A single cell holds 64 MiB of the same letter. Such text deflates to a tiny fraction of its
    // size, and that ratio is what the expected message speaks of.
    rows += "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" + std::string(64u << 20, 'z') + "</t></is></c></row>";
    bomb = sheet_xml(rows);
  }
  std::string many_strings;
  // 200000 strings of 40 letters are 8,000,000 bytes of text, about twice the 4 MB bound set at
  // the top. The default sheet cites none of them, so the table is refused for its size alone.
  for (int i = 0; i < 200000; ++i)
    many_strings += "<si><t>" + std::string(40, static_cast<char>('a' + i % 26)) + "</t></si>";
  // Two cells at opposite corners span 1048576 rows by 16384 columns, over 17 billion cells. The
  // file is tiny, so the bound has to look at the extent and not at the cells stored.
  const std::string limit_rows =
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c></row><row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)";
  // `error` is a fragment of the message, checked together with the common "Failed to read Excel
  // file: " beginning.
  struct Case {
    const char* name;
    Parts parts;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"entity expansion", hand_made({{"xl/worksheets/sheet1.xml", laughs}}),
       "declares a document type, which workbooks never do"},
      {"external entity", hand_made({{"xl/worksheets/sheet1.xml", external}}),
       "declares a document type, which workbooks never do"},
      {"entity in the workbook part", hand_made({{"xl/workbook.xml", laughs}}), "declares a document type"},
      {"zip bomb", hand_made({{"xl/worksheets/sheet1.xml", bomb}}), "times its size, as a zip bomb does"},
      {"sheet part missing", hand_made({{"xl/worksheets/sheet1.xml", ""}}),
       "the part xl/worksheets/sheet1.xml is missing"},
      {"workbook part missing", hand_made({{"xl/workbook.xml", ""}}), "the part xl/workbook.xml is missing"},
      {"a sheet at the format's limit",
       hand_made({{"xl/worksheets/sheet1.xml", sheet_xml(limit_rows, R"(<dimension ref="A1:XFD1048576"/>)")}}),
       "cells (setting GRIDWREN_EXCEL_MAX_CELLS)"},
      {"a row past the format's limit",
       hand_made({{"xl/worksheets/sheet1.xml", sheet_xml(R"(<row r="1048577"><c><v>1</v></c></row>)")}}),
       "a row is numbered past the format's limit of 1048576"},
      {"huge shared-string table", hand_made({{"xl/sharedStrings.xml", shared_xml(many_strings)}}),
       "shared-string table holds more than 4 MB (setting GRIDWREN_EXCEL_MAX_SHARED_TEXT_MB)"},
      {"a shared string the table lacks",
       hand_made({{"xl/worksheets/sheet1.xml", sheet_xml(R"(<row><c t="s"><v>7</v></c></row>)")}}),
       "names shared string \"7\", which the workbook lacks"},
      {"malformed XML", hand_made({{"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>"}}),
       "is not well-formed XML"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = path("hostile.xlsx");
    // The cases share one path, so the previous workbook is removed before the next is written.
    std::filesystem::remove(file);
    write_zip(file, c.parts);
    const std::string before = read(file);
    for (const char* command : {"get_file_metadata", "get_table_data", "execute_sql"}) {
      // The commands name their file argument differently, so one set of arguments carries the
      // path under the three names along with the page and query settings.
      json args = {{"filePath", file}, {"filepath", file}, {"inputPath", file},
                   {"page", 0},        {"pageSize", 10},   {"sql", "SELECT * FROM data"}};
      auto r = invoke(command, args);
      ASSERT_FALSE(r.ok()) << command;
      // Searches for the text instead of comparing from the start, because execute_sql puts the
      // file name in brackets before it.
      EXPECT_NE(r.error().find("Failed to read Excel file: "), std::string::npos) << r.error();
      EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
    EXPECT_EQ(read(file), before);
    EXPECT_EQ(cache_files(), std::vector<std::string>{}) << "a failed conversion leaves no copy";
  }
}

// Files that cannot be opened as workbooks at all, though named .xlsx, must give messages written
// for the user, not the words of a library.
TEST_F(Excel, EncryptedNotAWorkbookAndCutShortAreOurErrors) {
  std::string ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // Fills up to 512 bytes, the length of the header sector of an OLE file, so the name below
  // starts in the next sector.
  ole += std::string(504, '\0');
  // OLE files store names as UTF-16, low byte first, so each letter is followed by a zero byte: 16
  // letters take 32 bytes.
  for (const char ch : std::string("EncryptedPackage")) {
    ole += ch;
    ole += '\0';
  }
  ole += std::string(1024, '\0');
  // Half of a real workbook still begins like a zip but lacks the directory at the end, which is
  // how a broken-off download looks.
  const std::string whole = read(write_book(false));
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"encrypted", ole,
       "Failed to read Excel file: the workbook is password-protected; remove the password in your spreadsheet "
       "program, save it and open it again"},
      {"text", "id,name\n1,a\n",
       "Failed to read Excel file: the workbook is damaged or not an Excel file (it is "
       "neither a zip nor an OLE file)"},
      {"empty", "", "Failed to read Excel file: the workbook is damaged or not an Excel file (the file is empty)"},
      {"cut short", whole.substr(0, whole.size() / 2),
       "Failed to read Excel file: the workbook is damaged or not an Excel file ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = write(std::string("odd_") + c.name + ".xlsx", c.bytes);
    auto r = invoke("get_file_metadata", {{"filePath", file}});
    ASSERT_FALSE(r.ok());
    // Compares just the beginning, since the case cut short leaves the detail in the brackets
    // open.
    EXPECT_EQ(r.error().substr(0, c.error.size()), c.error) << r.error();
  }
}

}  // namespace
}  // namespace gw::table::testing
