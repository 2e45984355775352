// find_in_table: the next (or previous) row of a view holding a text.
#include "commands/table/common/timing.h"
#include "commands/table/engine/json_columns.h"
#include "commands/table/io/column_kinds.h"
#include "commands/table/views/condition_check.h"
#include "commands/table/views/open_tables.h"
#include "commands/table/views/table_tools.h"
#include "commands/table/views/view_page.h"
#include "commands/table/views/view_store.h"
#include "core/logger.h"

namespace gw::table::views {

namespace {

const log::Logger kLog("gridwren::commands::table::views");

// Whether a value of this kind, written as text, can hold `text` at all:
// numbers, dates and times are written with digits and a few signs only, so
// a search for a word skips them instead of writing every one of them as text.
bool can_hold(const std::string& kind, const std::string& lowered) {
  const char* alphabet = nullptr;
  if (kind == "integer") alphabet = "0123456789-";
  if (kind == "decimal") alphabet = "0123456789-+.einfa";
  if (kind == "date") alphabet = "0123456789-() bcinfty";
  if (kind == "time" || kind == "timestamp") alphabet = "0123456789-:.+ () bcinfty";
  if (kind == "boolean") alphabet = "truefals";
  return alphabet == nullptr || lowered.find_first_not_of(alphabet) == std::string::npos;
}

// Any column's text holding the (lower-cased) parameter `param`.
std::string match_any(const std::vector<Column>& columns, const std::string& text, const std::string& param) {
  std::string lowered;
  for (char c : text) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string out;
  for (const auto& column : columns) {
    if (!can_hold(io::column_kind(column.type), lowered)) continue;
    // Text that is already text is only lower-cased; anything else is written as text first.
    const std::string id = engine::sql_identifier(column.name);
    const std::string as_text = column.type == "VARCHAR" ? id : "CAST(" + id + " AS VARCHAR)";
    out += (out.empty() ? "" : " OR ") + std::string("contains(lower(") + as_text + "), " + param + ")";
  }
  return out.empty() ? "false" : "(" + out + ")";
}

// count, first after, first overall, last before, last overall — of the positions in `positioned`.
std::string summary_of(const std::string& positioned, const std::string& from) {
  return "SELECT count(*), min(gw_pos) FILTER (WHERE gw_pos > " + from +
         "), min(gw_pos), max(gw_pos) FILTER (WHERE gw_pos < " + from + "), max(gw_pos) FROM (" + positioned + ")";
}

}  // namespace

Outcome find_in_table(const FindRequest& rq) {
  Stopwatch clock;
  if (!rq.table.path == !rq.table.csv_data) return Outcome::failure("Either filepath or csvData must be provided");
  const std::string from = std::to_string(rq.from_row < 0 && rq.previous ? INT64_MAX : rq.from_row);
  engine::QueryOutcome answer = engine::QueryOutcome::failure("");
  auto id = identify(rq.table);
  std::shared_ptr<KeptView> kept;
  if (id && !rq.view.empty()) kept = ViewStore::shared().find(*id, rq.view.canonical());
  if (kept) {
    // A kept view's rowids are the rows' places in it.
    std::lock_guard lock(kept->mutex);
    const std::string positioned = std::string("SELECT rowid AS gw_pos FROM ") + kViewRows + " WHERE " +
                                   match_any(kept->table->columns(), rq.text, "lower($1)");
    answer = engine::query_with_params(kept->table->connection(), summary_of(positioned, from), {rq.text});
  } else {
    auto table = BorrowedTable::take(rq.table);
    if (!table) return Outcome::failure(table.error());
    if (!rq.view.condition.empty())
      if (auto ok = check_condition((*table)->connection(), rq.view.condition); !ok)
        return Outcome::failure(ok.error());
    auto sql = view_sql(rq.view, (*table)->columns());
    if (!sql) return Outcome::failure(sql.error());
    const std::string text_param = "lower($" + std::to_string(sql->params.size() + 1) + ")";
    auto params = sql->params;
    params.push_back(rq.text);
    // The whole table in its own order: the rows' places are the rowids of
    // the table `data` was loaded into, and no row needs numbering.
    if (rq.view.empty() && !(*table)->numbered_rows().empty()) {
      const std::string positioned = "SELECT rowid AS gw_pos FROM " + (*table)->numbered_rows() + " WHERE " +
                                     match_any((*table)->columns(), rq.text, "lower($1)");
      answer = engine::query_with_params((*table)->connection(), summary_of(positioned, from), {rq.text});
    } else {
      // Without an order the view's order is the table's; the engine numbers
      // rows in the order it reads them.
      const std::string number =
          sql->order.empty() ? "row_number() OVER ()" : "row_number() OVER (" + sql->order.substr(1) + ")";
      const std::string positioned = "SELECT gw_pos FROM (SELECT " + number + " - 1 AS gw_pos, * FROM data" +
                                     sql->where + ") WHERE " + match_any((*table)->columns(), rq.text, text_param);
      answer = engine::query_with_params((*table)->connection(), summary_of(positioned, from), params);
    }
    if (answer) table.value().keep();
  }
  if (!answer) return Outcome::failure(describe_view_failure(answer.error()));
  auto& r = answer.value();
  auto cell = [&](std::size_t col) -> json {
    if (duckdb_value_is_null(r.get(), col, 0)) return nullptr;
    return r.scalar_int(col);
  };
  const json after = cell(1), first = cell(2), before = cell(3), last = cell(4);
  json row = rq.previous ? (before.is_null() ? last : before) : (after.is_null() ? first : after);
  json out = json::object();
  out["row"] = row;
  out["total_matches"] = r.scalar_int(0);
  kLog.info("[find_in_table] Completed in " + clock.text() + "ms - " + std::to_string(r.scalar_int(0)) + " matches");
  return Outcome::success(std::move(out));
}

}  // namespace gw::table::views
