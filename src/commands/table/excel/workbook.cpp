/*
 * Picks a reader for a workbook from its first bytes. Opening reads eight bytes: the OLE signature
 * leads to the `.xls` reader, a leading "PK" to the `.xlsx` reader, and other content fails as
 * damaged. An OLE file is first searched for an encrypted package, which has to be reported as
 * password-protected instead of being handed to the `.xls` reader. Bounds for the `.xlsx` reader
 * come from environment variables, read at the time of opening.
 */
#include "commands/table/excel/workbook.h"

#include "commands/table/common/os_error.h"
#include "commands/table/excel/limits.h"
#include "commands/table/excel/texts.h"
#include "commands/table/excel/xls_workbook.h"
#include "commands/table/excel/xlsx_workbook.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace gw::table::excel {

namespace {

constexpr std::array<unsigned char, 8> kOleMagic = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The setting is in MB and the result in bytes: "512" gives 536,870,912. Unset, empty, zero or
// trailing text such as "512MB" falls back.
std::uint64_t setting_mb(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback << 20;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(v, &end, 10);
  if (end == v || *end != '\0' || n == 0) return fallback << 20;
  return static_cast<std::uint64_t>(n) << 20;
}

std::uint64_t setting_count(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(v, &end, 10);
  return end == v || *end != '\0' || n == 0 ? fallback : static_cast<std::uint64_t>(n);
}

// An encrypted Office Open XML workbook is an OLE file holding an
// "EncryptedPackage" stream; its name sits in the directory, in UTF-16.
bool names_encrypted_package(int fd) {
  static const char kName[] = "EncryptedPackage";
  std::string needle;
  // An ASCII letter followed by a zero byte is its UTF-16 little-endian form, so the 16 letters
  // make 32 bytes.
  for (const char* p = kName; *p != '\0'; ++p) {
    needle += *p;
    needle += '\0';
  }
  std::string window;
  char buffer[1 << 16];
  std::uint64_t seen = 0;
  // The directory lies within the first megabytes of the files Office writes
  // or right after the package; read at most 256 MB looking for it.
  while (seen < (256ull << 20)) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    seen += static_cast<std::uint64_t>(n);
    window.append(buffer, static_cast<std::size_t>(n));
    if (window.find(needle) != std::string::npos) return true;
    // Keeps the last 32 bytes, so a name split between two reads is still found; the min covers a
    // window shorter than that.
    window.erase(0, window.size() - std::min(window.size(), needle.size()));
  }
  return false;
}

}  // namespace

Limits limits() {
  Limits l;
  l.max_unpacked_bytes = setting_mb("GRIDWREN_EXCEL_MAX_UNPACKED_MB", 4096);
  l.max_cells = setting_count("GRIDWREN_EXCEL_MAX_CELLS", 200'000'000);
  l.max_shared_text_bytes = setting_mb("GRIDWREN_EXCEL_MAX_SHARED_TEXT_MB", 512);
  return l;
}

Result<std::unique_ptr<Workbook>> open_workbook(const std::string& path) {
  using R = Result<std::unique_ptr<Workbook>>;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return R::failure(os_error_text(errno));
  std::array<unsigned char, 8> head{};
  const ssize_t n = ::read(fd, head.data(), head.size());
  const bool ole = n == static_cast<ssize_t>(head.size()) && head == kOleMagic;
  const bool zip = n >= 4 && head[0] == 'P' && head[1] == 'K';
  bool encrypted = false;
  // The search goes on from byte 8, where reading the signature left the descriptor.
  if (ole) encrypted = names_encrypted_package(fd);
  ::close(fd);
  if (n < 0) return R::failure(os_error_text(errno));
  // Tested before `ole`, which is also true for an encrypted file.
  if (encrypted) return R::failure(texts::kPasswordProtected);
  if (ole) return open_xls(path);
  if (zip) return open_xlsx(path, limits());
  return R::failure(texts::damaged(n == 0 ? "the file is empty" : "it is neither a zip nor an OLE file"));
}

}  // namespace gw::table::excel
