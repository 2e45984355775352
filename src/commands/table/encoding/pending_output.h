#pragma once
// An output file that appears under its final name only when it is complete.
// Bytes go to a hidden temporary file in the destination folder; commit()
// moves it to the first free name and never replaces an existing file. A
// file that is never committed is removed, so a failed write leaves nothing.
#include "core/outcome.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gw::table::encoding {

class PendingOutputFile {
 public:
  // Creates the temporary file inside `dir` (which must exist); fails with the OS error text.
  static Result<PendingOutputFile> create(const std::filesystem::path& dir);

  PendingOutputFile(PendingOutputFile&& other) noexcept;
  PendingOutputFile& operator=(PendingOutputFile&&) = delete;
  ~PendingOutputFile();

  // Writes all bytes; on failure answers the OS error text.
  std::optional<std::string> write(std::string_view bytes);

  // Closes the file; answers the OS error text of a write the close reports late.
  std::optional<std::string> finish_writing();

  // After finish_writing(), gives the file the first name that `name_for(n)` yields
  // (n = 0, 1, 2, ...) that no file in the folder has yet. Answers the full path.
  Result<std::filesystem::path> commit(const std::function<std::string(std::uint32_t)>& name_for);

  const std::filesystem::path& temporary_path() const { return temp_path_; }

 private:
  PendingOutputFile(std::filesystem::path dir, std::filesystem::path temp_path, int fd)
      : dir_(std::move(dir)), temp_path_(std::move(temp_path)), fd_(fd) {}
  void discard();

  std::filesystem::path dir_;
  std::filesystem::path temp_path_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace gw::table::encoding
