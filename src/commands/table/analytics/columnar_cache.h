#pragma once
// Columnar copies for SQL: the first query over a CSV, JSON or JSON Lines file
// keeps the loaded table as a DuckDB database file in the table cache; later
// queries over the unchanged file read that copy instead of parsing the file
// again. A copy is named after the file's path and key (path, size,
// modification time, inode), so a changed file never finds an old copy; older
// copies of a path are removed when a new one is written.
#include "core/outcome.h"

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

// A temporary name for writing the copy, announced to the host so that it is
// removed if the engine dies before publish_columnar_copy.
std::filesystem::path begin_columnar_copy(const ColumnarCopy& copy);
// Renames the finished copy into place and removes the path's older copies;
// with `written` false, removes the temporary file instead. Failure: a text.
Result<bool> publish_columnar_copy(const std::filesystem::path& temp, const ColumnarCopy& copy, bool written);

}  // namespace gw::table::analytics
