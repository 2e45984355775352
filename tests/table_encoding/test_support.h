#pragma once
// Shared helpers: a private temporary folder per test (with the XDG folders
// pointed into it), file fixtures, and an independent encoder (glibc iconv)
// to produce legacy-encoded bytes from UTF-8 text.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace encoding_test {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;

  std::filesystem::path file(const std::string& name, const std::string& bytes) const;
  std::filesystem::path dir() const { return dir_; }

 private:
  gw::test::TempDir folder_{"encoding"};
  std::filesystem::path dir_ = folder_.path();
};

std::string read_file(const std::filesystem::path& path);
// Names of the entries directly inside a folder, sorted.
std::vector<std::string> list_dir(const std::filesystem::path& dir);
// `utf8` in `charset` (a glibc iconv name); fails the test when unmappable.
std::string encode(const std::string& utf8, const char* charset);

}  // namespace encoding_test
