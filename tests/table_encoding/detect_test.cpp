/*
 * Runs the encoding detector on files written to disk, and calls its UTF-8 check and its Korean
 * check directly on byte strings. The fixture's helper writes the bytes to a file, detects it and
 * returns the chosen name, so a table row needs just bytes and an expected name. Legacy samples
 * start as UTF-8 text and are converted by iconv, which keeps the expected results independent of
 * the detector. Further cases put bytes around the sample-size boundary, where a character cut by
 * the block has to be told from one that is really incomplete.
 */
#include "commands/table/encoding/detect.h"
#include "core/utf8.h"

#include "samples.h"
#include "test_support.h"

#include <string>

namespace encoding_test {
namespace {

using gw::is_valid_utf8;
using gw::table::encoding::detect_file_encoding;
using gw::table::encoding::kSampleBytes;
using gw::table::encoding::reads_as_euc_kr;
using namespace std::string_literals;

class DetectTest : public TempDirTest {
 protected:
  // A failed detection is recorded as a test failure and gives back an empty string, so the
  // caller's comparison still runs without reading a value from an error result.
  std::string detect(const std::string& bytes) {
    auto r = detect_file_encoding(file("sample.csv", bytes).string());
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? r.value() : "";
  }
};

struct Case {
  const char* label;
  // A std::string and not a char pointer, because the UTF-16 rows contain NUL bytes. Those rows
  // also need the s suffix: without it "\xFE\xFF\x00h\x00i" would end at its first NUL and leave
  // just the two mark bytes.
  std::string bytes;
  const char* expected;
};

TEST_F(DetectTest, MarksAndUtf8) {
  const Case cases[] = {
      {"empty file", "", "UTF-8"},
      {"UTF-8 mark wins over invalid bytes after it", "\xEF\xBB\xBF\xFF\xFE\x80", "UTF-8"},
      {"two-byte UTF-16LE mark", "\xFF\xFE", "UTF-16LE"},
      {"UTF-16BE mark", "\xFE\xFF\x00h\x00i"s, "UTF-16BE"},
      {"UTF-16LE text", "\xFF\xFEh\x00i\x00"s, "UTF-16LE"},
      {"long pure ASCII", std::string(50000, 'a'), "UTF-8"},
      {"UTF-8 without mark", kGerman + kJapanese, "UTF-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(detect(c.bytes), c.expected) << c.label;
}

TEST_F(DetectTest, LegacyEncodingsByStatistics) {
  const struct {
    const std::string& text;
    const char* charset;  // how the fixture is written
    // May differ from the charset the text was written in. The French sample has the same bytes in
    // ISO-8859-1 and CP1252, so both rows expect the windows name. The Polish one differs, for
    // example ą is B1 in ISO-8859-2 and B9 in CP1250, so there the two must be told apart.
    const char* expected;
  } cases[] = {
      {kFrench, "CP1252", "windows-1252"},
      {kFrench, "ISO-8859-1", "windows-1252"},
      {kGerman, "CP1252", "windows-1252"},
      {kPolish, "CP1250", "windows-1250"},
      {kPolish, "ISO-8859-2", "ISO-8859-2"},
      {kCzech, "ISO-8859-2", "ISO-8859-2"},
      {kRussian, "CP1251", "windows-1251"},
      {kRussian, "KOI8-R", "KOI8-R"},
      {kGreek, "ISO-8859-7", "ISO-8859-7"},
      {kTurkish, "ISO-8859-9", "windows-1254"},
      {kJapanese, "SHIFT_JIS", "Shift_JIS"},
      {kJapanese, "EUC-JP", "EUC-JP"},
      {kChinese, "GBK", "GBK"},
      {kTraditionalChinese, "BIG5", "Big5"},
      {kKorean, "EUC-KR", "EUC-KR"},
  };
  for (const auto& c : cases) EXPECT_EQ(detect(encode(c.text, c.charset)), c.expected) << c.charset;
}

// The UTF-16LE mark needs FF and FE, and FF cannot occur in valid UTF-8, so both names are ruled
// out. Which other encoding is chosen is left open.
TEST_F(DetectTest, OneByteFFIsNotAMark) {
  const std::string encoding = detect("\xFF");
  EXPECT_NE(encoding, "UTF-16LE");
  EXPECT_NE(encoding, "UTF-8");
}

TEST_F(DetectTest, ReadsOnlyTheFirstBlock) {
  // The ASCII part fills the block exactly. Reading even the first accented byte after it would
  // make the sample invalid UTF-8 and change the answer.
  EXPECT_EQ(detect(std::string(kSampleBytes, 'a') + encode(kFrench, "CP1252")), "UTF-8");
}

TEST_F(DetectTest, CharacterCutByTheBlockEndIsStillUtf8) {
  // "東" is three bytes; the block ends after its first two.
  const std::string text = std::string(kSampleBytes - 2, 'a') + "東" + std::string(100, 'b');
  EXPECT_EQ(detect(text), "UTF-8");
}

TEST_F(DetectTest, IncompleteCharacterAtTheRealEndIsNotUtf8) {
  // A file of exactly one block is complete: its last bytes are not cut.
  EXPECT_NE(detect(std::string(kSampleBytes - 2, 'a') + "\xE6\x9D"), "UTF-8");
}

TEST_F(DetectTest, UnreadableFilesGiveTheSystemError) {
  auto missing = detect_file_encoding((dir() / "absent.csv").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");

  // On Linux a folder can be opened for reading and refuses the read itself, so this case may fail
  // at a later step than the missing file.
  auto folder = detect_file_encoding(dir().string());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "Is a directory");
}

// The rows pin both thresholds: ten valid pairs are too few and eleven are enough, and next to
// eleven valid pairs five broken ones are tolerated but six are not.
TEST(KoreanCorrection, CountsPairsOfTheKoreanCodePage) {
  const std::string hangul = "\xB0\xA1";     // 가 in EUC-KR
  const std::string extension = "\x81\x41";  // a unified-Hangul syllable with an ASCII trail
  const std::string broken = "\xE9!";        // lead byte before punctuation
  // The space after each copy keeps neighbours apart, so a lead byte cannot pair up with the start
  // of the next copy. The row ending in a lone B0 therefore adds a sixth broken pair to its five.
  auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s + " ";
    return out;
  };
  const struct {
    const char* label;
    std::string sample;
    bool korean;
  } cases[] = {
      {"11 valid pairs", times(hangul, 11), true},
      {"10 valid pairs", times(hangul, 10), false},
      {"extension pairs count", times(extension, 11), true},
      {"11 valid, 5 broken", times(hangul, 11) + times(broken, 5), true},
      {"11 valid, 6 broken", times(hangul, 11) + times(broken, 6), false},
      {"lead byte as the last byte is broken", times(hangul, 11) + times(broken, 5) + "\xB0", false},
      // Accented Latin letters before a letter are no Korean pairs.
      {"French windows-1252", encode(kFrench, "CP1252"), false},
      {"German windows-1252", encode(kGerman, "CP1252"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(reads_as_euc_kr(c.sample), c.korean) << c.label;
}

TEST(Utf8Validity, RejectsWhatTheStandardForbids) {
  const struct {
    std::string bytes;
    // Tells the validator that the input may stop inside a character. It excuses missing bytes at
    // the end, not wrong ones: F0 9F 98 passes, F0 41 does not, since 41 is no continuation byte.
    bool cut_ok;
    bool valid;
  } cases[] = {
      {"plain ascii", false, true},
      {"\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80", false, true},  // é 東 😀
      {"\xC0\xAF", false, false},                             // overlong slash
      {"\xE0\x80\xAF", false, false},                         // overlong
      {"\xED\xA0\x80", false, false},                         // surrogate
      {"\xF4\x90\x80\x80", false, false},                     // past U+10FFFF
      {"\x80", false, false},                                 // lone continuation
      {"ab\xF0\x9F\x98", false, false},                       // cut at the end
      {"ab\xF0\x9F\x98", true, true},                         // ... allowed when the block was cut
      {"ab\xF0\x41", true, false},                            // broken, not cut
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes, c.cut_ok), c.valid) << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace encoding_test
