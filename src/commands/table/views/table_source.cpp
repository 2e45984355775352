/*
 * Builds the engine that view commands query, with the file or chat rows loaded as `data`, and
 * works out a two-part identity for the contents. Opening runs in a fixed order: load `data`,
 * apply the background settings, lock the engine down, then read the column list. A failing step
 * returns an error text and no table. OpenTables compares identities to decide whether an engine
 * left open can serve the next request.
 */
#include "commands/table/views/table_source.h"

#include "commands/table/common/file_kind.h"
#include "commands/table/common/table_cache.h"
#include "commands/table/errors/humanize.h"
#include "commands/table/excel/table_access.h"
#include "commands/table/io/record_bounds.h"

namespace gw::table::views {

namespace {

std::string engine_text(const std::string& raw) { return errors::strip_engine_diagnostics(raw); }

}  // namespace

Result<TableIdentity> identify(const TableRef& ref) {
  if (ref.csv_data) {
    // The hash stands in both parts, so edited chat rows count as another table, not as a new
    // version of the same one. The length is added so that texts must agree in size as well as in
    // hash.
    const std::string hash = cache::name_hash(*ref.csv_data) + "-" + std::to_string(ref.csv_data->size());
    return TableIdentity{"csvData:" + hash, hash};
  }
  auto key = cache::key_of(*ref.path);
  if (!key) return Result<TableIdentity>::failure(key.error());
  // Each sheet of a workbook is a table of its own.
  const std::string sheet = ref.sheet ? "#sheet:" + *ref.sheet : "";
  // `table` stays the same when the file changes and `version` does not, which is how
  // OpenTables::take finds and drops an outdated copy.
  return TableIdentity{"file:" + key->path + sheet, key->text() + sheet};
}

Result<std::unique_ptr<OpenTable>> OpenTable::open(const TableRef& ref, bool background) {
  using R = Result<std::unique_ptr<OpenTable>>;
  auto sandbox = analytics::SqlSandbox::open();
  if (!sandbox) return R::failure("SQL error: " + sandbox.error());
  // The folder of the chat table's text and of the engine's spill files.
  auto scratch = TempDir::create();
  if (!scratch) return R::failure("Failed to create a scratch folder: " + scratch.error());
  // Which table numbers the rows in their order by its rowid (see numbered_rows).
  std::string numbered;
  // Without `csv_data`, `path` is dereferenced unchecked, so callers must make sure that one of
  // them is set.
  if (ref.csv_data) {
    if (auto ok = sandbox.value().load_csv_text(*ref.csv_data, scratch->file("data.csv")); !ok) {
      if (io::is_record_bound_failure(ok.error())) return R::failure("CSV parsing failed: " + ok.error());
      return R::failure("CSV parsing failed: " + errors::describe_csv_text_error(engine_text(ok.error())));
    }
    numbered = "gw_text_rows";
  } else if (const auto ext = extension_of(*ref.path); ext && ext->kind == FileKind::Excel) {
    // A sheet of a workbook (the first when none is named), through its own columnar copy, as execute_sql reads it.
    if (auto ok = excel::sheet_as(sandbox.value().connection(), *ref.path, ref.sheet, "data"); !ok)
      return R::failure("[" + file_name_or_path(*ref.path) + "] " + excel::kReadFailure + engine_text(ok.error()));
  } else {
    auto read = sandbox.value().read_file(*ref.path);
    if (!read) return R::failure(read.error());
    // Left empty for a file read in place, and for a workbook above; OpenTables::give_back then
    // lets the table go.
    if (read->from_copy) numbered = "gw_copy.data";
  }
  if (background)
    if (auto ok = sandbox.value().connection().exec("SET threads = 1; SET allocator_background_threads = true"); !ok)
      return R::failure("SQL error: " + engine_text(ok.error()));
  if (auto ok = sandbox.value().lock_down(scratch->file("spill")); !ok)
    return R::failure("SQL error: " + engine_text(ok.error()));
  // The table takes over the scratch folder because the engine's spill path points into it.
  std::unique_ptr<OpenTable> table(new OpenTable(std::move(sandbox).value(), std::move(scratch).value()));
  table->numbered_rows_ = std::move(numbered);
  // Types are kept as the engine spells them; profiling compares them with names such as VARCHAR.
  auto described = table->connection().query("SELECT column_name, column_type FROM (DESCRIBE data)");
  if (!described) return R::failure(describe_view_failure(described.error()));
  for (std::uint64_t r = 0; r < described.value().row_count(); ++r)
    table->columns_.push_back({described.value().scalar_text(0, r), described.value().scalar_text(1, r)});
  return table;
}

std::string describe_view_failure(const std::string& raw) { return errors::describe_sql_error(engine_text(raw)); }

}  // namespace gw::table::views
