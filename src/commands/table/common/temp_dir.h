#pragma once
// A private folder (mode 0700) for a command's scratch files, removed with
// everything in it when the command is done.
#include "core/outcome.h"

#include <filesystem>
#include <string>

namespace gw::table {

class TempDir {
 public:
  static Result<TempDir> create();
  TempDir(TempDir&& o) noexcept : path_(std::move(o.path_)) { o.path_.clear(); }
  TempDir& operator=(TempDir&&) = delete;
  TempDir(const TempDir&) = delete;
  ~TempDir();
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TempDir(std::filesystem::path p) : path_(std::move(p)) {}
  std::filesystem::path path_;
};

// Writes `text` to `path`, replacing it. Failure: the operating system's text.
Result<bool> write_file(const std::string& path, const std::string& text);
Result<std::string> read_file(const std::string& path);
// Creates (or truncates) the file, as a check that it can be written. Failure: the OS text.
Result<bool> create_empty_file(const std::string& path);
// Copies [begin, end) of `from` and appends it to the open file `to_fd`.
Result<bool> append_range(int to_fd, const std::string& from, std::uint64_t begin, std::uint64_t end);

}  // namespace gw::table
