// profile_column and profile_table: summaries of a view's columns.
#include "commands/table/common/timing.h"
#include "commands/table/engine/json_columns.h"
#include "commands/table/io/column_kinds.h"
#include "commands/table/views/condition_check.h"
#include "commands/table/views/open_tables.h"
#include "commands/table/views/table_tools.h"
#include "core/logger.h"

#include <charconv>

namespace gw::table::views {

namespace {

const log::Logger kLog("gridwren::commands::table::views");
constexpr int kHistogramBins = 20;
constexpr int kTopValues = 10;

// The view's rows (its filters; order does not matter here) as a FROM clause, with its parameters.
struct Rows {
  std::string from;
  std::vector<std::string> params;
};

Result<Rows> rows_of(OpenTable& table, const TableView& view) {
  if (!view.condition.empty())
    if (auto ok = check_condition(table.connection(), view.condition); !ok) return Result<Rows>::failure(ok.error());
  TableView unordered = view;
  unordered.sort.clear();
  auto sql = view_sql(unordered, table.columns());
  if (!sql) return Result<Rows>::failure(sql.error());
  return Rows{"(SELECT * FROM data" + sql->where + "\n) AS v", sql->params};
}

bool is_number(const std::string& kind) { return kind == "integer" || kind == "decimal"; }
bool is_time_like(const std::string& kind) { return kind == "date" || kind == "timestamp"; }

// The aggregates of one column: count, empty, distinct, min, max, mean (as text or null).
std::string column_aggregates(const Column& column, bool estimate_distinct) {
  const std::string id = engine::sql_identifier(column.name);
  const std::string kind = io::column_kind(column.type);
  const std::string empty = column.type == "VARCHAR" ? "count(*) FILTER (WHERE " + id + " IS NULL OR " + id + " = '')"
                                                     : "count(*) FILTER (WHERE " + id + " IS NULL)";
  std::string mean = "NULL";
  if (is_number(kind)) mean = "CAST(avg(" + id + ") AS VARCHAR)";
  if (is_time_like(kind)) {
    const std::string avg = "to_timestamp(avg(epoch(" + id + ")))";
    mean = kind == "date" ? "CAST(CAST(" + avg + " AS DATE) AS VARCHAR)" : "CAST(" + avg + " AS VARCHAR)";
  }
  const bool orderable = kind != "other";
  return "count(*), " + empty + ", " +
         (estimate_distinct ? "approx_count_distinct(" + id + ")" : "count(DISTINCT " + id + ")") + ", " +
         (orderable ? "CAST(min(" + id + ") AS VARCHAR), CAST(max(" + id + ") AS VARCHAR)" : "NULL, NULL") + ", " +
         mean;
}

json text_or_null(engine::QueryResult& r, std::size_t col, std::size_t row) {
  if (duckdb_value_is_null(r.get(), col, row)) return nullptr;
  return r.scalar_text(col, row);
}

json summary(engine::QueryResult& r, std::size_t at, const Column& column, bool estimate) {
  json out = json::object();
  out["column"] = column.name;
  out["type"] = io::column_kind(column.type);
  out["count"] = r.scalar_int(at);
  out["empty"] = r.scalar_int(at + 1);
  out["distinct"] = r.scalar_int(at + 2);
  out["distinct_is_estimate"] = estimate;
  out["min"] = text_or_null(r, at + 3, 0);
  out["max"] = text_or_null(r, at + 4, 0);
  out["mean"] = text_or_null(r, at + 5, 0);
  return out;
}

// The column as a number the histogram bins: numbers as doubles, dates and
// timestamps as epoch seconds; empty for other kinds.
std::string binned_value(const Column& column) {
  const std::string kind = io::column_kind(column.type);
  const std::string id = engine::sql_identifier(column.name);
  if (is_number(kind)) return "CAST(" + id + " AS DOUBLE)";
  if (is_time_like(kind)) return "CAST(epoch(" + id + ") AS DOUBLE)";
  return "";
}

std::string double_literal(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return "CAST(" + std::string(buf, ec == std::errc() ? end : buf) + " AS DOUBLE)";
}

// About 20 bins of equal width between the column's least and greatest value
// (`lo`, `hi`, found with the other aggregates), in one pass over the rows.
Result<json> histogram(engine::Connection& con, const Rows& rows, const Column& column, double lo, double hi) {
  const std::string kind = io::column_kind(column.type);
  const std::string x = binned_value(column);
  auto bound = [&](const std::string& v) {
    if (is_number(kind)) return "CAST(" + v + " AS VARCHAR)";
    return kind == "date" ? "CAST(CAST(to_timestamp(" + v + ") AS DATE) AS VARCHAR)"
                          : "CAST(to_timestamp(" + v + ") AS VARCHAR)";
  };
  const int bins = hi > lo ? kHistogramBins : 1;
  const double width = hi > lo ? (hi - lo) / kHistogramBins : 0;
  const std::string bin = hi > lo ? "least(CAST(floor((" + x + " - " + double_literal(lo) + ") / " +
                                        double_literal(width) + ") AS BIGINT), " + std::to_string(bins - 1) + ")"
                                  : "0";
  const std::string from = double_literal(lo) + " + " + double_literal(width) + " * bin";
  const std::string to = "CASE WHEN bin = " + std::to_string(bins - 1) + " THEN " + double_literal(hi) + " ELSE " +
                         double_literal(lo) + " + " + double_literal(width) + " * (bin + 1) END";
  // Every bin is listed, the empty ones with a count of 0.
  const std::string sql = "SELECT " + bound(from) + ", " + bound(to) + ", coalesce(n, 0) FROM range(" +
                          std::to_string(bins) + ") AS all_bins(bin) LEFT JOIN (SELECT " + bin +
                          " AS bin, count(*) AS n FROM " + rows.from + " WHERE " + x +
                          " IS NOT NULL GROUP BY ALL) USING (bin) ORDER BY bin";
  auto answer = engine::query_with_params(con, sql, rows.params);
  if (!answer) return Result<json>::failure(answer.error());
  json out = json::array();
  auto& r = answer.value();
  for (std::uint64_t i = 0; i < r.row_count(); ++i)
    out.push_back({{"from", r.scalar_text(0, i)}, {"to", r.scalar_text(1, i)}, {"count", r.scalar_int(2, i)}});
  return out;
}

Result<std::uint64_t> count_rows(engine::Connection& con, const Rows& rows) {
  auto answer = engine::query_with_params(con, "SELECT count(*) FROM " + rows.from, rows.params);
  if (!answer) return Result<std::uint64_t>::failure(answer.error());
  return static_cast<std::uint64_t>(answer.value().scalar_int());
}

}  // namespace

Outcome profile_column(const ProfileRequest& rq) {
  Stopwatch clock;
  if (!rq.table.path == !rq.table.csv_data) return Outcome::failure("Either filepath or csvData must be provided");
  auto table = BorrowedTable::take(rq.table);
  if (!table) return Outcome::failure(table.error());
  const Column* column = nullptr;
  for (const auto& c : (*table)->columns())
    if (c.name == rq.column) column = &c;
  if (column == nullptr) return Outcome::failure("the table has no column \"" + rq.column + "\"");
  auto rows = rows_of(**table, rq.view);
  if (!rows) return Outcome::failure(rows.error());
  auto& con = (*table)->connection();
  auto total = count_rows(con, *rows);
  if (!total) return Outcome::failure(describe_view_failure(total.error()));
  const bool estimate = *total > kExactDistinctRows;
  // The histogram's range comes with the other aggregates: one pass fewer.
  const std::string x = binned_value(*column);
  const std::string range = x.empty() ? "" : ", min(" + x + "), max(" + x + ")";
  auto answer = engine::query_with_params(
      con, "SELECT " + column_aggregates(*column, estimate) + range + " FROM " + rows->from, rows->params);
  if (!answer) return Outcome::failure(describe_view_failure(answer.error()));
  json out = summary(answer.value(), 0, *column, estimate);
  const std::string id = engine::sql_identifier(column->name);
  // Values are grouped as they are and only the ten kept are written as text.
  auto top =
      engine::query_with_params(con,
                                "SELECT CAST(v AS VARCHAR), n FROM (SELECT " + id + " AS v, count(*) AS n FROM " +
                                    rows->from + " GROUP BY ALL ORDER BY n DESC, v ASC NULLS LAST LIMIT " +
                                    std::to_string(kTopValues) + ") ORDER BY n DESC, v ASC NULLS LAST",
                                rows->params);
  if (!top) return Outcome::failure(describe_view_failure(top.error()));
  json values = json::array();
  for (std::uint64_t i = 0; i < top.value().row_count(); ++i)
    values.push_back({{"value", text_or_null(top.value(), 0, i)}, {"count", top.value().scalar_int(1, i)}});
  out["top"] = std::move(values);
  out["histogram"] = nullptr;
  auto& a = answer.value();
  if (!x.empty() && !duckdb_value_is_null(a.get(), 6, 0)) {
    auto bins = histogram(con, *rows, *column, duckdb_value_double(a.get(), 6, 0), duckdb_value_double(a.get(), 7, 0));
    if (!bins) return Outcome::failure(describe_view_failure(bins.error()));
    out["histogram"] = std::move(bins).value();
  }
  table.value().keep();
  kLog.info("[profile_column] Completed in " + clock.text() + "ms - column " + column->name);
  return Outcome::success(std::move(out));
}

Outcome profile_table(const TableRef& ref, const TableView& view) {
  Stopwatch clock;
  if (!ref.path == !ref.csv_data) return Outcome::failure("Either filepath or csvData must be provided");
  auto table = BorrowedTable::take(ref);
  if (!table) return Outcome::failure(table.error());
  auto rows = rows_of(**table, view);
  if (!rows) return Outcome::failure(rows.error());
  const auto& columns = (*table)->columns();
  json list = json::array();
  if (!columns.empty()) {
    // One pass over the rows for every column, as SUMMARIZE makes.
    std::string select;
    for (std::size_t i = 0; i < columns.size(); ++i) select += (i ? ", " : "") + column_aggregates(columns[i], true);
    auto answer =
        engine::query_with_params((*table)->connection(), "SELECT " + select + " FROM " + rows->from, rows->params);
    if (!answer) return Outcome::failure(describe_view_failure(answer.error()));
    for (std::size_t i = 0; i < columns.size(); ++i) list.push_back(summary(answer.value(), i * 6, columns[i], true));
  }
  table.value().keep();
  kLog.info("[profile_table] Completed in " + clock.text() + "ms - " + std::to_string(columns.size()) + " columns");
  return Outcome::success(json{{"columns", std::move(list)}});
}

}  // namespace gw::table::views
