/*
 * Builds the SQL table expressions through which DuckDB reads JSON and Parquet files. json_table
 * scans the file with check_json_depth, then picks a reader for its shape or explains why none
 * fits. json_table_for_reading takes that expression, asks the engine for its column types and
 * turns JSON columns into text.
 */
#include "commands/table/engine/readers.h"

#include "commands/table/engine/duck.h"
#include "commands/table/engine/json_depth.h"

#include <sys/stat.h>

#include <algorithm>

namespace gw::table::engine {

std::string json_reader(const std::string& path, bool lines) {
  return "read_json(" + file_literal(path) + ", format = '" + (lines ? "newline_delimited" : "array") +
         "', records = true, sample_size = " + std::to_string(kDefaultInferenceRows) + ")";
}

Result<std::string> json_table(const std::string& path, bool lines) {
  using R = Result<std::string>;
  // The depth check comes first, so no SQL is returned for a file that nests too deep.
  auto shape = check_json_depth(path);
  if (!shape) return R::failure(shape.error());
  if (lines || shape->top == '[') return json_reader(path, lines);
  // first_key keeps its escapes as written, so a key with a backslash could differ from the column
  // name that the engine decodes.
  if (shape->top == '{' && shape->object_keys == 1 && shape->first_value == '[' &&
      shape->first_key.find('\\') == std::string::npos) {
    // The one object is one record of the engine's reader, whatever its size.
    struct stat st {};
    const std::uint64_t size = ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    // The limit is at least 16 MiB, also when stat fails; a file of 40000000 bytes gets 40000001.
    const std::uint64_t max_object = std::max<std::uint64_t>(16u << 20, size + 1);
    // The inner unnest makes one row per array element; the outer one spreads each record's fields
    // into columns.
    return "(SELECT unnest(gw_record) FROM (SELECT unnest(" + sql_identifier(shape->first_key) +
           ") AS gw_record FROM read_json(" + file_literal(path) +
           ", format = 'unstructured', records = true, maximum_object_size = " + std::to_string(max_object) + ")))";
  }
  if (shape->top == 0) return R::failure("the file holds no JSON value");
  if (shape->top == '{')
    return R::failure(shape->object_keys == 1
                          ? "the file holds one JSON object whose value is not an array of records"
                          : "the file holds one JSON object with " + std::to_string(shape->object_keys) +
                                " keys; expected an array of records, or an object holding only that array");
  return R::failure("the file holds a single JSON value, not an array of records");
}

Result<std::string> json_table_for_reading(Connection& con, const std::string& path, bool lines) {
  using R = Result<std::string>;
  auto table = json_table(path, lines);
  if (!table) return table;
  auto described = con.query("SELECT column_name, column_type FROM (DESCRIBE SELECT * FROM " + *table + ")");
  if (!described) return R::failure(described.error());
  std::string list;
  bool any_mixed = false;
  for (std::uint64_t r = 0; r < described.value().row_count(); ++r) {
    const std::string column = sql_identifier(described.value().scalar_text(0, r));
    if (!list.empty()) list += ", ";
    if (described.value().scalar_text(1, r) == "JSON") {
      any_mixed = true;
      // Extracting '$' as a string drops the JSON quotes that a cast would keep: "x" becomes x,
      // while {"a":1} stays JSON text.
      list += "CASE WHEN json_type(" + column + ") IN ('OBJECT', 'ARRAY') THEN CAST(" + column +
              " AS VARCHAR) ELSE json_extract_string(" + column + ", '$') END AS " + column;
    } else {
      list += column;
    }
  }
  // Without a JSON column the plain reader is enough and needs no wrapping.
  if (!any_mixed) return table;
  return "(SELECT " + list + " FROM " + *table + ")";
}

std::string parquet_reader(const std::string& path) { return "read_parquet(" + file_literal(path) + ")"; }

}  // namespace gw::table::engine
