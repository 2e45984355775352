/*
 * Maps the engine's type names to a small set of kinds, and asks the engine for the names and
 * types of a FROM clause's columns. `describe_columns` runs a DESCRIBE query and passes each type
 * it gets through `column_kind`, so names and kinds stay in step by index.
 */
#include "commands/table/io/column_kinds.h"

#include <array>
#include <string_view>

namespace gw::table::io {

std::string column_kind(const std::string& engine_type) {
  const std::string_view t = engine_type;
  auto starts = [&](std::string_view prefix) { return t.substr(0, prefix.size()) == prefix; };
  static constexpr std::array<std::string_view, 10> kIntegers{"TINYINT", "SMALLINT", "INTEGER",   "BIGINT",
                                                              "HUGEINT", "UTINYINT", "USMALLINT", "UINTEGER",
                                                              "UBIGINT", "UHUGEINT"};
  // Compared whole, so a list such as INTEGER[] is not taken for an integer and ends as "other".
  for (const auto name : kIntegers)
    if (t == name) return "integer";
  if (t == "FLOAT" || t == "DOUBLE" || starts("DECIMAL")) return "decimal";
  if (t == "BOOLEAN") return "boolean";
  if (t == "DATE") return "date";
  // Has to come before the TIME test, as TIMESTAMP starts with TIME as well.
  if (starts("TIMESTAMP")) return "timestamp";
  if (starts("TIME")) return "time";
  if (t == "VARCHAR") return "text";
  return "other";
}

Result<DescribedColumns> describe_columns(engine::Connection& con, const std::string& from) {
  // `from` goes into the statement as it stands, so the caller has to quote any path or name in
  // it.
  auto answer = con.query("SELECT column_name, column_type FROM (DESCRIBE SELECT * FROM " + from + ")");
  if (!answer) return Result<DescribedColumns>::failure(answer.error());
  DescribedColumns columns;
  for (std::uint64_t r = 0; r < answer.value().row_count(); ++r) {
    columns.names.push_back(answer.value().scalar_text(0, r));
    columns.kinds.push_back(column_kind(answer.value().scalar_text(1, r)));
  }
  return columns;
}

}  // namespace gw::table::io
