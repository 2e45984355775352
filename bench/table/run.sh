#!/usr/bin/env bash
# Table engine benchmarks: generates a mixed-type table (CSV, Parquet, JSON,
# JSON Lines) into bench/data/table and times the table commands against the
# physical limit (wc -l, cat) and against DuckDB itself, sqlite3 and pandas on
# the same files in the same run. Writes bench/results/table.md.
#
#   bench/table/run.sh            # 10 million rows into /tmp/gw-bench/table
#   ROWS=1000000 DATA=/tmp/small bench/table/run.sh
#
# The engine's side files (row index, columnar copies) go to $DATA/cache; "cold"
# rows remove them first. "warm" rows repeat a command in one driver process
# (one engine, already started) and take the median of every call but the first.
#
# Needs: cmake, ninja, sqlite3, python3-pandas (Debian), GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=bench/table/lib.sh
. bench/table/lib.sh
ROOT=$PWD
BUILD=${BUILD:-$ROOT/build-engine}
ROWS=${ROWS:-10000000}
DATA=${DATA:-/tmp/gw-bench/table}
OUT=$ROOT/bench/results/table.md
RUNS=${RUNS:-5}
mkdir -p "$DATA" "$ROOT/bench/results"
export XDG_CACHE_HOME=$DATA/cache
# The copy rows below wait for the background copy of the 585 MB file; the
# other commands (split, save) keep a generous limit on a loaded machine.
export GRIDWREN_SQL_TIME_LIMIT_SECONDS=${GRIDWREN_SQL_TIME_LIMIT_SECONDS:-600}

# The comparison tools come from Debian; install what is missing (as root).
for need in sqlite3:sqlite3 python3-pandas:"/usr/bin/python3 -c 'import pandas'"; do
  package=${need%%:*}
  if ! eval "${need#*:}" </dev/null >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$package" >/dev/null
  fi
done

