/*
 * Turns one sheet of a workbook into SQL tables that a connection can query, and reuses an earlier
 * conversion when it can. Control enters at attach_sheet, which probes the workbook, computes its
 * key and has ensure_copy find or write the copy, then attaches that file. Without a key or a
 * cache folder, convert writes straight into the caller's database instead. Both routes end in
 * read_info, and a table prefix is what tells them apart: convert and read_info must be given
 * prefixes that lead to the same tables.
 */
#include "commands/table/excel/sheet_copy.h"

#include "commands/table/analytics/columnar_cache.h"
#include "commands/table/common/os_error.h"
#include "commands/table/common/table_cache.h"
#include "commands/table/common/timing.h"
#include "commands/table/excel/sheet_table.h"
#include "commands/table/excel/texts.h"
#include "commands/table/excel/workbook.h"
#include "core/logger.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>

namespace gw::table::excel {

namespace {

const log::Logger kLog("gridwren::commands::table::excel");
// Part of every copy's name: a change to how sheets are converted must change it.
const std::string kKind = "excel1";

// The "=" keeps a sheet really called "first" apart from no sheet being named: the one hashes
// "=first", the other "first".
std::filesystem::path copy_file(const std::filesystem::path& dir, const cache::FileKey& key,
                                const std::optional<std::string>& sheet) {
  // "<kind>-<hash of the path>-<hash of the sheet>-<hash of the key>": a new
  // copy of a sheet replaces that sheet's older copies only.
  const std::string sheet_part = sheet ? "=" + *sheet : std::string("first");
  return cache::side_file(dir, kKind, key,
                          "-" + cache::name_hash(sheet_part) + "-" + cache::name_hash(key.text()) + ".duckdb");
}

// Converts into `target` ("gw_store." for a copy file, "" for the session itself).
Result<bool> convert(const std::string& path, const std::optional<std::string>& sheet, engine::Connection& con,
                     const std::string& prefix) {
  Stopwatch step;
  auto book = open_workbook(path);
  if (!book) return Result<bool>::failure(book.error());
  const auto& names = (*book)->sheet_names();
  // Without a requested name the index stays 0, the workbook's first sheet.
  std::size_t index = 0;
  if (sheet) {
    auto it = std::find(names.begin(), names.end(), *sheet);
    if (it == names.end()) return Result<bool>::failure(texts::unknown_sheet(*sheet));
    index = static_cast<std::size_t>(it - names.begin());
  }
  // The sheet is loaded before the two bookkeeping tables are made, so gw_sheet exists only after
  // a successful load and can record whether there is a data table at all.
  auto shape = load_sheet(**book, index, con, prefix + "data", limits());
  if (!shape) return Result<bool>::failure(shape.error());
  std::string values;
  for (std::size_t i = 0; i < names.size(); ++i)
    values += (i ? ", (" : "(") + std::to_string(i) + ", " + engine::sql_literal(names[i]) + ")";
  // For sheets Jan and Feb the values read (0, 'Jan'), (1, 'Feb'); read_info sorts by position to
  // give the workbook's order back. Names go through sql_literal because a sheet name may hold a
  // quote.
  if (auto ok =
          con.exec("CREATE TABLE " + prefix + "gw_sheets (position INTEGER, name VARCHAR); INSERT INTO " + prefix +
                   "gw_sheets VALUES " + values + "; CREATE TABLE " + prefix + "gw_sheet AS SELECT " +
                   engine::sql_literal(names[index]) + " AS name, " + (shape->empty ? "true" : "false") + " AS empty");
      !ok)
    return ok;
  kLog.info("[excel] Sheet \"" + names[index] + "\" converted in " + step.text() + "ms - " +
            std::to_string(shape->rows) + " rows, " + std::to_string(shape->names.size()) + " columns");
  return true;
}

}  // namespace

namespace {

Result<SheetInfo> read_info(engine::Connection& con, const std::string& prefix) {
  using R = Result<SheetInfo>;
  SheetInfo info;
  auto sheets = con.query("SELECT name FROM " + prefix + "gw_sheets ORDER BY position");
  if (!sheets) return R::failure(sheets.error());
  for (std::uint64_t r = 0; r < sheets.value().row_count(); ++r)
    info.sheets.push_back(sheets.value().scalar_text(0, r));
  // The flag is cast to INTEGER because it is read with scalar_int below. Exactly one row is
  // required, as convert writes one.
  auto chosen = con.query("SELECT name, CAST(empty AS INTEGER) FROM " + prefix + "gw_sheet");
  if (!chosen || chosen.value().row_count() != 1)
    return R::failure(chosen ? "the copy lacks its sheet" : chosen.error());
  info.sheet = chosen.value().scalar_text(0, 0);
  info.empty = chosen.value().scalar_int(1, 0) != 0;
  info.table = prefix + "data";
  return info;
}

// The copy's file for the workbook's current contents, written first when missing.
Result<std::filesystem::path> ensure_copy(const std::string& path, const std::optional<std::string>& sheet,
                                          const std::filesystem::path& dir, const cache::FileKey& key) {
  using R = Result<std::filesystem::path>;
  analytics::ColumnarCopy copy;
  copy.file = copy_file(dir, key, sheet);
  std::error_code ec;
  // The key's hash is part of the name, so a file found here was made from the workbook's current
  // key and needs no further check. With the error code passed, a failing lookup counts as missing
  // and leads to a conversion.
  if (std::filesystem::is_regular_file(copy.file, ec)) {
    cache::touch(copy.file);
    return copy.file;
  }
  // Conversion writes to the temporary file only; the final name is left to publish_columnar_copy,
  // which is told whether the conversion succeeded.
  const auto temp = analytics::begin_columnar_copy(copy);
  Result<bool> written = Result<bool>::failure("");
  {
    // The scratch table lives in this engine (spilling to its private folder
    // past the memory ceiling); only the finished table goes to the copy.
    auto session = engine::open_session();
    // The inner scope ends the session, and with it the engine's hold on the temporary file,
    // before the file is published.
    if (!session) {
      written = Result<bool>::failure(session.error());
    } else if (auto ok = (*session)->exec("ATTACH " + engine::sql_literal(temp.string()) + " AS gw_store"); !ok) {
      written = ok;
    } else {
      written = convert(path, sheet, **session, "gw_store.");
      // Detaching happens after a failed conversion too. Its own error counts only when the
      // conversion succeeded, so the first cause is what gets reported.
      auto detached = (*session)->exec("DETACH gw_store");
      if (written && !detached) written = detached;
    }
  }
  auto published = analytics::publish_columnar_copy(temp, copy, written.ok());
  if (!written) return R::failure(written.error());
  if (!published) return R::failure(published.error());
  return copy.file;
}

}  // namespace

Result<SheetInfo> attach_sheet(engine::Connection& con, const std::string& path,
                               const std::optional<std::string>& sheet) {
  using R = Result<SheetInfo>;
  // Opening the file first gives the system's own reason when it is missing or unreadable, and
  // keeps an existing copy from answering for a workbook that can no longer be opened.
  const int fd = open_input_file(path);
  if (fd < 0) return R::failure(os_error_text(errno));
  ::close(fd);
  auto key = cache::key_of(path);
  // The folder is asked for only when there is a key, since a copy cannot be named without one.
  auto dir = key ? cache::folder() : Result<std::filesystem::path>::failure("");
  if (!key || !dir) {
    if (auto ok = convert(path, sheet, con, ""); !ok) return R::failure(ok.error());
    return read_info(con, "");
  }
  auto file = ensure_copy(path, sheet, *dir, *key);
  if (!file) return R::failure(file.error());
  if (auto ok = con.exec("ATTACH " + engine::linked_file_literal(file->string()) + " AS gw_copy (READ_ONLY)"); !ok) {
    // A copy the engine cannot open is removed; the next command converts again.
    ::unlink(file->c_str());
    return R::failure(ok.error());
  }
  return read_info(con, "gw_copy.");
}

}  // namespace gw::table::excel
