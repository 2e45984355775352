#pragma once
// Reader and writer settings shared by the table commands for the formats
// the engine sniffs itself (CSV goes through io/csv_schema.h).
#include <cstdint>
#include <string>

namespace gw::table::engine {

inline constexpr std::uint64_t kDefaultInferenceRows = 100;
inline constexpr std::uint64_t kSqlInferenceRows = 1000;

// read_json(...) for a JSON array of objects, or one object per line; types from the first 100 records.
std::string json_reader(const std::string& path, bool lines);
std::string parquet_reader(const std::string& path);
// COPY options of the CSV writer: header row, ',' and the engine's default quoting.
std::string csv_writer_options();

}  // namespace gw::table::engine
