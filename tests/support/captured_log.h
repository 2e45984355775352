#pragma once
// The host log written to a file of the test's own (no console output) for as
// long as the owner lives, so a test can read back what was logged.
#include "core/logger.h"
#include "support/files.h"

#include <filesystem>
#include <string>

namespace gw::test {

class CapturedLog {
 public:
  explicit CapturedLog(std::filesystem::path file, log::Level min_level = log::Level::Info,
                       std::size_t rotate_after_bytes = log::Settings{}.rotate_after_bytes)
      : file_(std::move(file)) {
    log::install(log::Settings{min_level, file_, rotate_after_bytes, nullptr});
  }
  ~CapturedLog() { log::uninstall(); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  const std::filesystem::path& file() const { return file_; }
  // Records are written straight to the file, so this sees every one so far.
  std::string text() const { return read_file(file_); }

 private:
  std::filesystem::path file_;
};

}  // namespace gw::test
