#pragma once
// A fresh, private folder under the system's temporary folder for one test (or
// one suite), removed with everything in it when the owner goes away.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace gw::test {

class TempDir {
 public:
  // `prefix` names the folder (gw-<prefix>-XXXXXX) so a leftover one says which test made it.
  explicit TempDir(const std::string& prefix = "test") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("gw-" + prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("test: cannot create a folder like " + pattern);
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace gw::test
