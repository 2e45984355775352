#pragma once
// An output the engine writes: bytes go to a unique temporary name in the
// destination folder and the file appears under its final name only by one
// rename when it is complete. Nothing else in the folder is created, truncated
// or removed; an output that is never committed is removed with its object.
// The temporary name is announced to the host first, so that the host removes
// it if the engine process dies before the rename.
#include "app/outcome.h"

#include <string>
#include <vector>

namespace gw::table {

class OutputFile {
 public:
  // Reserves the temporary name beside `final_path`, whose folder must exist.
  // Failure: the operating system's text.
  static Result<OutputFile> reserve(const std::string& final_path);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  ~OutputFile();

  const std::string& temp_path() const { return temp_; }
  const std::string& final_path() const { return final_; }
  // Renames the finished file onto its final name (replacing a file there).
  Result<bool> commit();

 private:
  OutputFile(std::string final_path, std::string temp) : final_(std::move(final_path)), temp_(std::move(temp)) {}
  std::string final_;
  std::string temp_;
  bool done_ = false;
};

// Commits every output, in order; stops at the first failure (the rest are removed).
Result<bool> commit_all(std::vector<OutputFile>& outputs);

// Checks that `dir` is an existing folder. Failure: the operating system's text.
Result<bool> existing_folder(const std::string& dir);

}  // namespace gw::table
