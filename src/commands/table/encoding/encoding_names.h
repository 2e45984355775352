#pragma once
// Encodings are named by their canonical WHATWG Encoding Standard names
// ("UTF-8", "windows-1252", "Shift_JIS", ...), whatever the detector or the
// decoding library calls them.
#include <optional>
#include <string>
#include <string_view>

namespace gw::table::encoding {

inline constexpr std::string_view kUtf8 = "UTF-8";
inline constexpr std::string_view kUtf16Le = "UTF-16LE";
inline constexpr std::string_view kUtf16Be = "UTF-16BE";
inline constexpr std::string_view kWindows1252 = "windows-1252";
inline constexpr std::string_view kEucKr = "EUC-KR";

// The canonical name for a detector answer or a WHATWG label (case-insensitive).
// Detector answers that name no WHATWG encoding (EUC-TW, VISCII, IBM852, ...),
// and an empty answer, fall back to windows-1252, the default of the standard
// for unlabelled legacy text.
std::string canonical_from_detector(std::string_view detector_name);

// How a canonical encoding is decoded.
struct DecoderInfo {
  // Name of the converter in the decoding library.
  std::string library_name;
  // One byte is always one character: decoded through a 256-entry table.
  bool single_byte = false;
  // Windows code pages map their unassigned bytes 0x80..0x9F to the C1
  // controls of the same value, as the standard's indexes do.
  bool c1_for_unassigned = false;
};

// Nothing for a name that is not a canonical WHATWG encoding we decode.
std::optional<DecoderInfo> decoder_info(std::string_view canonical_name);

}  // namespace gw::table::encoding
