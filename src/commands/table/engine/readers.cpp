#include "commands/table/engine/readers.h"

#include "commands/table/engine/duck.h"

namespace gw::table::engine {

std::string json_reader(const std::string& path, bool lines) {
  return "read_json(" + file_literal(path) + ", format = '" + (lines ? "newline_delimited" : "array") +
         "', records = true, sample_size = " + std::to_string(kDefaultInferenceRows) + ")";
}

std::string parquet_reader(const std::string& path) { return "read_parquet(" + file_literal(path) + ")"; }

// The engine writes straight into the file it is given (our own temporary
// name), never into a "tmp_" neighbour of it that it would first delete.
std::string csv_writer_options() { return "(FORMAT csv, HEADER true, DELIMITER ',', USE_TMP_FILE false)"; }

}  // namespace gw::table::engine
