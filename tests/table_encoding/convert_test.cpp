/*
 * Tests convert_file_to_utf8 directly, from input bytes on disk to the UTF-8 copy it writes. Most
 * tests encode a known text into a legacy charset, convert the file and compare the copy with the
 * original text, along with the reported encoding and the generated file name. The chunk size in
 * ConversionOptions is varied to move the read boundaries. The remaining tests check error texts
 * and that failures leave nothing behind in the output folder.
 */
#include "commands/table/encoding/convert.h"

#include "samples.h"
#include "test_support.h"

#include <csignal>
#include <regex>
#include <set>
#include <sys/resource.h>

namespace encoding_test {
namespace {

using gw::table::encoding::ConversionOptions;
using gw::table::encoding::convert_file_to_utf8;
using namespace std::string_literals;

class ConvertTest : public TempDirTest {
 protected:
  // Only builds the path. Apart from the failed write test, which creates the folder itself,
  // successful conversions rely on the converter to create it.
  std::filesystem::path out() const { return dir() / "out"; }
};

TEST_F(ConvertTest, WritesAUtf8CopyNamedAfterTheInput) {
  const auto input = file("orders.csv", encode(kFrench, "CP1252"));
  auto r = convert_file_to_utf8(input.string(), out());
  ASSERT_TRUE(r.ok()) << r.error();

  EXPECT_EQ(r.value().original_path, input.string());
  EXPECT_EQ(r.value().original_encoding, "windows-1252");
  const std::filesystem::path converted = r.value().converted_path;
  EXPECT_EQ(converted.parent_path(), out());
  // Thirteen digits fit a Unix time in milliseconds, a width that lasts until the year 2286. The
  // pattern must match the whole name, so a numbered suffix is not accepted in this fresh folder.
  EXPECT_TRUE(std::regex_match(converted.filename().string(), std::regex(R"(orders_\d{13}\.csv)")))
      << converted.filename();
  EXPECT_EQ(read_file(converted), kFrench);
  EXPECT_EQ(list_dir(out()).size(), 1u) << "no temporary file is left beside the copy";
  EXPECT_EQ(read_file(input), encode(kFrench, "CP1252")) << "the input is untouched";

  const auto json = r.value().to_json();
  EXPECT_EQ(json.at("converted_path"), converted.string());
  EXPECT_EQ(json.at("original_encoding"), "windows-1252");
  EXPECT_EQ(json.at("original_path"), input.string());
}

TEST_F(ConvertTest, RoundTripsWithMarksRemoved) {
  const struct {
    const char* label;
    std::string bytes;
    std::string expected_text;
    const char* expected_encoding;
  } cases[] = {
      {"UTF-16LE with mark", "\xFF\xFE"s + encode(kJapanese, "UTF-16LE"), kJapanese, "UTF-16LE"},
      {"UTF-16BE with mark", "\xFE\xFF"s + encode(kKorean, "UTF-16BE"), kKorean, "UTF-16BE"},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + kGerman, kGerman, "UTF-8"},
      {"UTF-8 without mark", kGerman, kGerman, "UTF-8"},
      {"Shift_JIS", encode(kJapanese, "CP932"), kJapanese, "Shift_JIS"},
      {"GBK", encode(kChinese, "GBK"), kChinese, "GBK"},
      {"windows-1251", encode(kRussian, "CP1251"), kRussian, "windows-1251"},
      {"empty", "", "", "UTF-8"},
  };
  for (const auto& c : cases) {
    // A tiny chunk size splits characters and marks across reads.
    for (std::size_t chunk : {std::size_t{5}, std::size_t{1} << 20}) {
      // With 5-byte chunks, the marked UTF-16 input splits as a 2-byte mark, one 2-byte unit and
      // half of the next, so the leftover byte must be carried into the following read. Each pass
      // rewrites in.csv, while the copies pile up under separate names.
      auto r = convert_file_to_utf8(file("in.csv", c.bytes).string(), out(), ConversionOptions{chunk});
      ASSERT_TRUE(r.ok()) << c.label << ": " << r.error();
      EXPECT_EQ(r.value().original_encoding, c.expected_encoding) << c.label;
      EXPECT_EQ(read_file(r.value().converted_path), c.expected_text) << c.label << ", chunk " << chunk;
    }
  }
}

TEST_F(ConvertTest, LargeFileSpanningManyChunks) {
  // Detection sees only the first block; the rest is decoded with what it found.
  std::string text;
  while (text.size() < 300000) text += kJapanese;
  const std::string bytes = encode(text, "CP932");
  // The chunk size is odd, so within a run of two-byte characters the chunk edges fall alternately
  // between characters and in the middle of one.
  auto r = convert_file_to_utf8(file("big.csv", bytes).string(), out(), ConversionOptions{4099});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().original_encoding, "Shift_JIS");
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two texts of 300000 bytes.
  EXPECT_TRUE(read_file(r.value().converted_path) == text);
}

