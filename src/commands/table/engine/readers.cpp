#include "commands/table/engine/readers.h"

#include "commands/table/engine/duck.h"

namespace gw::table::engine {

std::string json_reader(const std::string& path, bool lines) {
  return "read_json(" + sql_literal(path) + ", format = '" + (lines ? "newline_delimited" : "array") +
         "', records = true, sample_size = " + std::to_string(kDefaultInferenceRows) + ")";
}

std::string parquet_reader(const std::string& path) { return "read_parquet(" + sql_literal(path) + ")"; }

std::string csv_writer_options() { return "(FORMAT csv, HEADER true, DELIMITER ',')"; }

}  // namespace gw::table::engine
