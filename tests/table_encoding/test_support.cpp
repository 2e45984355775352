/*
 * Prepares the per-test environment, reads and writes files byte for byte, and converts text with
 * iconv.
 */
#include "test_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <unistd.h>

namespace encoding_test {

// Environment variables belong to the whole process, so they are set again for each test to point
// into that test's own folder.
void TempDirTest::SetUp() {
  for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
    ::setenv(v, (dir_ / "xdg" / v).c_str(), 1);
}

std::filesystem::path TempDirTest::file(const std::string& name, const std::string& bytes) const {
  const auto path = dir_ / name;
  // The stream is flushed and closed when the function returns, so the caller can read the
  // complete file at once.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return path;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // An empty file inserts nothing and sets the fail bit on the string stream, but str() still
  // returns an empty string.
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> list_dir(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory order is unspecified, so sorting is what lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::string encode(const std::string& utf8, const char* charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv cannot encode " << charset;
    return {};
  }
  // Four output bytes for each input byte, plus room for a shift sequence. The unused tail is cut
  // off at the end by subtracting what iconv left.
  std::string out(utf8.size() * 4 + 16, '\0');
  // iconv takes a non-const pointer but does not change the input.
  char* src = const_cast<char*>(utf8.data());
  std::size_t src_left = utf8.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  const std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  if (r == static_cast<std::size_t>(-1)) ADD_FAILURE() << "iconv failed for " << charset << ": errno " << errno;
  iconv(cd, nullptr, nullptr, &dst, &dst_left);  // closing shift sequence of stateful encodings
  iconv_close(cd);
  out.resize(out.size() - dst_left);
  return out;
}

}  // namespace encoding_test
