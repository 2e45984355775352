// DuckDB alone, the comparator of bench/table/views.sh: generates the bench
// table as CSV, keeps it as a DuckDB database file (as the app's columnar copy
// does), and times one query over that file: opening it and running the query
// to its last row, in milliseconds on standard output.
//   views_duckdb generate <csv> <rows>
//   views_duckdb load <csv> <database>
//   views_duckdb time <database> <sql>
#include <duckdb.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

bool run(duckdb_connection con, const std::string& sql) {
  duckdb_result r;
  const bool ok = duckdb_query(con, sql.c_str(), &r) == DuckDBSuccess;
  if (!ok) std::fprintf(stderr, "%s\n", duckdb_result_error(&r));
  duckdb_destroy_result(&r);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: views_duckdb generate <csv> <rows> | load <csv> <db> | time <db> <sql>\n");
    return 2;
  }
  const std::string mode = argv[1];
  const auto start = std::chrono::steady_clock::now();
  duckdb_database db;
  duckdb_connection con;
  if (duckdb_open(mode == "time" || mode == "load" ? (mode == "time" ? argv[2] : argv[3]) : nullptr, &db) !=
      DuckDBSuccess)
    return 1;
  duckdb_connect(db, &con);
  bool ok = true;
  if (mode == "generate") {
    // The table of bench/table/run.sh.
    ok = run(con,
             "COPY (SELECT i AS id, ['north','south','east','west','central'][1 + i % 5] || '-' || (i % 40) AS "
             "category, round(((i * 7919) % 100000) / 100.0, 2) AS amount, (i * 31) % 1000 AS qty, (i % 3 = 0) AS "
             "active, strftime(DATE '2020-01-01' + CAST(i % 1500 AS INTEGER), '%Y-%m-%d') AS day, CASE WHEN i % 10 = "
             "0 THEN 'item, \"special\" #' || i ELSE 'item ' || i END AS label FROM range(" +
                 std::string(argv[3]) + ") t(i)) TO '" + argv[2] + "' (FORMAT csv, HEADER true)");
  } else if (mode == "load") {
    ok = run(con, std::string("CREATE TABLE data AS SELECT * FROM read_csv('") + argv[2] + "')");
  } else {
    duckdb_result r;
    ok = duckdb_query(con, argv[3], &r) == DuckDBSuccess;
    if (!ok) std::fprintf(stderr, "%s\n", duckdb_result_error(&r));
    duckdb_destroy_result(&r);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", took.count());
  }
  duckdb_disconnect(&con);
  duckdb_close(&db);
  return ok ? 0 : 1;
}
