/*
 * Answers table commands over a sheet by querying its converted table. Metadata and pages each
 * open a session of their own, attach the sheet there and run plain SQL on the table that
 * attach_sheet names, while sheet_as works in the caller's connection and leaves a named view
 * behind. An empty sheet has no table, so each entry point handles it before any query. Engine
 * messages are stripped of their diagnostics and prefixed for metadata and pages; sheet_as passes
 * them on unchanged.
 */
#include "commands/table/excel/table_access.h"

#include "commands/table/errors/humanize.h"
#include "commands/table/excel/sheet_copy.h"
#include "commands/table/io/column_kinds.h"

namespace gw::table::excel {

namespace {

std::string engine_text(const std::string& raw) { return errors::strip_engine_diagnostics(raw); }

// The names id and total give two quoted identifiers with a comma between. An empty list gives
// "*", as a SELECT needs at least one column.
std::string projection(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + engine::sql_identifier(n);
  return list.empty() ? "*" : list;
}

Result<std::vector<std::string>> column_names(engine::Connection& con, const std::string& table) {
  // LIMIT 0 fetches no rows; only the result's column names are wanted.
  auto schema = con.query("SELECT * FROM " + table + " LIMIT 0");
  if (!schema) return Result<std::vector<std::string>>::failure(schema.error());
  return schema.value().column_names();
}

Result<std::uint64_t> row_count(engine::Connection& con, const std::string& table) {
  auto count = con.query("SELECT count(*) FROM " + table);
  if (!count) return Result<std::uint64_t>::failure(count.error());
  return static_cast<std::uint64_t>(count.value().scalar_int());
}

}  // namespace

Outcome sheet_metadata(const std::string& path, const std::optional<std::string>& sheet, std::uint64_t filesize,
                       std::int64_t modified_at) {
  // The session has to live until the last query, because the sheet is attached to it or held in
  // its own database.
  auto session = engine::open_session();
  if (!session) return Outcome::failure(kReadFailure + session.error());
  auto info = attach_sheet(**session, path, sheet);
  if (!info) return Outcome::failure(kReadFailure + engine_text(info.error()));
  // The kinds are the columns' types in the sheet's converted copy, which SQL and the filters see.
  io::DescribedColumns columns;
  std::uint64_t rows = 0;
  // With an empty sheet the names and kinds stay empty and the row count 0, but the list of sheets
  // is still reported.
  if (!info->empty) {
    auto described = io::describe_columns(**session, info->table);
    if (!described) return Outcome::failure(kReadFailure + engine_text(described.error()));
    auto r = row_count(**session, info->table);
    if (!r) return Outcome::failure(kReadFailure + engine_text(r.error()));
    columns = std::move(described).value();
    rows = *r;
  }
  json out = json::object();
  out["filesize"] = filesize;
  out["column_names"] = columns.names;
  out["column_types"] = columns.kinds;
  out["num_rows"] = rows;
  out["modified_at"] = modified_at;
  out["sheets"] = info->sheets;
  out["sheet"] = info->sheet;
  return Outcome::success(std::move(out));
}

Result<SheetPage> sheet_page(const std::string& path, const std::optional<std::string>& sheet, std::uint64_t offset,
                             std::uint64_t rows, const std::optional<std::vector<std::string>>& names) {
  using R = Result<SheetPage>;
  auto session = engine::open_session();
  if (!session) return R::failure(kReadFailure + session.error());
  auto info = attach_sheet(**session, path, sheet);
  if (!info) return R::failure(kReadFailure + engine_text(info.error()));
  SheetPage page;
  if (info->empty) {
    // The requested names are echoed back, so the caller sees the columns it asked for even though
    // there is no data.
    page.names = names.value_or(std::vector<std::string>{});
    return page;
  }
  auto total = row_count(**session, info->table);
  if (!total) return R::failure(kReadFailure + engine_text(total.error()));
  page.total = *total;
  if (names) {
    // Requested names are not checked here; one the table lacks fails in the query below, with the
    // engine's message.
    page.names = *names;
  } else {
    auto n = column_names(**session, info->table);
    if (!n) return R::failure(kReadFailure + engine_text(n.error()));
    page.names = std::move(n).value();
  }
  // Testing the offset first keeps the unsigned subtraction from wrapping. With 10 rows, offset 8
  // and 5 rows asked for, the count is min(5, 2) = 2; at offset 10 or more it is 0.
  const std::uint64_t count = offset >= page.total ? 0 : std::min(rows, page.total - offset);
  // The copy is a table written in the sheet's order, so rowid is the row's position.
  auto columns =
      engine::select_as_json_columns(**session, "SELECT " + projection(page.names) + " FROM " + info->table +
                                                    " WHERE rowid >= " + std::to_string(count == 0 ? 0 : offset) +
                                                    " ORDER BY rowid LIMIT " + std::to_string(count));
  if (!columns) return R::failure(kReadFailure + engine_text(columns.error()));
  page.columns = std::move(columns).value();
  return page;
}

Result<bool> sheet_as(engine::Connection& con, const std::string& path, const std::optional<std::string>& sheet,
                      const std::string& name) {
  auto info = attach_sheet(con, path, sheet);
  if (!info) return Result<bool>::failure(info.error());
  // There would be no table for the view to select from.
  if (info->empty) return Result<bool>::failure("the sheet \"" + info->sheet + "\" holds no cells");
  // Without a cache folder the table is itself called data, and a view of that name would clash
  // with it.
  if (info->table == name) return true;
  // The view reads through to the attached copy or local table, so it works only on this
  // connection and while that stays attached.
  return con.exec("CREATE VIEW " + engine::sql_identifier(name) + " AS SELECT * FROM " + info->table);
}

}  // namespace gw::table::excel
