// Bench helper on DuckDB's C API: generates the benchmark data, and times
// DuckDB itself on the same query the app runs (the baseline for execute_sql).
#include <duckdb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: bench_tool generate <dir> <rows> | bench_tool generate-parquet <file> <rows>\n"
                 "       bench_tool duckdb-query <csv> <sql> | bench_tool duckdb-parquet <parquet> <sql>\n"
                 "       bench_tool duckdb-sql <sql>\n");
    return 2;
  }
  const std::string mode = argv[1];
  const auto start = std::chrono::steady_clock::now();
  duckdb_config config;
  duckdb_create_config(&config);
  duckdb_set_config(config, "autoinstall_known_extensions", "false");
  duckdb_set_config(config, "autoload_known_extensions", "false");
  duckdb_database db;
  char* error = nullptr;
  if (duckdb_open_ext(nullptr, &db, config, &error) != DuckDBSuccess) return 1;
  duckdb_connection con;
  duckdb_connect(db, &con);
  if (mode == "generate" || mode == "generate-parquet") {
    const std::string dir = argv[2];
    const std::string rows = argc > 3 ? argv[3] : "10000000";
    // Mixed types: integers, decimals, booleans, date-like text, short and quoted text.
    const std::string table =
        "CREATE TABLE gen AS SELECT i AS id, "
        "['north','south','east','west','central'][1 + i % 5] || '-' || (i % 40) AS category, "
        "round(((i * 7919) % 100000) / 100.0, 2) AS amount, "
        "(i * 31) % 1000 AS qty, "
        "(i % 3 = 0) AS active, "
        "strftime(DATE '2020-01-01' + CAST(i % 1500 AS INTEGER), '%Y-%m-%d') AS day, "
        "CASE WHEN i % 10 = 0 THEN 'item, \"special\" #' || i ELSE 'item ' || i END AS label "
        "FROM range(" +
        rows + ") t(i)";
    if (!run(con, table)) return 1;
    // Only the one Parquet file, named by the caller.
    if (mode == "generate-parquet") return run(con, "COPY gen TO '" + dir + "' (FORMAT parquet)") ? 0 : 1;
    if (!run(con, "COPY gen TO '" + dir + "/data.csv' (FORMAT csv, HEADER true)")) return 1;
    if (!run(con, "COPY gen TO '" + dir + "/data.parquet' (FORMAT parquet)")) return 1;
    if (!run(con, "COPY gen TO '" + dir + "/data.jsonl' (FORMAT json)")) return 1;
    if (!run(con, "COPY gen TO '" + dir + "/data.json' (FORMAT json, ARRAY true)")) return 1;
  } else if (mode == "duckdb-query") {
    // The same reader the app uses for a file: header, ',' and '"', strict.
    std::string sql = argv[3];
    const std::string from =
        "read_csv('" + std::string(argv[2]) + "', header = true, delim = ',', quote = '\"', strict_mode = true)";
    for (auto pos = sql.find("FROM data"); pos != std::string::npos; pos = sql.find("FROM data", pos))
      sql.replace(pos, 9, "FROM " + from), pos += from.size();
    if (!run(con, sql)) return 1;
  } else if (mode == "duckdb-sql") {
    // A whole query as given (the caller names the reader and its settings).
    if (!run(con, argv[2])) return 1;
  } else if (mode == "duckdb-parquet") {
    // The file read in place, as execute_sql's view over a Parquet file does.
    std::string sql = argv[3];
    const std::string from = "read_parquet('" + std::string(argv[2]) + "')";
    for (auto pos = sql.find("FROM data"); pos != std::string::npos; pos = sql.find("FROM data", pos))
      sql.replace(pos, 9, "FROM " + from), pos += from.size();
    if (!run(con, sql)) return 1;
  }
  duckdb_disconnect(&con);
  duckdb_close(&db);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.2f\n", ms);
  return 0;
}
