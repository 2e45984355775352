#pragma once
// Finds the text encoding of a file from its first block: byte-order mark,
// then UTF-8 validity, then a statistical detector for legacy encodings, with
// a correction for Korean text the detector takes for windows-1252.
#include "core/outcome.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace gw::table::encoding {

// Detection reads one block of at most this many bytes, whatever the file size.
inline constexpr std::size_t kSampleBytes = 8192;

// Canonical encoding name of a sample. `cut` says the sample stops before the
// end of the file, so a last character cut in half by the block end does not
// make UTF-8 text invalid.
std::string detect_sample_encoding(std::string_view sample, bool cut);

// The canonical encoding name of the file, or the operating system's error
// text when the file cannot be opened or read.
Result<std::string> detect_file_encoding(const std::string& path);

// True when a sample guessed as windows-1252 reads better as EUC-KR: at least
// 11 valid lead/trail byte pairs of the Korean code page, and more than twice
// as many valid as broken ones.
bool reads_as_euc_kr(std::string_view sample);

}  // namespace gw::table::encoding
