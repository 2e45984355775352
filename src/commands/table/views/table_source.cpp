#include "commands/table/views/table_source.h"

#include "commands/table/analytics/columnar_cache.h"
#include "commands/table/common/file_kind.h"
#include "commands/table/common/os_error.h"
#include "commands/table/common/table_cache.h"
#include "commands/table/engine/readers.h"
#include "commands/table/errors/humanize.h"
#include "commands/table/io/record_bounds.h"

#include <unistd.h>

#include <filesystem>

namespace gw::table::views {

namespace {

std::string engine_text(const std::string& raw) { return errors::strip_engine_diagnostics(raw); }

// `data` from a file: its columnar copy when one exists for the file's
// current contents, else the file read whole (Parquet: a view over the file).
// The same readers, checks and words as execute_sql.
// `numbered` names the table whose rowid numbers the rows in file order, if any.
Result<bool> load_file(analytics::SqlSandbox& sandbox, const std::string& path, std::string& numbered) {
  using R = Result<bool>;
  const std::string name = "[" + file_name_or_path(path) + "] ";
  const auto ext = extension_of(path);
  const FileKind kind = ext ? ext->kind : FileKind::Csv;
  const char* open_failure = "Failed to read CSV: ";
  if (kind == FileKind::Parquet) open_failure = "Failed to open Parquet file: ";
  if (kind == FileKind::Json || kind == FileKind::JsonLines) open_failure = "Failed to open JSON file: ";
  const int fd = open_input_file(path);
  if (fd < 0) return R::failure(name + open_failure + os_error_text(errno));
  ::close(fd);
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(path, ec).string();
  if (kind == FileKind::Parquet) {
    if (auto ok = sandbox.view_over_parquet(absolute); !ok)
      return R::failure(name + "Failed to read Parquet: " + engine_text(ok.error()));
    return true;
  }
  if (auto copy = analytics::columnar_copy_of(path); copy && copy->present) {
    if (sandbox.load_copy(copy->file.string())) {
      cache::touch(copy->file);
      numbered = "gw_copy.data";
      return true;
    }
  }
  if (kind == FileKind::Json || kind == FileKind::JsonLines) {
    const bool lines = kind == FileKind::JsonLines;
    const std::string read_failure = name + (lines ? "Failed to read JSONL file: " : "Failed to read JSON file: ");
    auto table = engine::json_table_for_reading(sandbox.connection(), absolute, lines);
    if (!table) return R::failure(read_failure + engine_text(table.error()));
    if (auto ok = sandbox.load_with_reader(*table); !ok) return R::failure(read_failure + engine_text(ok.error()));
    numbered = "data";
    return true;
  }
  if (auto ok = sandbox.load_csv_file(path); !ok) {
    if (io::is_record_bound_failure(ok.error())) return R::failure(name + "Failed to read CSV: " + ok.error());
    return R::failure(errors::describe_csv_file_error(engine_text(ok.error()), path));
  }
  numbered = "data";
  return true;
}

}  // namespace

Result<TableIdentity> identify(const TableRef& ref) {
  if (ref.csv_data) {
    const std::string hash = cache::name_hash(*ref.csv_data) + "-" + std::to_string(ref.csv_data->size());
    return TableIdentity{"csvData:" + hash, hash};
  }
  auto key = cache::key_of(*ref.path);
  if (!key) return Result<TableIdentity>::failure(key.error());
  return TableIdentity{"file:" + key->path, key->text()};
}

Result<std::unique_ptr<OpenTable>> OpenTable::open(const TableRef& ref, bool background) {
  using R = Result<std::unique_ptr<OpenTable>>;
  auto sandbox = analytics::SqlSandbox::open();
  if (!sandbox) return R::failure("SQL error: " + sandbox.error());
  std::optional<TempDir> scratch;
  // A chat table's rows are loaded into the table `data`; a file's loader says.
  std::string numbered = ref.csv_data ? "data" : "";
  if (ref.csv_data) {
    auto dir = TempDir::create();
    if (!dir) return R::failure("Failed to create a scratch folder: " + dir.error());
    if (auto ok = sandbox.value().load_csv_text(*ref.csv_data, dir->file("data.csv")); !ok) {
      if (io::is_record_bound_failure(ok.error())) return R::failure("CSV parsing failed: " + ok.error());
      return R::failure("CSV parsing failed: " + errors::describe_csv_text_error(engine_text(ok.error())));
    }
    scratch.emplace(std::move(dir).value());
  } else if (auto ok = load_file(sandbox.value(), *ref.path, numbered); !ok) {
    return R::failure(ok.error());
  }
  if (background)
    if (auto ok = sandbox.value().connection().exec("SET threads = 1"); !ok)
      return R::failure("SQL error: " + engine_text(ok.error()));
  if (auto ok = sandbox.value().lock_down(); !ok) return R::failure("SQL error: " + engine_text(ok.error()));
  std::unique_ptr<OpenTable> table(new OpenTable(std::move(sandbox).value(), std::move(scratch)));
  table->numbered_rows_ = std::move(numbered);
  auto described = table->connection().query("SELECT column_name, column_type FROM (DESCRIBE data)");
  if (!described) return R::failure(describe_view_failure(described.error()));
  for (std::uint64_t r = 0; r < described.value().row_count(); ++r)
    table->columns_.push_back({described.value().scalar_text(0, r), described.value().scalar_text(1, r)});
  return table;
}

std::string describe_view_failure(const std::string& raw) { return errors::describe_sql_error(engine_text(raw)); }

}  // namespace gw::table::views
