#pragma once
// Query results leave the locked-down engine through the C API rather than
// through SQL: the rows are appended to a table of a second, private engine
// that never runs outside SQL, and that engine's CSV writer writes the files.
// The query's own engine therefore never needs file access after loading.
#include "app/outcome.h"
#include "commands/table/engine/duck.h"

#include <cstdint>
#include <string>

namespace gw::table::analytics {

class ResultExport {
 public:
  // Copies table `table` of `sandbox` (types, then rows in order).
  static Result<ResultExport> copy_table(engine::Connection& sandbox, const std::string& table);

  std::uint64_t rows() const { return rows_; }
  // Writes the whole result as CSV (header, ',', the engine's quoting).
  Result<bool> write_csv(const std::string& path);
  // Writes the first `limit` rows as CSV.
  Result<bool> write_csv_head(const std::string& path, std::uint64_t limit);

 private:
  explicit ResultExport(engine::Session s) : session_(std::move(s)) {}
  engine::Session session_;
  std::uint64_t rows_ = 0;
};

}  // namespace gw::table::analytics
