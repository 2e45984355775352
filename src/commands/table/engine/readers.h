#pragma once
// Reader settings shared by the table commands for the formats
// the engine sniffs itself (CSV goes through io/csv_schema.h).
#include "commands/table/engine/duck.h"
#include "core/outcome.h"

#include <cstdint>
#include <string>

namespace gw::table::engine {

inline constexpr std::uint64_t kDefaultInferenceRows = 100;
inline constexpr std::uint64_t kSqlInferenceRows = 1000;

// read_json(...) for a JSON array of objects, or one object per line; types from the first 100 records.
std::string json_reader(const std::string& path, bool lines);
std::string parquet_reader(const std::string& path);
// The table of a JSON (lines = false) or JSON Lines file as SQL for a FROM
// clause, after the nesting check. A JSON file is an array of records, or an
// object holding exactly one key whose value is the array of records (its
// records are the table). Failure: our text for any other shape, or the check's.
Result<std::string> json_table(const std::string& path, bool lines);
// json_table as users read it: a field whose values are of several kinds
// (text in one record, a number in the next) is typed JSON by the engine, so
// its texts would show in quotes and compare with nothing; it becomes text
// here (objects and arrays in it keep their JSON text). Fields of one kind,
// nested ones included, keep their types. Failure: json_table's, or the engine's text.
Result<std::string> json_table_for_reading(Connection& con, const std::string& path, bool lines);

}  // namespace gw::table::engine
