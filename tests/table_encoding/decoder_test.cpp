/*
 * Tests the streaming decoder that turns legacy bytes into UTF-8, and the table that maps charset
 * detector answers to canonical encoding names. Decoder tests go through decode_in_chunks, which
 * feeds the same bytes in pieces of different sizes and expects the same text each time, so state
 * kept between calls is checked too. The name tests tie both halves together by requiring a
 * decoder for each listed name.
 */
#include "commands/table/encoding/encoding_names.h"
#include "commands/table/encoding/utf8_decoder.h"

#include "samples.h"
#include "test_support.h"

#include <algorithm>

namespace encoding_test {
namespace {

using gw::table::encoding::canonical_from_detector;
using gw::table::encoding::make_utf8_decoder;
using namespace std::string_literals;

// Decodes `bytes` fed in chunks of `chunk` bytes, the last call flagged.
std::string decode_in_chunks(const std::string& canonical, const std::string& bytes, std::size_t chunk) {
  auto decoder = make_utf8_decoder(canonical);
  if (!decoder.ok()) {
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // and an empty text returned.
    ADD_FAILURE() << decoder.error();
    return {};
  }
  std::string out;
  // The chunk must not be zero, or the loop would never advance. substr shortens the last piece by
  // itself, and decode appends to out.
  for (std::size_t at = 0; at < bytes.size(); at += chunk)
    decoder.value()->decode(std::string_view(bytes).substr(at, chunk), false, out);
  // The closing call carries no bytes and only flushes. For "ok" followed by 82, the lone lead
  // byte stays pending until here and then becomes U+FFFD.
  decoder.value()->decode({}, true, out);
  return out;
}

TEST(Utf8Decoder, RoundTripsInEveryChunking) {
  // The text member is a reference. Temporaries such as kChinese plus an emoji live as long as the
  // array because they are bound in its braced initializer.
  const struct {
    const char* canonical;
    const char* iconv_charset;
    const std::string& text;
  } cases[] = {
      {"windows-1252", "CP1252", kFrench},
      {"windows-1250", "CP1250", kPolish},
      {"ISO-8859-2", "ISO-8859-2", kCzech},
      {"ISO-8859-16", "ISO-8859-16", kPolish},
      {"windows-1251", "CP1251", kRussian},
      {"KOI8-R", "KOI8-R", kRussian},
      {"IBM866", "CP866", kRussian},
      {"ISO-8859-7", "ISO-8859-7", kGreek},
      {"windows-1254", "CP1254", kTurkish},
      {"Shift_JIS", "CP932", kJapanese},
      {"EUC-JP", "EUC-JP", kJapanese},
      {"ISO-2022-JP", "ISO-2022-JP", kJapanese},
      {"GBK", "GBK", kChinese},
      {"gb18030", "GB18030", kChinese + "😀"},
      {"Big5", "BIG5-HKSCS", kTraditionalChinese},
      {"EUC-KR", "CP949", kKorean},
      {"UTF-16LE", "UTF-16LE", kJapanese + "😀"},
      {"UTF-16BE", "UTF-16BE", kKorean + "😀"},
      {"UTF-8", "UTF-8", kGerman + "😀"},
  };
  for (const auto& c : cases) {
    const std::string bytes = encode(c.text, c.iconv_charset);
    // Chunks of 1 to 7 bytes split every multi-byte character somewhere.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{7},
                              std::size_t{4096}})
      EXPECT_EQ(decode_in_chunks(c.canonical, bytes, chunk), c.text) << c.canonical << " in chunks of " << chunk;
  }
}

TEST(Utf8Decoder, Windows1252FollowsTheWebIndex) {
  // 0x80 is the euro sign; the bytes Microsoft leaves undefined are C1 controls.
  EXPECT_EQ(decode_in_chunks("windows-1252", "\x80\x81\x8D\x8F\x90\x9D\x9F\xFF", 3),
            "€\u0081\u008D\u008F\u0090\u009D\u0178\u00FF");
}

TEST(Utf8Decoder, MalformedBytesBecomeReplacementCharacters) {
  // Literals are split where a following letter such as b would be read as another hex digit, and
  // the s suffix keeps embedded zero bytes. In the lone surrogate case the unit D800 gives one
  // U+FFFD and the next unit, 0061, survives as "a".
  const struct {
    const char* canonical;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"UTF-8", "a\xFF" "b\xC3", "a\uFFFD" "b\uFFFD"},
      {"UTF-8", "\xF0\x9F\x98" "z", "\uFFFDz"},
      {"Shift_JIS", "ok\x82", "ok\uFFFD"},            // lead byte without its trail at the end
      {"UTF-16LE", "a\x00" "b"s, "a\uFFFD"},            // odd trailing byte
      {"UTF-16LE", "\x00\xD8" "a\x00"s, "\uFFFD" "a"},  // lone high surrogate
      {"ISO-8859-3", "\xA5", "\uFFFD"},                 // unassigned in ISO-8859-3
  };
  for (const auto& c : cases)
    for (std::size_t chunk : {std::size_t{1}, std::size_t{64}})
      EXPECT_EQ(decode_in_chunks(c.canonical, c.bytes, chunk), c.expected) << c.canonical << " chunk " << chunk;
}

TEST(EncodingNames, DetectorAnswersBecomeCanonicalNames) {
  // Several answers may share one name: ISO-8859-1 and ASCII both become windows-1252. EUC-TW and
  // VISCII also end there, as the fallback.
  const std::pair<const char*, const char*> cases[] = {
      {"WINDOWS-1252", "windows-1252"}, {"ISO-8859-1", "windows-1252"}, {"ASCII", "windows-1252"},
      {"ISO-8859-9", "windows-1254"},   {"TIS-620", "windows-874"},      {"SHIFT_JIS", "Shift_JIS"},
      {"GB18030", "GBK"},               {"BIG5", "Big5"},                {"UHC", "EUC-KR"},
      {"EUC-KR", "EUC-KR"},             {"MAC-CYRILLIC", "x-mac-cyrillic"}, {"KOI8-R", "KOI8-R"},
      {"UTF-8", "UTF-8"},               {"ISO-8859-2", "ISO-8859-2"},   {"EUC-TW", "windows-1252"},
      {"VISCII", "windows-1252"},       {"", "windows-1252"},
  };
  for (const auto& [detector, canonical] : cases) EXPECT_EQ(canonical_from_detector(detector), canonical) << detector;
}

TEST(EncodingNames, EveryCanonicalNameHasADecoder) {
  for (const char* name :
       {"UTF-8", "UTF-16LE", "UTF-16BE", "IBM866", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5",
        "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-8-I", "ISO-8859-10", "ISO-8859-13", "ISO-8859-14",
        "ISO-8859-15", "ISO-8859-16", "KOI8-R", "KOI8-U", "macintosh", "x-mac-cyrillic", "windows-874",
        "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255",
        "windows-1256", "windows-1257", "windows-1258", "GBK", "gb18030", "Big5", "EUC-JP", "ISO-2022-JP",
        "Shift_JIS", "EUC-KR"}) {
    auto decoder = make_utf8_decoder(name);
    EXPECT_TRUE(decoder.ok()) << name << ": " << (decoder.ok() ? "" : decoder.error());
  }
  // Unlike the detector mapping, the decoder factory has no fallback, and an unknown name is an
  // error.
  EXPECT_FALSE(make_utf8_decoder("no-such-encoding").ok());
}

}  // namespace
}  // namespace encoding_test
