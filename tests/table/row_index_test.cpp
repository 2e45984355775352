// The CSV row index: the same answers as a full scan, never used once its
// file changed or it is damaged, and kept across engine restarts.
#include "commands/table/io/row_index.h"
#include "commands/table/common/table_cache.h"
#include "commands/table/io/line_scan.h"
#include "table_harness.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

namespace gw::table::testing {
namespace {

std::filesystem::path index_folder(const std::filesystem::path& dir) {
  return dir / "cache" / "app.gridwren.desktop" / "tables";
}

// The row indexes in the cache folder, of one file when `of` is given
// (opening a table also has its columnar copy written there in the
// background, which may index the table opened before).
std::vector<std::filesystem::path> side_files(const std::filesystem::path& dir, const std::string& of = "") {
  const std::string prefix = of.empty() ? "rows2-" : "rows2-" + cache::name_hash(std::filesystem::absolute(of).string());
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(index_folder(dir), ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  return out;
}

// Records that exercise the scan: quoted line breaks, CRLF, quotes at block
// edges; a final line with or without its line break.
std::string fixture(int rows, const char* eol, bool final_break) {
  std::string text = std::string("id,note") + eol;
  for (int i = 0; i < rows; ++i) {
    std::string note = i % 5 == 0   ? "\"two\nlines " + std::to_string(i) + "\""
                       : i % 3 == 0 ? "\"say \"\"hi\"\"\""
                                    : "n" + std::to_string(i);
    text += std::to_string(i) + "," + note;
    if (i + 1 < rows || final_break) text += eol;
  }
  return text;
}

class RowIndexTest : public TableHarness {
 protected:
  static bool indexes_current_file(const std::string& file, const std::filesystem::path& side) {
    auto key = cache::key_of(file);
    auto scanned = io::scan_record_marks(file, io::kRowIndexStride);
    auto index = io::decode_row_index(read(side.string()), key->text());
    return index && index->marks == scanned->marks && index->rows == scanned->rows;
  }

  json page(const std::string& file, std::uint64_t page, std::uint64_t size) {
    auto r = invoke("get_table_data", {{"filepath", file}, {"page", page}, {"pageSize", size}, {"totalRows", 5000}});
    return r.ok() ? r.value() : json(r.error());
  }
};

TEST_F(RowIndexTest, MarksAreWhereAFullScanFindsTheRecords) {
  struct Case {
    const char* name;
    const char* eol;
    bool final_break;
  } cases[] = {{"lf", "\n", true},
               {"crlf", "\r\n", true},
               {"cr", "\r", true},
               {"no final break", "\n", false},
               {"cr, no final break", "\r", false}};
  for (const auto& c : cases) {
    const auto file = write("marks.csv", fixture(5000, c.eol, c.final_break));
    auto marks = io::scan_record_marks(file, 100);
    ASSERT_TRUE(marks.ok()) << c.name;
    std::vector<std::uint64_t> wanted;
    for (std::uint64_t k = 0; k < marks->marks.size(); ++k) wanted.push_back(k * 100);
    auto scanned = io::find_record_offsets(file, wanted);
    ASSERT_TRUE(scanned.ok());
    EXPECT_EQ(marks->marks, scanned->starts) << c.name;
    EXPECT_EQ(marks->header_end, scanned->header_end) << c.name;
    EXPECT_EQ(marks->rows, *io::count_csv_rows(file)) << c.name;
    EXPECT_EQ(marks->file_size, std::filesystem::file_size(file)) << c.name;
  }
}

TEST_F(RowIndexTest, PagesAndCountsMatchAFullScan) {
  struct Case {
    const char* name;
    const char* eol;
    bool final_break;
  } cases[] = {{"lf", "\n", true},
               {"crlf", "\r\n", true},
               {"cr", "\r", true},
               {"no final break", "\n", false},
               {"cr, no final break", "\r", false}};
  // (page number, page size): pages across marks, at the end and past it.
  const std::pair<std::uint64_t, std::uint64_t> pages[] = {{0, 7},    {146, 7},  {147, 7},  {1023, 1}, {1024, 1},
                                                           {10, 100}, {49, 100}, {4999, 1}, {833, 6},  {9999, 1}};
  for (const auto& c : cases) {
    std::filesystem::remove_all(index_folder(dir_));
    const auto file = write(std::string("f") + (c.final_break ? "" : "n") + (c.eol[0] == '\r' ? "c" : "") +
                                (std::string(c.eol) == "\r" ? "r" : "") + ".csv",
                            fixture(5000, c.eol, c.final_break));
    std::vector<json> unindexed;
    for (const auto& [p, size] : pages) unindexed.push_back(page(file, p, size));
    auto scanned_count = *io::count_csv_rows(file);
    auto meta = invoke("get_file_metadata", {{"filePath", file}});
    ASSERT_TRUE(meta.ok()) << meta.error();
    EXPECT_EQ(meta.value()["num_rows"], scanned_count) << c.name;
    ASSERT_EQ(side_files(dir_, file).size(), 1u) << c.name;
    for (std::size_t i = 0; i < std::size(pages); ++i)
      EXPECT_EQ(page(file, pages[i].first, pages[i].second), unindexed[i]) << c.name << " page " << pages[i].first;
    EXPECT_EQ(invoke("get_file_metadata", {{"filePath", file}}).value()["num_rows"], scanned_count) << c.name;
  }
}

TEST_F(RowIndexTest, AChangedFileOrADamagedIndexIsNotUsed) {
  const auto file = write("t.csv", fixture(5000, "\n", true));
  ASSERT_TRUE(invoke("get_file_metadata", {{"filePath", file}}).ok());
  ASSERT_EQ(side_files(dir_).size(), 1u);
  const auto side = side_files(dir_)[0];
  const std::string good_index = read(side.string());

  // The same size, another modification time, and every record after the
  // first at another offset (the first record is shorter, the last longer).
  std::string changed = fixture(5000, "\n", true);
  const std::string first = "0,\"two\nlines 0\"\n";
  ASSERT_EQ(changed.find(first), 8u);
  changed.replace(8, first.size(), "0,X\n");
  changed.insert(changed.size() - 1, std::string(first.size() - 4, 'x'));
  const auto size_before = std::filesystem::file_size(file);
  write("t.csv", changed);
  ASSERT_EQ(std::filesystem::file_size(file), size_before);
  struct timespec later[2] = {{2000000000, 0}, {2000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
  std::filesystem::remove_all(index_folder(dir_));
  const json fresh = page(file, 600, 5);
  // Put the old index back: it names the old modification time, so it must be refused and removed.
  std::filesystem::create_directories(index_folder(dir_));
  write_raw(side, good_index);
  EXPECT_EQ(page(file, 600, 5), fresh);
  EXPECT_TRUE(indexes_current_file(file, side));  // replaced by a scan of the file as it is now
  EXPECT_EQ(invoke("get_file_metadata", {{"filePath", file}}).value()["num_rows"], *io::count_csv_rows(file));

  // A side file cut short, or with one changed byte, is refused and rebuilt.
  const std::string rebuilt = read(side.string());
  ASSERT_FALSE(rebuilt.empty());
  for (const std::string& damaged : {rebuilt.substr(0, rebuilt.size() - 5), rebuilt.substr(0, rebuilt.size() / 2)}) {
    write_raw(side, damaged);
    EXPECT_EQ(page(file, 600, 5), fresh);
    EXPECT_TRUE(indexes_current_file(file, side));  // replaced by a scan of the file as it is now
    ASSERT_TRUE(invoke("get_file_metadata", {{"filePath", file}}).ok());
  }
  std::string flipped = read(side.string());
  flipped[flipped.size() - 20] ^= 0x10;
  write_raw(side, flipped);
  EXPECT_EQ(page(file, 600, 5), fresh);
  EXPECT_TRUE(indexes_current_file(file, side));  // replaced by a scan of the file as it is now
}

TEST_F(RowIndexTest, TheIndexOutlivesTheEngineAndIsWhatPagesUse) {
  const auto file = write("t.csv", fixture(5000, "\n", true));
  ASSERT_TRUE(invoke("get_file_metadata", {{"filePath", file}}).ok());
  engine().end_engine();
  ASSERT_EQ(side_files(dir_).size(), 1u);
  // Plant an index whose second mark points at record 2048 (valid key and
  // checksum): a new engine reading page 1024 from it proves the index is read.
  const auto side = side_files(dir_)[0];
  auto key = cache::key_of(file);
  ASSERT_TRUE(key.ok());
  auto index = io::decode_row_index(read(side.string()), key->text());
  ASSERT_TRUE(index.has_value());
  const json real = page(file, 2048, 1);
  index->marks[1] = index->marks[2];
  write_raw(side, io::encode_row_index(*index, key->text()));
  EXPECT_EQ(page(file, 1024, 1)["data"], real["data"]);
}

}  // namespace
}  // namespace gw::table::testing
