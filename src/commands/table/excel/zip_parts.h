#pragma once
// The parts of an `.xlsx` workbook (a zip archive), read through libarchive
// under the bounds of `limits.h`: every byte unpacked from one workbook counts
// against a total and against a ratio to the file's size, so a zip bomb stops
// early with our text instead of filling memory or disk.
#include "commands/table/excel/limits.h"
#include "core/outcome.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace gw::table::excel {

class ZipParts {
 public:
  // Failure: the operating system's text.
  static Result<ZipParts> open(const std::string& path, const Limits& limits);

  // The named parts, whole; a part the archive lacks is absent from the answer.
  // A part larger than `max_each` fails. Failure: our text.
  Result<std::map<std::string, std::string>> read_whole(const std::set<std::string>& names, std::uint64_t max_each);

  // Hands the named part to `consume` block by block. Failure: our text, or the consumer's.
  using Consumer = std::function<Result<bool>(std::string_view block)>;
  Result<bool> stream(const std::string& name, const Consumer& consume);

 private:
  ZipParts(std::string path, std::uint64_t size, const Limits& limits)
      : path_(std::move(path)), file_size_(size), limits_(limits) {}
  // Counts `bytes` more unpacked; fails once past a bound.
  Result<bool> account(std::uint64_t bytes);

  std::string path_;
  std::uint64_t file_size_ = 0;
  Limits limits_;
  std::uint64_t unpacked_ = 0;
};

}  // namespace gw::table::excel
