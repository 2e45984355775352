#pragma once
// Columnar copies for SQL: the first query over a CSV, JSON or JSON Lines file
// keeps the loaded table as a DuckDB database file in the table cache; later
// queries over the unchanged file read that copy instead of parsing the file
// again. A copy is named after the file's path and key (path, size,
// modification time, inode), so a changed file never finds an old copy; older
// copies of a path are removed when a new one is written.
#include "commands/table/analytics/sql_sandbox.h"

#include <filesystem>
#include <optional>
#include <string>

namespace gw::table::analytics {

struct ColumnarCopy {
  std::filesystem::path file;  // where the copy of the file's current contents lives
  bool present = false;
};

// Nothing when the file has no key or there is no cache folder (then no copy is used or kept).
std::optional<ColumnarCopy> columnar_copy_of(const std::string& path);

// Makes the copy `data` of the sandbox (loaded, not yet locked), under a
// temporary name renamed into place. Failures only mean no copy is kept.
void keep_columnar_copy(SqlSandbox& sandbox, const ColumnarCopy& copy);

}  // namespace gw::table::analytics
