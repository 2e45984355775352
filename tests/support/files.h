#pragma once
// Whole-file reads and writes for setting up and checking what a test left on disk.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace gw::test {

// The file's bytes; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace gw::test
