#!/usr/bin/env bash
# Remote tables against a private PostgreSQL 15 server on 127.0.0.1 with the
# generated table of a million rows: any page, a GROUP BY beside psql running
# the same query, and exports (CSV, Parquet) beside psql's \copy. Writes bench/results/remote.md.
#
#   bash bench/remote/run.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
cmake --build "$BUILD" --target gw_remote_bench >/dev/null
work=$(mktemp -d /tmp/gw-remote-bench-XXXXXX)
chmod 755 "$work"
trap 'bash tests/remote/pg_server.sh stop "$work/pg"; rm -rf "$work"' EXIT
bash tests/remote/pg_server.sh start "$work/pg" 1000000
port=$(cat "$work/pg/port")
export GW_BENCH_PG_PASSWORD=reader-secret-7Qx PGPASSWORD=reader-secret-7Qx
psql_reader() { psql -X -q -h 127.0.0.1 -p "$port" -U gw_reader -d postgres "$@"; }
now_ms() { date +%s%3N; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

pages=$("$BUILD/gw_remote_bench" pages "$port" 200)
first=$(awk '$1=="first_page"{print $2}' <<<"$pages")
marks=$(awk '$1=="first_far_page_reading_marks"{print $2}' <<<"$pages")
page_median=$(awk '$1=="page"{print $2}' <<<"$pages" | median)
page_max=$(awk '$1=="page"{print $2}' <<<"$pages" | sort -n | tail -1)
page_p95=$(awk '$1=="page"{print $2}' <<<"$pages" | sort -n | awk '{a[NR]=$1} END {print a[int(NR*0.95)]}')

query="SELECT grp, count(*) AS n, avg(amount) AS mean, max(day) AS last_day FROM data GROUP BY grp ORDER BY grp"
app_sql=$("$BUILD/gw_remote_bench" sql "$port" 5 "$query" | awk '{print $2}' | median)
psql_sql=$(for i in 1 2 3 4 5; do
  s=$(now_ms); psql_reader -c "WITH data AS (SELECT * FROM public.big) $query" >/dev/null; echo $(( $(now_ms) - s ))
done | median)

app_export=$("$BUILD/gw_remote_bench" export "$port" "$work/app.csv" | awk '$1=="export"{print $2}')
s=$(now_ms); psql_reader -c "\\copy (SELECT * FROM public.big) TO '$work/psql.csv' WITH (FORMAT csv, HEADER true)"
psql_export=$(( $(now_ms) - s ))
cmp -s "$work/app.csv" "$work/psql.csv" && same="identical" || same="DIFFERENT"
bytes=$(stat -c %s "$work/app.csv")
parquet=$("$BUILD/gw_remote_bench" export "$port" "$work/app.parquet" parquet)
app_parquet=$(awk '$1=="export"{print $2}' <<<"$parquet")
parquet_rows=$(awk '$1=="export_rows"{print $2}' <<<"$parquet")
parquet_bytes=$(stat -c %s "$work/app.parquet")

cat >bench/results/remote.md <<MD
# Remote tables (PostgreSQL 15 on 127.0.0.1)

\`bash bench/remote/run.sh\`, $(date -u +%Y-%m-%d), $(nproc) cores shared with other builds; the table \`public.big\`
has 1,000,000 rows (id bigint primary key, name, amount, grp, day). Figures are wall times of the command as the app
calls it (dispatcher, pooled session), in milliseconds.

| measurement | result | goal |
|---|---|---|
| first page (session opened) | $first ms | |
| first page far from the start (reads the table's marks once) | $marks ms | |
| any page afterwards, 200 pages at random and the last: median / 95th percentile / max | $page_median / $page_p95 / $page_max ms | under 30 ms |
| GROUP BY over the table, app / psql, median of 5 | $app_sql / $psql_sql ms | app no slower than psql |
| export to CSV, app / psql \\copy ($bytes bytes, files $same) | $app_export / $psql_export ms | app at least 80 % of psql's speed |
| export to Parquet with the server's column types, app / psql \\copy to CSV as the reference ($parquet_rows rows, $parquet_bytes bytes) | $app_parquet / $psql_export ms | |
MD
cat bench/results/remote.md