[ -f "$BUILD/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target gw_table_invoke gw_table_bench_tool >/dev/null

# The host's headless entry once it carries the table commands; the bench driver until then.
PROBE=$("$ROOT/build/gridwren" --invoke get_table_data '{}' 2>&1 || true)
if [ -x "$ROOT/build/gridwren" ] && [[ "$PROBE" != *"get_table_data not found"* ]]; then
  INVOKE=("$ROOT/build/gridwren" --invoke)
else
  INVOKE=("$BUILD/gw_table_invoke")
fi
TOOL=$BUILD/gw_table_bench_tool
PY=/usr/bin/python3

if [ ! -s "$DATA/data.csv" ] || [ "$(cat "$DATA/rows" 2>/dev/null)" != "$ROWS" ]; then
  echo "generating $ROWS rows into $DATA"
  rm -f "$DATA"/data.*
  "$TOOL" generate "$DATA" "$ROWS" >/dev/null
  echo "$ROWS" > "$DATA/rows"
fi
CSV=$DATA/data.csv
PQ=$DATA/data.parquet
for f in "$DATA"/data.*; do cat "$f" > /dev/null; done  # every file cached

median() { sort -g | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else printf "%.3f\n", (a[NR/2]+a[NR/2+1])/2}'; }

# wall N cmd...: median wall-clock milliseconds of N runs.
wall() {
  local n=$1; shift
  for _ in $(seq "$n"); do
    local t0 t1; t0=$(now_ms); "$@" >/dev/null 2>&1; t1=$(now_ms)
    awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f\n", b - a}'
  done | median
}

# logged N pattern cmd...: median of the milliseconds the command logs on the line matching pattern.
logged() {
  local n=$1 pattern=$2; shift 2
  for _ in $(seq "$n"); do
    "$@" 2>&1 | grep -F "$pattern" | tail -1 | sed -E 's/.* in ([0-9.]+)ms.*/\1/; s/.*: ([0-9.]+)ms.*/\1/'
  done | median
}

# warm N cmd args...: median of the per-call round trips of calls 2..N in one process.
warm() {
  local n=$1; shift
  "${INVOKE[@]}" --times "$n" "$@" 2>&1 >/dev/null | grep '^call ' | tail -n +2 | sed -E 's/call [0-9]+: ([0-9.]+) ms/\1/' | median
}
drop_cache() { rm -rf "$XDG_CACHE_HOME"; }
cold() { drop_cache; "$@"; }


echo "timing row counts"
WC=$(wall "$RUNS" wc -l "$CSV")
CAT=$(wall "$RUNS" cat "$CSV")
META_ARGS="{\"filePath\":\"$CSV\"}"
META_WALL=$(wall "$RUNS" cold "${INVOKE[@]}" get_file_metadata "$META_ARGS")
COUNT_LOG=$(logged "$RUNS" "Row counting completed" cold "${INVOKE[@]}" get_file_metadata "$META_ARGS")
META_INDEXED_LOG=$(logged "$RUNS" "Row counting completed" "${INVOKE[@]}" get_file_metadata "$META_ARGS")

echo "timing pages"
LAST_PAGE=$(( ROWS / 100 - 1 ))
page_args() { echo "{\"filepath\":\"$1\",\"page\":$2,\"pageSize\":100,\"totalRows\":$ROWS}"; }
CSV_LAST_WALL=$(wall "$RUNS" cold "${INVOKE[@]}" get_table_data "$(page_args "$CSV" $LAST_PAGE)")
CSV_LAST_LOG=$(logged "$RUNS" "[get_table_data] Completed" cold "${INVOKE[@]}" get_table_data "$(page_args "$CSV" $LAST_PAGE)")
"${INVOKE[@]}" get_file_metadata "$META_ARGS" >/dev/null 2>&1  # the index
WARM_ROWS=()
for p in 0 $(( LAST_PAGE / 3 )) $LAST_PAGE; do
  WARM_ROWS+=("| CSV page $p, index present, warm engine | $(warm 8 get_table_data "$(page_args "$CSV" $p)") |")
done
for p in 0 $(( LAST_PAGE / 2 )) $LAST_PAGE; do
  WARM_ROWS+=("| Parquet page $p, warm engine | $(warm 8 get_table_data "$(page_args "$PQ" $p)") |")
done
CSV_FIRST_WALL=$(wall "$RUNS" "${INVOKE[@]}" get_table_data "$(page_args "$CSV" 0)")
CSV_FIRST_LOG=$(logged "$RUNS" "[get_table_data] Completed" "${INVOKE[@]}" get_table_data "$(page_args "$CSV" 0)")
PQ_ROWS=()
for p in 0 $(( LAST_PAGE / 2 )) $LAST_PAGE; do
  PQ_ROWS+=("| Parquet page $p | $(wall "$RUNS" "${INVOKE[@]}" get_table_data "$(page_args "$PQ" $p)") | $(logged "$RUNS" "[get_table_data] Completed" "${INVOKE[@]}" get_table_data "$(page_args "$PQ" $p)") |")
done
PQ_META_WALL=$(wall "$RUNS" "${INVOKE[@]}" get_file_metadata "{\"filePath\":\"$PQ\"}")
PQ_META_LOG=$(logged "$RUNS" "Total execution time" "${INVOKE[@]}" get_file_metadata "{\"filePath\":\"$PQ\"}")
JSONL_META=$(wall 1 "${INVOKE[@]}" get_file_metadata "{\"filePath\":\"$DATA/data.jsonl\"}")
JSON_META=$(wall 1 "${INVOKE[@]}" get_file_metadata "{\"filePath\":\"$DATA/data.json\"}")

echo "timing SQL"
QUERY="SELECT category, COUNT(*) AS n, AVG(amount) AS avg_amount, SUM(qty) AS total_qty FROM data GROUP BY category ORDER BY category"
SQL_ARGS="{\"inputPath\":\"$CSV\",\"sql\":\"$QUERY\"}"
SQL_RUNS=3
drop_cache
SQL_FIRST_WALL=$(wall 1 "${INVOKE[@]}" execute_sql "$SQL_ARGS")  # reads the file in place
SQL_WALL=$(wall $SQL_RUNS "${INVOKE[@]}" execute_sql "$SQL_ARGS")
SQL_LOG=$(logged $SQL_RUNS "Total execution time" "${INVOKE[@]}" execute_sql "$SQL_ARGS")
SQL_WARM=$(warm 4 execute_sql "$SQL_ARGS")
DUCK_WALL=$(wall $SQL_RUNS "$TOOL" duckdb-query "$CSV" "$QUERY")
DUCK_OWN=$(for _ in $(seq $SQL_RUNS); do "$TOOL" duckdb-query "$CSV" "$QUERY"; done | median)
PANDAS_SCRIPT="import pandas as pd; d = pd.read_csv('$CSV'); r = d.groupby('category').agg(n=('id', 'size'), avg_amount=('amount', 'mean'), total_qty=('qty', 'sum')).sort_index(); print(len(r))"
if "$PY" -c "import pandas" 2>/dev/null; then PANDAS=$(wall 1 "$PY" -c "$PANDAS_SCRIPT"); else PANDAS="not measured (python3-pandas missing)"; fi
SQLITE_DB=$DATA/bench.sqlite
sqlite_run() {
  rm -f "$SQLITE_DB"
  sqlite3 "$SQLITE_DB" ".mode csv" ".import $CSV data" "$QUERY;"
}
SQLITE=$(wall 1 sqlite_run)
rm -f "$SQLITE_DB"

echo "timing split"
PARTS=$DATA/parts
split_run() { rm -rf "$PARTS"; mkdir -p "$PARTS"; "${INVOKE[@]}" split_table "{\"inputPath\":\"$CSV\",\"outputDir\":\"$PARTS\",\"numSplits\":10}"; }
SPLIT=$(wall 3 split_run)
# The work happens in the engine process (a child of the driver that outlives
# its wait), so its own high-water mark is sampled while the split runs.
split_peak_kb() {
  rm -rf "$PARTS"; mkdir -p "$PARTS"
  "${INVOKE[@]}" split_table "{\"inputPath\":\"$CSV\",\"outputDir\":\"$PARTS\",\"numSplits\":10}" >/dev/null 2>&1 &
  local pid=$! peak=0 v c
  while kill -0 "$pid" 2>/dev/null; do
    for c in $pid $(pgrep -P "$pid"); do
      v=$(awk '/VmHWM/ {print $2}' "/proc/$c/status" 2>/dev/null || true)
      if [ -n "$v" ] && [ "$v" -gt "$peak" ]; then peak=$v; fi
    done
    sleep 0.2
  done
  echo "$peak"
}
SPLIT_RSS=$(split_peak_kb)
READ_ONCE=$(wall 3 "$TOOL" duckdb-query "$CSV" "SELECT count(*) FROM (SELECT * FROM data)")
rm -rf "$PARTS"

R_COUNT_WALL=$(ratio "$META_WALL" "$WC"); R_COUNT_LOG=$(ratio "$COUNT_LOG" "$WC")
R_LAST_WALL=$(ratio "$CSV_LAST_WALL" "$WC"); R_LAST_LOG=$(ratio "$CSV_LAST_LOG" "$WC")
R_SQL_FIRST=$(ratio "$SQL_FIRST_WALL" "$DUCK_WALL"); R_SQL=$(ratio "$SQL_WALL" "$DUCK_WALL"); R_SQL_OWN=$(ratio "$SQL_LOG" "$DUCK_OWN")
R_REPEAT=$(ratio "$SQL_FIRST_WALL" "$SQL_WALL")
R_SQLITE=$(ratio "$SQLITE" "$SQL_FIRST_WALL")
case $PANDAS in not*) R_PANDAS=0 ;; *) R_PANDAS=$(ratio "$PANDAS" "$SQL_FIRST_WALL") ;; esac
WARM_MAX_CSV=$(printf '%s\n' "${WARM_ROWS[@]}" | grep '| CSV' | awk -F'|' '{print $3}' | sort -g | tail -1)
WARM_MAX_PQ=$(printf '%s\n' "${WARM_ROWS[@]}" | grep '| Parquet' | awk -F'|' '{print $3}' | sort -g | tail -1)
R_SPLIT=$(ratio "$SPLIT" "$READ_ONCE")
SIZE=$(stat -c %s "$CSV")

