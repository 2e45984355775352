/*
 * Answers one page of a sorted or filtered table as JSON columns with row counts. get_view_page
 * first asks the view store for rows already laid out in the view's order and reads the page from
 * them by position. Failing that, it queries the table directly and, once that page has succeeded,
 * asks the store to build the kept form in the background. Both paths fill the same Page, and
 * view_query supplies the SQL for the direct page and the kept table alike.
 */
#include "commands/table/views/view_page.h"

#include "commands/table/common/timing.h"
#include "commands/table/engine/json_columns.h"
#include "commands/table/views/condition_check.h"
#include "commands/table/views/open_tables.h"
#include "commands/table/views/view_store.h"
#include "core/logger.h"

#include <algorithm>

namespace gw::table::views {

namespace {

const log::Logger kLog("gridwren::commands::table::views");
const std::string kTag = "[get_table_data] ";

// An empty list becomes *, which is how build_kept_view gets every column: it calls view_query
// without any.
std::string projection(const std::vector<std::string>& names) {
  if (names.empty()) return "*";
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + engine::sql_identifier(names[i]);
  return list;
}

Result<std::uint64_t> count_of(engine::Connection& con, const std::string& sql,
                               const std::vector<std::string>& params) {
  auto answer = engine::query_with_params(con, sql, params);
  if (!answer) return Result<std::uint64_t>::failure(answer.error());
  return static_cast<std::uint64_t>(answer.value().scalar_int());
}

struct Page {
  engine::JsonColumns columns;
  std::uint64_t total = 0;
  std::uint64_t unfiltered = 0;
};

// Keeps the request's column order, or the table's when no list was given. Names must match
// exactly, and one unknown name fails the whole page before its rows are read.
Result<std::vector<std::string>> requested_columns(const ViewPageRequest& rq, const std::vector<Column>& columns) {
  std::vector<std::string> names;
  if (!rq.column_names) {
    for (const auto& c : columns) names.push_back(c.name);
    return names;
  }
  for (const auto& name : *rq.column_names) {
    bool found = false;
    for (const auto& c : columns) found = found || c.name == name;
    if (!found) return Result<std::vector<std::string>>::failure("the table has no column \"" + name + "\"");
    names.push_back(name);
  }
  return names;
}

// The page's first row, counted from 0: page 3 of size 50 starts at 150. A product too large for
// 64 bits becomes UINT64_MAX instead of wrapping round to a small offset that would show the wrong
// rows.
std::uint64_t offset_of(const ViewPageRequest& rq) {
  if (rq.page_size != 0 && rq.page > UINT64_MAX / rq.page_size) return UINT64_MAX;
  return rq.page * rq.page_size;
}

// A page of a view already kept, found by the rows' places in the view: the
// engine reads the one or two row groups holding them, however deep the page.
Result<Page> kept_page(KeptView& kept, const ViewPageRequest& rq) {
  using R = Result<Page>;
  std::lock_guard lock(kept.mutex);
  auto names = requested_columns(rq, kept.table->columns());
  if (!names) return R::failure(names.error());
  const std::uint64_t begin = offset_of(rq);
  // The end is exclusive and capped so that the sum cannot wrap: page 2 of size 100 reads
  // positions 200 to 299. A page past the last row finds nothing and still succeeds, with the
  // totals filled in.
  const std::uint64_t end = begin + std::min<std::uint64_t>(rq.page_size, UINT64_MAX - begin);
  Page p;
  const std::string position = engine::sql_identifier(kept.position);
  auto rows = engine::select_as_json_columns(
      kept.table->connection(), "SELECT " + projection(*names) + " FROM " + kViewRows + " WHERE " + position +
                                    " >= " + std::to_string(begin) + " AND " + position + " < " + std::to_string(end) +
                                    " ORDER BY " + position);
  if (!rows) return R::failure(describe_view_failure(rows.error()));
  p.columns = std::move(rows).value();
  // For an empty request list the projection is *, which brings the position column along;
  // resetting the names keeps it out of the answer.
  p.columns.names = *names;
  p.total = kept.rows;
  p.unfiltered = kept.unfiltered_rows;
  return p;
}

Result<Page> direct_page(const ViewPageRequest& rq) {
  using R = Result<Page>;
  Stopwatch step;
  auto table = BorrowedTable::take(rq.table);
  kLog.info(kTag + "Table opened in " + step.text() + "ms");
  step.restart();
  if (!table) return R::failure(table.error());
  auto names = requested_columns(rq, (*table)->columns());
  if (!names) return R::failure(names.error());
  auto query = view_query(**table, rq.view, *names);
  if (!query) return R::failure(query.error());
  Page p;
  auto& con = (*table)->connection();
  auto unfiltered = count_of(con, "SELECT count(*) FROM data", {});
  if (!unfiltered) return R::failure(describe_view_failure(unfiltered.error()));
  p.unfiltered = *unfiltered;
  // A sort alone changes no count, so the second count runs only when rows are filtered.
  if (rq.view.filters_rows()) {
    auto total = count_of(con, query->count, query->params);
    if (!total) return R::failure(describe_view_failure(total.error()));
    p.total = *total;
  } else {
    p.total = p.unfiltered;
  }
  kLog.info(kTag + "Counted in " + step.text() + "ms");
  const std::uint64_t offset = offset_of(rq);
  // Cuts the page to the rows that exist: of 230 rows, page 2 of size 100 has offset 200 and asks
  // for 30. Testing the offset first keeps the subtraction from going below zero. Past the end the
  // query becomes LIMIT 0 OFFSET 0, so a saturated offset never reaches the SQL.
  const std::uint64_t rows = offset >= p.total ? 0 : std::min(rq.page_size, p.total - offset);
  auto page = engine::select_as_json_columns(
      con, query->select + "\nLIMIT " + std::to_string(rows) + " OFFSET " + std::to_string(rows == 0 ? 0 : offset),
      query->params);
  if (!page) return R::failure(describe_view_failure(page.error()));
  p.columns = std::move(page).value();
  p.columns.names = *names;
  table.value().keep();
  return p;
}

}  // namespace

// The condition is checked before view_sql runs because that function puts its text into the SQL
// unchanged. Select and count share one WHERE clause and one parameter list, so the count matches
// what the select returns without a limit.
Result<ViewQuery> view_query(OpenTable& table, const TableView& view, const std::vector<std::string>& columns) {
  using R = Result<ViewQuery>;
  if (!view.condition.empty())
    if (auto ok = check_condition(table.connection(), view.condition); !ok) return R::failure(ok.error());
  auto sql = view_sql(view, table.columns());
  if (!sql) return R::failure(sql.error());
  ViewQuery q;
  q.select = "SELECT " + projection(columns) + " FROM data" + sql->where + sql->order;
  q.count = "SELECT count(*) FROM data" + sql->where;
  q.params = sql->params;
  return q;
}

// A name for the position column that no column of the table has.
std::string position_column(const std::vector<Column>& columns) {
  const auto taken = [&](const std::string& name) {
    return std::any_of(columns.begin(), columns.end(), [&](const Column& c) { return c.name == name; });
  };
  // A table that already has gw_pos and gw_pos_1 gets gw_pos_2.
  std::string name = "gw_pos";
  for (int k = 1; taken(name); ++k) name = "gw_pos_" + std::to_string(k);
  return name;
}

Result<std::unique_ptr<KeptView>> build_kept_view(const TableRef& ref, const TableView& view) {
  using R = Result<std::unique_ptr<KeptView>>;
  Stopwatch clock;
  // Opened for this view rather than borrowed, since the kept view owns the table, and the engine
  // holding its rows, for as long as it lives.
  auto table = OpenTable::open(ref, true);
  if (!table) return R::failure(table.error());
  auto query = view_query(**table, view);
  if (!query) return R::failure(query.error());
  auto& con = (*table)->connection();
  auto kept = std::make_unique<KeptView>();
  kept->position = position_column((*table)->columns());
  // The engine (one thread) numbers the sorted rows as they stream out of the
  // sort and keeps the order of the rows it inserts, so a row's number is also its rowid.
  auto made =
      engine::query_with_params(con,
                                std::string("CREATE TABLE ") + kViewRows + " AS SELECT row_number() OVER () - 1 AS " +
                                    engine::sql_identifier(kept->position) + ", * FROM (" + query->select + "\n)",
                                query->params);
  if (!made) return R::failure(describe_view_failure(made.error()));
  // The engine's first read of a new table costs tens of milliseconds more
  // than any read after it (30 ms at 10 million rows, 180 ms under load): it
  // is paid here, before the view is kept, not by the first page the user turns to.
  const std::string position = engine::sql_identifier(kept->position);
  if (auto read = con.query("SELECT * FROM " + std::string(kViewRows) + " WHERE " + position + " >= 0 AND " + position +
                            " < 1 ORDER BY " + position);
      !read)
    return R::failure(describe_view_failure(read.error()));
  auto rows = count_of(con, std::string("SELECT count(*) FROM ") + kViewRows, {});
  auto unfiltered = count_of(con, "SELECT count(*) FROM data", {});
  if (!rows || !unfiltered) return R::failure(describe_view_failure(rows ? unfiltered.error() : rows.error()));
  kept->rows = *rows;
  kept->unfiltered_rows = *unfiltered;
  // Handed over last: until here a failure return drops the table together with the unfinished
  // view.
  kept->table = std::move(table).value();
  kLog.info("[views] View kept in " + clock.text() + "ms - " + std::to_string(kept->rows) + " rows");
  return kept;
}

Outcome get_view_page(const ViewPageRequest& rq) {
  Stopwatch clock;
  if (!rq.table.path == !rq.table.csv_data) return Outcome::failure("Either filepath or csvData must be provided");
  auto id = identify(rq.table);
  std::shared_ptr<KeptView> kept;
  const std::string view_key = rq.view.canonical();
  // Without a key (a missing file) the direct query words the problem.
  if (id && !rq.view.empty()) kept = ViewStore::shared().find(*id, view_key);
  // A view still being built comes back as null and takes the direct path too. The shared pointer
  // keeps a found view alive while it is read, even if the store drops it meanwhile.
  Result<Page> page = kept ? kept_page(*kept, rq) : direct_page(rq);
  if (!page) return Outcome::failure(page.error());
  // Only a view whose direct page succeeded gets built, so an unknown column or a refused
  // condition never starts a build. The builder holds copies of the table reference and the view
  // because it may run after this request has ended.
  if (!kept && id && !rq.view.empty()) {
    ViewStore::shared().build(*id, view_key,
                              [table = rq.table, view = rq.view] { return build_kept_view(table, view); });
  }
  Page& p = page.value();
  json data = json::object();
  for (const auto& name : p.columns.names) {
    auto it = p.columns.data.find(name);
    data[name] = it != p.columns.data.end() ? std::move(*it) : json::array();
  }
  json out = json::object();
  out["columns"] = p.columns.names;
  out["data"] = std::move(data);
  out["total_rows"] = p.total;
  out["page"] = rq.page;
  out["page_size"] = rq.page_size;
  if (rq.view.filters_rows()) out["unfiltered_rows"] = p.unfiltered;
  kLog.info(kTag + "View page " + std::to_string(rq.page) + " in " + clock.text() + "ms (" +
            (kept ? "kept view" : "direct query") + ") - " + std::to_string(p.columns.rows) + " of " +
            std::to_string(p.total) + " rows");
  return Outcome::success(std::move(out));
}

}  // namespace gw::table::views
