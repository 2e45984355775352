#include "commands/table/analytics/columnar_cache.h"

#include "commands/table/common/job.h"
#include "commands/table/common/table_cache.h"
#include "core/logger.h"

#include <unistd.h>

namespace gw::table::analytics {

namespace {

const log::Logger kLog("gridwren::commands::table::analytics");
// Part of every copy's name: a change to how tables are loaded for SQL must change it.
const std::string kKind = "columns3";

}  // namespace

std::optional<ColumnarCopy> columnar_copy_of(const std::string& path) {
  auto key = cache::key_of(path);
  if (!key) return std::nullopt;
  auto dir = cache::folder();
  if (!dir) return std::nullopt;
  ColumnarCopy copy;
  // "<kind>-<hash of the path>" names every copy of the path; the key's hash names this one.
  copy.file = cache::side_file(*dir, kKind, *key, "-" + cache::name_hash(key->text()) + ".duckdb");
  std::error_code ec;
  copy.present = std::filesystem::is_regular_file(copy.file, ec);
  return copy;
}

std::filesystem::path begin_columnar_copy(const ColumnarCopy& copy) {
  auto temp = cache::temp_name(copy.file);
  job::announce_temp(temp.string());
  job::announce_temp(temp.string() + ".wal");  // the engine's journal while it writes
  return temp;
}

Result<bool> publish_columnar_copy(const std::filesystem::path& temp, const ColumnarCopy& copy, bool written) {
  const std::string wal = temp.string() + ".wal";
  ::unlink(wal.c_str());
  job::retire_temp(wal);
  if (!written) {
    ::unlink(temp.c_str());
    job::retire_temp(temp.string());
    return true;
  }
  // Copies of the path's earlier contents are of no further use.
  const std::string name = copy.file.filename().string();
  const std::string family = name.substr(0, name.rfind('-') + 1);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(copy.file.parent_path(), ec)) {
    const std::string other = e.path().filename().string();
    if (other != name && other.rfind(family, 0) == 0) ::unlink(e.path().c_str());
  }
  auto ok = cache::publish(temp, copy.file);
  job::retire_temp(temp.string());
  if (!ok) kLog.warn("[execute_sql] Could not keep a columnar copy: " + ok.error());
  return ok;
}

}  // namespace gw::table::analytics
