#include "commands/table/encoding/detect.h"

#include "commands/table/encoding/encoding_names.h"
#include "commands/table/encoding/os_error.h"
#include "core/utf8.h"

#include <uchardet/uchardet.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <memory>

namespace gw::table::encoding {

namespace {

bool starts_with_bytes(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

std::string statistical_guess(std::string_view sample) {
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                                          &uchardet_delete);
  if (!detector) return std::string(kWindows1252);
  uchardet_handle_data(detector.get(), sample.data(), sample.size());
  uchardet_data_end(detector.get());
  const char* name = uchardet_get_charset(detector.get());
  return canonical_from_detector(name == nullptr ? "" : name);
}

}  // namespace

// A lead/trail pair the Korean code page (CP949) defines: the unified Hangul
// extension (leads up to 0xC6) also takes ASCII letters as trail bytes; the
// KS X 1001 rows above it take 0xA1..0xFE only. Counting any byte from 0x41 as
// a trail would make Western text ("é" before a letter) look Korean.
bool is_cp949_pair(unsigned char lead, unsigned char trail) {
  if (lead <= 0xC6)
    return (trail >= 0x41 && trail <= 0x5A) || (trail >= 0x61 && trail <= 0x7A) || (trail >= 0x81 && trail <= 0xFE);
  return trail >= 0xA1 && trail <= 0xFE;
}

bool reads_as_euc_kr(std::string_view sample) {
  const auto* p = reinterpret_cast<const unsigned char*>(sample.data());
  const std::size_t n = sample.size();
  std::size_t valid = 0, invalid = 0;
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x81 || c > 0xFE) {
      ++i;
    } else if (i + 1 >= n || !is_cp949_pair(c, p[i + 1])) {
      ++invalid;
      ++i;
    } else {
      ++valid;
      i += 2;
    }
  }
  return valid >= 11 && valid > 2 * invalid;
}

std::string detect_sample_encoding(std::string_view sample, bool cut) {
  if (starts_with_bytes(sample, "\xEF\xBB\xBF")) return std::string(kUtf8);
  if (starts_with_bytes(sample, "\xFE\xFF")) return std::string(kUtf16Be);
  if (starts_with_bytes(sample, "\xFF\xFE")) return std::string(kUtf16Le);
  if (is_valid_utf8(sample, cut)) return std::string(kUtf8);
  std::string guess = statistical_guess(sample);
  if (guess == kWindows1252 && reads_as_euc_kr(sample)) return std::string(kEucKr);
  return guess;
}

Result<std::string> detect_file_encoding(const std::string& path) {
  // Only regular files: opening a pipe would wait for a writer, and a device
  // such as /dev/zero would feed the conversion forever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Result<std::string>::failure(os_error_text(errno));
  if (struct stat st{}; ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    return Result<std::string>::failure(
        folder ? os_error_text(EISDIR) : "Not a regular file: a pipe, device or socket cannot be read as a table");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string sample(kSampleBytes, '\0');
  ssize_t got;
  do {
    got = ::read(fd, sample.data(), sample.size());
  } while (got < 0 && errno == EINTR);
  const int read_error = errno;
  struct stat info {};
  const bool sized = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (got < 0) return Result<std::string>::failure(os_error_text(read_error));
  sample.resize(static_cast<std::size_t>(got));
  // Only a block that stops before the end of the file may end inside a character.
  const bool cut = sample.size() == kSampleBytes && (!sized || info.st_size > got);
  return detect_sample_encoding(sample, cut);
}

}  // namespace gw::table::encoding
