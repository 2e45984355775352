#include "commands/table/encoding/encoding_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace gw::table::encoding {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

struct Encoding {
  std::string_view canonical;
  std::string_view library_name;
  bool single_byte;
  bool c1_for_unassigned;
};

// Every WHATWG encoding we decode, with the converter that decodes it the
// way the standard does: GBK is decoded by the gb18030 decoder, Big5 includes
// the HKSCS extensions, Shift_JIS is Microsoft's variant and EUC-KR is the
// unified Hangul code page.
constexpr std::array kEncodings{
    Encoding{"UTF-8", "UTF-8", false, false},
    Encoding{"UTF-16LE", "UTF-16LE", false, false},
    Encoding{"UTF-16BE", "UTF-16BE", false, false},
    Encoding{"IBM866", "IBM866", true, false},
    Encoding{"ISO-8859-2", "ISO-8859-2", true, false},
    Encoding{"ISO-8859-3", "ISO-8859-3", true, false},
    Encoding{"ISO-8859-4", "ISO-8859-4", true, false},
    Encoding{"ISO-8859-5", "ISO-8859-5", true, false},
    Encoding{"ISO-8859-6", "ISO-8859-6", true, false},
    Encoding{"ISO-8859-7", "ISO-8859-7", true, false},
    Encoding{"ISO-8859-8", "ISO-8859-8", true, false},
    Encoding{"ISO-8859-8-I", "ISO-8859-8", true, false},
    Encoding{"ISO-8859-10", "ISO-8859-10", true, false},
    Encoding{"ISO-8859-13", "ISO-8859-13", true, false},
    Encoding{"ISO-8859-14", "ISO-8859-14", true, false},
    Encoding{"ISO-8859-15", "ISO-8859-15", true, false},
    Encoding{"ISO-8859-16", "ISO-8859-16", true, false},
    Encoding{"KOI8-R", "KOI8-R", true, false},
    Encoding{"KOI8-U", "KOI8-U", true, false},
    Encoding{"macintosh", "macintosh", true, false},
    Encoding{"x-mac-cyrillic", "x-mac-cyrillic", true, false},
    Encoding{"windows-874", "windows-874", true, true},
    Encoding{"windows-1250", "windows-1250", true, true},
    Encoding{"windows-1251", "windows-1251", true, true},
    Encoding{"windows-1252", "windows-1252", true, true},
    Encoding{"windows-1253", "windows-1253", true, true},
    Encoding{"windows-1254", "windows-1254", true, true},
    Encoding{"windows-1255", "windows-1255", true, true},
    Encoding{"windows-1256", "windows-1256", true, true},
    Encoding{"windows-1257", "windows-1257", true, true},
    Encoding{"windows-1258", "windows-1258", true, true},
    Encoding{"GBK", "gb18030", false, false},
    Encoding{"gb18030", "gb18030", false, false},
    Encoding{"Big5", "Big5-HKSCS", false, false},
    Encoding{"EUC-JP", "EUC-JP", false, false},
    Encoding{"ISO-2022-JP", "ISO-2022-JP", false, false},
    Encoding{"Shift_JIS", "windows-31j", false, false},
    Encoding{"EUC-KR", "windows-949", false, false},
};

// Detector answers whose canonical name differs from the answer itself
// (compared lower-cased). The rest are canonical names in another case.
// The detector answers GB18030 for any simplified Chinese text; browsers call
// such text GBK, and both names decode the same way.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kDetectorAliases{{
    {"ascii", "windows-1252"},
    {"iso-8859-1", "windows-1252"},
    {"iso-8859-9", "windows-1254"},
    {"iso-8859-11", "windows-874"},
    {"tis-620", "windows-874"},
    {"gb2312", "GBK"},
    {"gb18030", "GBK"},
    {"uhc", "EUC-KR"},
    {"mac-cyrillic", "x-mac-cyrillic"},
    {"utf-16", "UTF-16LE"},
    {"big5-hkscs", "Big5"},
    {"cp949", "EUC-KR"},
    {"windows-949", "EUC-KR"},
}};

}  // namespace

std::string canonical_from_detector(std::string_view detector_name) {
  const std::string key = lower(detector_name);
  for (const auto& [alias, canonical] : kDetectorAliases)
    if (key == alias) return std::string(canonical);
  for (const Encoding& e : kEncodings)
    if (key == lower(e.canonical)) return std::string(e.canonical);
  return std::string(kWindows1252);
}

std::optional<DecoderInfo> decoder_info(std::string_view canonical_name) {
  for (const Encoding& e : kEncodings)
    if (canonical_name == e.canonical)
      return DecoderInfo{std::string(e.library_name), e.single_byte, e.c1_for_unassigned};
  return std::nullopt;
}

}  // namespace gw::table::encoding
