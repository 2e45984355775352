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

// A value of the column that counts as empty: missing, or the empty text.
std::string empty_condition(const Column& column, const std::string& id) {
  return column.type == "VARCHAR" ? id + " IS NULL OR " + id + " = ''" : id + " IS NULL";
}

// The column's mean as text (null for kinds without one): numbers, and dates and timestamps by epoch seconds.
std::string mean_expression(const Column& column, const std::string& id) {
  const std::string kind = io::column_kind(column.type);
  if (is_number(kind)) return "CAST(avg(" + id + ") AS VARCHAR)";
  if (!is_time_like(kind)) return "NULL";
  const std::string avg = "to_timestamp(avg(epoch(" + id + ")))";
  return kind == "date" ? "CAST(CAST(" + avg + " AS DATE) AS VARCHAR)" : "CAST(" + avg + " AS VARCHAR)";
}

std::string min_max(const Column& column, const std::string& id) {
  return io::column_kind(column.type) != "other" ? "CAST(min(" + id + ") AS VARCHAR), CAST(max(" + id + ") AS VARCHAR)"
                                                 : "NULL, NULL";
}

std::string distinct_count(const std::string& id, bool estimate) {
  return estimate ? "approx_count_distinct(" + id + ")" : "count(DISTINCT " + id + ")";
}

// The aggregates of one column over the rows: count, empty, distinct, min, max, mean (as text or null).
std::string column_aggregates(const Column& column, bool estimate_distinct) {
  const std::string id = engine::sql_identifier(column.name);
  return "count(*), count(*) FILTER (WHERE " + empty_condition(column, id) + "), " +
         distinct_count(id, estimate_distinct) + ", " + min_max(column, id) + ", " + mean_expression(column, id);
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

// The column (`id`) as a number the histogram bins: numbers as doubles,
// dates and timestamps as epoch seconds; empty for other kinds.
std::string binned_value(const Column& column, const std::string& id) {
  const std::string kind = io::column_kind(column.type);
  if (is_number(kind)) return "CAST(" + id + " AS DOUBLE)";
  if (is_time_like(kind)) return "CAST(epoch(" + id + ") AS DOUBLE)";
  return "";
}

std::string double_literal(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return "CAST(" + std::string(buf, ec == std::errc() ? end : buf) + " AS DOUBLE)";
}

// The view's values of the profiled column, each once with its number of
// rows (`v`, `n`), as a table of the profile's engine: the one pass over the
// rows the top ten needs anyway, after which every figure but the mean reads
// these (as many rows as the column has distinct values, usually far fewer).
constexpr const char* kValueCounts = "gw_profile_values";

// About 20 bins of equal width between the column's least and greatest value
// (`lo`, `hi`, found with the other figures), from the value counts.
Result<json> histogram(engine::Connection& con, const Column& column, double lo, double hi) {
  const std::string kind = io::column_kind(column.type);
  const std::string x = binned_value(column, "v");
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
                          " AS bin, CAST(sum(n) AS BIGINT) AS n FROM " + kValueCounts + " WHERE " + x +
                          " IS NOT NULL GROUP BY ALL) USING (bin) ORDER BY bin";
  auto answer = con.query(sql);
  if (!answer) return Result<json>::failure(answer.error());
  json out = json::array();
  auto& r = answer.value();
  for (std::uint64_t i = 0; i < r.row_count(); ++i)
    out.push_back({{"from", r.scalar_text(0, i)}, {"to", r.scalar_text(1, i)}, {"count", r.scalar_int(2, i)}});
  return out;
}

// The profile of one column of the view, from its value counts (made first)
// and, for the mean, from the rows.
Result<json> profile_of(engine::Connection& con, const Rows& rows, const Column& column) {
  using R = Result<json>;
  const std::string id = engine::sql_identifier(column.name);
  if (auto made =
          engine::query_with_params(con,
                                    std::string("CREATE OR REPLACE TEMP TABLE ") + kValueCounts + " AS SELECT " + id +
                                        " AS v, count(*) AS n FROM " + rows.from + " GROUP BY ALL",
                                    rows.params);
      !made)
    return R::failure(made.error());
  auto total = con.query(std::string("SELECT CAST(coalesce(sum(n), 0) AS BIGINT) FROM ") + kValueCounts);
  if (!total) return R::failure(total.error());
  const bool estimate = static_cast<std::uint64_t>(total.value().scalar_int()) > kExactDistinctRows;
  // Each value is there once: counting them is counting the distinct values,
  // and the estimate sees the same values as it would over the rows.
  const Column value{"v", column.type};
  const std::string mean = mean_expression(column, id);
  const std::string x = binned_value(column, "v");
  const std::string figures = "SELECT CAST(coalesce(sum(n), 0) AS BIGINT), CAST(coalesce(sum(n) FILTER (WHERE " +
                              empty_condition(value, "v") + "), 0) AS BIGINT), " +
                              (estimate ? "approx_count_distinct(v)" : "count(v)") + ", " + min_max(value, "v") +
                              (x.empty() ? "" : ", min(" + x + "), max(" + x + ")") + " FROM " + kValueCounts;
  // The mean is the one figure read from the rows: an average of the values weighted by their counts could round
  // differently.
  const std::string sql = "SELECT #1, #2, #3, #4, #5, " +
                          (mean == "NULL" ? mean : "(SELECT " + mean + " FROM " + rows.from + ")") +
                          (x.empty() ? "" : ", #6, #7") + " FROM (" + figures + ")";
  auto answer = engine::query_with_params(con, sql, mean == "NULL" ? std::vector<std::string>{} : rows.params);
  if (!answer) return R::failure(answer.error());
  json out = summary(answer.value(), 0, column, estimate);
  // Only the ten kept are written as text.
  auto top = con.query("SELECT CAST(v AS VARCHAR), n FROM (SELECT v, n FROM " + std::string(kValueCounts) +
                       " ORDER BY n DESC, v ASC NULLS LAST LIMIT " + std::to_string(kTopValues) +
                       ") ORDER BY n DESC, v ASC NULLS LAST");
  if (!top) return R::failure(top.error());
  json values = json::array();
  for (std::uint64_t i = 0; i < top.value().row_count(); ++i)
    values.push_back({{"value", text_or_null(top.value(), 0, i)}, {"count", top.value().scalar_int(1, i)}});
  out["top"] = std::move(values);
  out["histogram"] = nullptr;
  auto& a = answer.value();
  if (!x.empty() && !duckdb_value_is_null(a.get(), 6, 0)) {
    auto bins = histogram(con, column, duckdb_value_double(a.get(), 6, 0), duckdb_value_double(a.get(), 7, 0));
    if (!bins) return R::failure(bins.error());
    out["histogram"] = std::move(bins).value();
  }
  if (auto dropped = con.exec(std::string("DROP TABLE ") + kValueCounts); !dropped) return R::failure(dropped.error());
  return out;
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
  auto out = profile_of((*table)->connection(), *rows, *column);
  if (!out) return Outcome::failure(describe_view_failure(out.error()));
  table.value().keep();
  kLog.info("[profile_column] Completed in " + clock.text() + "ms - column " + column->name);
  return Outcome::success(std::move(out).value());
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
