#pragma once
// execute_sql: one SQL query over one table called "data", answered as CSV
// text; results larger than maxRows are also written in full to a file.
#include "core/outcome.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gw::table::analytics {

struct SqlRequest {
  std::optional<std::string> csv_data;
  std::optional<std::string> input_path;
  std::string sql;
  std::uint64_t max_rows = 100;
  std::optional<std::string> sheet;  // of an Excel workbook; the first sheet when none is named
};

Outcome execute_sql(const SqlRequest& request);

// "query_result_{seconds}.csv" in `dir`, or with "_2", "_3", … before ".csv"
// when that name is taken. The file is created empty so that no other call can
// take the same name. Failure: the operating system's text.
Result<std::string> reserve_result_file(const std::string& dir, std::int64_t seconds);

}  // namespace gw::table::analytics