TEST_F(ConvertTest, ExtensionKeepsItsCaseAndDefaultsToCsv) {
  auto upper = convert_file_to_utf8(file("data.CSV", "a,b\n").string(), out());
  ASSERT_TRUE(upper.ok());
  EXPECT_TRUE(std::regex_match(std::filesystem::path(upper.value().converted_path).filename().string(),
                               std::regex(R"(data_\d+\.CSV)")));
  auto bare = convert_file_to_utf8(file("data", "a,b\n").string(), out());
  ASSERT_TRUE(bare.ok());
  EXPECT_TRUE(std::regex_match(std::filesystem::path(bare.value().converted_path).filename().string(),
                               std::regex(R"(data_\d+\.csv)")));
}

TEST_F(ConvertTest, ConversionsInTheSameMillisecondKeepEveryCopy) {
  // Twenty conversions of one file in a tight loop share milliseconds; each
  // must land in a file of its own, none overwritten.
  std::set<std::string> paths;
  for (int i = 0; i < 20; ++i) {
    const std::string text = "id,value\n" + std::to_string(i) + ",x\n";
    // The input is rewritten with a different number each time, so a copy that was overwritten
    // would be missing from the contents compared below.
    auto r = convert_file_to_utf8(file("same.csv", text).string(), out());
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(std::regex_match(std::filesystem::path(r.value().converted_path).filename().string(),
                                 std::regex(R"(same_\d{13}(-\d+)?\.csv)")));
    EXPECT_TRUE(paths.insert(r.value().converted_path).second) << "name reused: " << r.value().converted_path;
  }
  // Each copy still holds what was converted into it.
  std::set<std::string> contents, expected;
  for (const auto& p : paths) contents.insert(read_file(p));
  for (int i = 0; i < 20; ++i) expected.insert("id,value\n" + std::to_string(i) + ",x\n");
  EXPECT_EQ(contents, expected);
  EXPECT_EQ(list_dir(out()).size(), 20u);
}

TEST_F(ConvertTest, Failures) {
  const auto missing = (dir() / "absent.csv").string();
  auto r = convert_file_to_utf8(missing, out());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Failed to detect encoding: No such file or directory");

  r = convert_file_to_utf8(dir().string(), out());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Failed to detect encoding: Is a directory");

  // The bytes FF and FE never occur in UTF-8. The file exists and its content is plain, so only
  // the name can cause the refusal.
  const auto odd_name = file("\xFF\xFE.csv", "a,b\n");
  r = convert_file_to_utf8(odd_name.string(), out());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Invalid input filename");

  // A regular file used as a parent folder makes creating the directory below it fail.
  const auto blocker = file("blocker", "not a folder");
  r = convert_file_to_utf8(file("ok.csv", "a,b\n").string(), blocker / "sub");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Failed to create output directory: Not a directory");
  EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(ConvertTest, AFailedWriteLeavesNoPartialFile) {
  // Limit the size of files this process may write, so the copy fails part
  // way through, with the input streamed in several chunks.
  std::string text;
  while (text.size() < 200000) text += kFrench;
  // Written before the limit is set, because the input is itself larger than 64 KiB.
  const auto input = file("big.csv", encode(text, "CP1252"));
  std::filesystem::create_directories(out());

  // By default this signal ends the process when a write passes the size limit. Ignored, it lets
  // the write fail with an error the converter can report.
  auto* previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be
  // restored without privileges.
  rlimit limited = previous;
  limited.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  auto r = convert_file_to_utf8(input.string(), out(), ConversionOptions{16 * 1024});
  // Restored before the assertions, since a failing ASSERT returns from the test and would leave
  // the limit on the whole process.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previous_handler);

  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Failed to write output file: File too large");
  EXPECT_TRUE(list_dir(out()).empty());
}

}  // namespace
}  // namespace encoding_test
