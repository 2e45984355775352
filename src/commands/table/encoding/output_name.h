#pragma once
// Names of converted copies: "<stem>_<milliseconds>.<extension>", for example
// orders.csv converted at 1700000000123 ms becomes orders_1700000000123.csv.
// When that name is taken, "-1", "-2", ... follow the milliseconds, so two
// conversions in the same millisecond never share a file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace gw::table::encoding {

struct OutputName {
  std::string stem;       // the input's file name without its last extension
  std::string extension;  // as written; "csv" when the input has none

  // The n-th candidate name; n = 0 is the plain form.
  std::string candidate(std::int64_t milliseconds, std::uint32_t n) const;
};

// Nothing when the input has no usable stem (no file name, or one that is not UTF-8).
std::optional<OutputName> output_name_for(const std::filesystem::path& input);

// Milliseconds since 1970-01-01T00:00:00Z, or 0 when the clock is before it.
std::int64_t now_milliseconds();

}  // namespace gw::table::encoding