# The sections bench/table/parquet_sql.sh and sql_speed.sh write outlive this run.
KEPT=$(awk '/^<!-- (parquet-sql|sql-speed|table-views|memory-ceiling)/,/^<!-- \/(parquet-sql|sql-speed|table-views|memory-ceiling) -->/' "$OUT" 2>/dev/null || true)
cat > "$OUT" <<MD
# Table engine benchmark

Generated by \`bench/table/run.sh\` on $(date -u +%Y-%m-%dT%H:%M:%SZ); $(nproc) cores, load average at the end $(cut -d' ' -f1-3 /proc/loadavg).
Data: $ROWS rows of mixed types (integers, decimals, booleans, date-like text, text with quotes and commas),
CSV $SIZE bytes, the same table as Parquet, JSON and JSON Lines (\`$TOOL generate\`). Files cached before timing.
Command runner: \`${INVOKE[*]}\`. Times are medians in milliseconds ($RUNS runs unless noted): "wall" is the
whole process (start-up, engine start, work, exit), "in-process" the command's own duration from its log line.

| measurement | wall ms | in-process ms |
|---|---|---|
| \`wc -l data.csv\` | $WC | |
| \`cat data.csv > /dev/null\` | $CAT | |
| get_file_metadata CSV, cold (header + row count + row index) | $META_WALL | $COUNT_LOG (row counting) |
| get_file_metadata CSV, index present | | $META_INDEXED_LOG (row counting) |
| get_table_data CSV first page | $CSV_FIRST_WALL | $CSV_FIRST_LOG |
| get_table_data CSV last page (page $LAST_PAGE, totalRows given), cold: builds the index | $CSV_LAST_WALL | $CSV_LAST_LOG |
$(printf '%s\n' "${PQ_ROWS[@]}")
| get_file_metadata Parquet (footer only) | $PQ_META_WALL | $PQ_META_LOG |
| get_file_metadata JSON Lines (1 run) | $JSONL_META | |
| get_file_metadata JSON array (1 run) | $JSON_META | |
| execute_sql GROUP BY, first (reads the file in place; 1 run) | $SQL_FIRST_WALL | |
| execute_sql GROUP BY, repeated, one process each (the engine, and its background copy, end with the process; $SQL_RUNS runs) | $SQL_WALL | $SQL_LOG |
| execute_sql GROUP BY, repeated, warm engine (in place until the copy is written) | | $SQL_WARM (round trip) |
| DuckDB C API, same query over read_csv ($SQL_RUNS runs) | $DUCK_WALL | $DUCK_OWN |
| sqlite3 .import + query (1 run) | $SQLITE | |
| pandas read_csv + groupby (1 run) | $PANDAS | |
| split_table into 10 parts (3 runs) | $SPLIT | peak RSS $SPLIT_RSS KB |
| DuckDB reading the whole CSV once (3 runs) | $READ_ONCE | |

Warm engine (one driver process, calls 2..8 or 2..4; the round trip through the engine process):

| measurement | ms (median) |
|---|---|
$(printf '%s\n' "${WARM_ROWS[@]}")

| target | figure | verdict |
|---|---|---|
| row count within 1.5 × wc -l | wall $R_COUNT_WALL ×, in-process $R_COUNT_LOG × | wall $(verdict "$R_COUNT_WALL" 1.5), in-process $(verdict "$R_COUNT_LOG" 1.5) |
| CSV last page within 3 × wc -l | wall $R_LAST_WALL ×, in-process $R_LAST_LOG × | wall $(verdict "$R_LAST_WALL" 3), in-process $(verdict "$R_LAST_LOG" 3) |
| CSV first page under 50 ms | wall $CSV_FIRST_WALL, in-process $CSV_FIRST_LOG | wall $(verdict "$CSV_FIRST_WALL" 50), in-process $(verdict "$CSV_FIRST_LOG" 50) |
| any Parquet page under 100 ms | see the Parquet rows | per row above |
| any CSV page under 10 ms once the index exists (warm) | slowest $WARM_MAX_CSV | $(verdict "$WARM_MAX_CSV" 10) |
| Parquet pages under 20 ms (warm) | slowest $WARM_MAX_PQ | $(verdict "$WARM_MAX_PQ" 20) |
| repeated GROUP BY ≥ 10 × faster than the first | $R_REPEAT × | $(awk -v r="$R_REPEAT" 'BEGIN {print (r >= 10) ? "met" : "not met"}') |
| execute_sql within 1.3 × DuckDB | first $R_SQL_FIRST ×, repeated wall $R_SQL ×, in-process $R_SQL_OWN × | first $(verdict "$R_SQL_FIRST" 1.3), repeated $(verdict "$R_SQL" 1.3) |
| ≥ 10 × faster than sqlite3 (first query) | $R_SQLITE × | $(awk -v r="$R_SQLITE" 'BEGIN {print (r >= 10) ? "met" : "not met"}') |
| ≥ 5 × faster than pandas (first query) | $R_PANDAS × | $(awk -v r="$R_PANDAS" 'BEGIN {print (r >= 5) ? "met" : "not met"}') |
| split peak memory under 300 MB | $SPLIT_RSS KB | $(awk -v m="$SPLIT_RSS" 'BEGIN {print (m < 300*1024) ? "met" : "not met"}') |
| split within 3 × reading the file once | $R_SPLIT × | $(verdict "$R_SPLIT" 3) |

Commands (paths as run):

\`\`\`
wc -l $CSV
${INVOKE[*]} get_file_metadata '$META_ARGS'
${INVOKE[*]} get_table_data '$(page_args "$CSV" $LAST_PAGE)'
${INVOKE[*]} get_table_data '$(page_args "$PQ" $LAST_PAGE)'
${INVOKE[*]} --times 8 get_table_data '$(page_args "$CSV" $LAST_PAGE)'   # warm rows
${INVOKE[*]} execute_sql '$SQL_ARGS'
$TOOL duckdb-query $CSV "$QUERY"
sqlite3 bench.sqlite ".mode csv" ".import $CSV data" "$QUERY;"
$PY -c "$PANDAS_SCRIPT"
${INVOKE[*]} split_table '{"inputPath":"$CSV","outputDir":"$PARTS","numSplits":10}'
$TOOL duckdb-query $CSV "SELECT count(*) FROM (SELECT * FROM data)"
\`\`\`
MD
if [ -n "$KEPT" ]; then printf '\n%s\n' "$KEPT" >> "$OUT"; fi
# SQL at DuckDB's speed on a 3,000,000-row CSV (first query in place, beside
# the copy's build, from the copy, larger than memory) and over Parquet: their
# own scripts, which replace their sections of the same file.
if [ "${SKIP_SQL_SPEED:-}" != 1 ]; then
  BUILD=$ROOT/build bash "$ROOT/bench/table/sql_speed.sh"
  BUILD=$ROOT/build bash "$ROOT/bench/table/parquet_sql.sh"
fi
echo "wrote $OUT"
cat "$OUT"
