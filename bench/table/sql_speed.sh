#!/usr/bin/env bash
# SQL over a CSV file at DuckDB's own speed: execute_sql reading the file in
# place (no columnar copy) and from its copy, against DuckDB alone over
# read_csv with the same reader settings, in the same run and interleaved so
# that both see the same load; queries while the copy is being written; and
# the engine's peak memory for a DISTINCT larger than its memory ceiling.
# Records a section of bench/results/table.md (run.sh runs this and keeps it).
#
#   bench/table/sql_speed.sh                  # 3 million rows into /tmp/gw-bench/sql
#   ROWS=300000 RUNS=3 bench/table/sql_speed.sh
#
# Needs the default build (bash scripts/build.sh); builds the two bench helpers into it.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=bench/table/lib.sh
. bench/table/lib.sh
ROOT=$PWD
BUILD=${BUILD:-$ROOT/build}
ROWS=${ROWS:-3000000}
DATA=${DATA:-/tmp/gw-bench/sql}
RUNS=${RUNS:-5}
OUT=$ROOT/bench/results/table.md
mkdir -p "$DATA"
export XDG_DATA_HOME=$DATA/data
cmake --build "$BUILD" --target gw_table_invoke gw_table_bench_tool >/dev/null
DRIVER=$BUILD/gw_table_invoke
TOOL=$BUILD/gw_table_bench_tool
if [ ! -s "$DATA/data.csv" ] || [ "$(cat "$DATA/rows" 2>/dev/null)" != "$ROWS" ]; then
  echo "generating $ROWS rows into $DATA"
  rm -f "$DATA"/data.*
  "$TOOL" generate "$DATA" "$ROWS" >/dev/null
  echo "$ROWS" > "$DATA/rows"
fi
CSV=$DATA/data.csv
cat "$CSV" > /dev/null


QUERY="SELECT category, COUNT(*) AS n, AVG(amount) AS avg_amount, SUM(qty) AS total_qty FROM data GROUP BY category ORDER BY category"
ARGS="{\"inputPath\":\"$CSV\",\"sql\":\"$QUERY\"}"
# DuckDB alone with execute_sql's reader settings and the schema it infers
# for this table (checked below against what execute_sql reports).
COLUMNS="{'id': 'BIGINT', 'category': 'VARCHAR', 'amount': 'DOUBLE', 'qty': 'BIGINT', 'active': 'BOOLEAN', 'day': 'VARCHAR', 'label': 'VARCHAR'}"
READER="read_csv('$CSV', auto_detect = false, header = true, delim = ',', quote = '\"', escape = '\"', strict_mode = true, null_padding = true, ignore_errors = false, allow_quoted_nulls = false, encoding = 'utf-8', columns = $COLUMNS)"
DUCK_QUERY=${QUERY//FROM data/FROM $READER}

echo "checking the schema"
export XDG_CACHE_HOME=$DATA/no-cache/blocked
mkdir -p "$DATA/no-cache"; : > "$DATA/no-cache/blocked"  # a file: no cache folder, so no copy is ever written
TYPES=$(GW_QUIET=1 "$DRIVER" execute_sql "{\"inputPath\":\"$CSV\",\"sql\":\"SELECT typeof(COLUMNS(*)) FROM data LIMIT 1\"}")
[[ "$TYPES" == *'BIGINT,VARCHAR,DOUBLE,BIGINT,BOOLEAN,VARCHAR,VARCHAR'* ]] || { echo "unexpected schema: $TYPES" >&2; exit 1; }

echo "timing the first query (read in place, no copy) against DuckDB alone"
COLD=() DUCK=() RATIOS=()
for _ in $(seq "$RUNS"); do
  a=$(GW_QUIET=1 timed "$DRIVER" execute_sql "$ARGS")
  d=$(timed "$TOOL" duckdb-sql "$DUCK_QUERY")
  COLD+=("$a"); DUCK+=("$d"); RATIOS+=("$(ratio "$a" "$d")")
done
COLD_S=$(printf '%s\n' "${COLD[@]}" | spread)
DUCK_S=$(printf '%s\n' "${DUCK[@]}" | spread)
RATIO_S=$(printf '%s\n' "${RATIOS[@]}" | spread)
# Calls 2..N+1 of one driver process: the engine is running, still no copy.
WARM_S=$(GW_QUIET=1 "$DRIVER" --times $((RUNS + 1)) execute_sql "$ARGS" 2>&1 >/dev/null | grep '^call ' | tail -n +2 |
  sed -E 's/call [0-9]+: ([0-9.]+) ms/\1/' | spread)
DUCK_ONLY_S=$(for _ in $(seq "$RUNS"); do "$TOOL" duckdb-sql "$DUCK_QUERY"; done | spread)

echo "timing queries while the copy is written, then from the copy"
export XDG_CACHE_HOME=$DATA/cache
rm -rf "$XDG_CACHE_HOME"
CALLS=${CALLS:-16}
PAUSE_MS=${PAUSE_MS:-1500}  # a user reads the answer before the next query; the copy is written meanwhile
LOG=$DATA/copy.log
"$DRIVER" --times "$CALLS" --pause-ms "$PAUSE_MS" execute_sql "$ARGS" > /dev/null 2> "$LOG"
# A call is "during the build" when no copy was written before it ended, "from
# the copy" when it read the copy; the first call wrote nothing and started the build.
DURING=() FROM_COPY=()
awk '/Wrote the columnar copy/ {written = 1} /Using the columnar copy/ {used = 1}
     /^call / {ms = $3; if (used) print "copy " ms; else if (!written && NR > 1 && n > 0) print "build " ms; used = 0; n++}' "$LOG" > "$LOG.calls"
mapfile -t DURING < <(awk '$1 == "build" {print $2}' "$LOG.calls")
mapfile -t FROM_COPY < <(awk '$1 == "copy" {print $2}' "$LOG.calls")
BUILD_MS=$(grep -o 'Wrote the columnar copy of .* in [0-9.]*ms' "$LOG" | sed -E 's/.* in ([0-9.]+)ms/\1/' | head -1 || true)
DURING_S=$(printf '%s\n' "${DURING[@]}" | grep . | spread || true)
COPY_S=$(printf '%s\n' "${FROM_COPY[@]}" | grep . | spread || true)

echo "peak engine memory for a DISTINCT larger than the ceiling"
WIDE=$DATA/wide.csv
if [ ! -s "$WIDE" ]; then
  "$TOOL" duckdb-sql "COPY (SELECT i AS n, i % 7 AS g, repeat('x', 90) || i AS s FROM range(4000000) t(i)) TO '$WIDE' (FORMAT csv, HEADER)" >/dev/null
fi
CEILING_MB=${CEILING_MB:-768}  # bench/table/memory_ceiling.sh measures the lower ceilings
export XDG_CACHE_HOME=$DATA/no-cache/blocked
peak_kb() {
  GW_QUIET=1 "$DRIVER" --memory-mb "$CEILING_MB" execute_sql "$1" > "$DATA/peak.out" 2>&1 &
  local pid=$! peak=0 v c
  while kill -0 "$pid" 2>/dev/null; do
    for c in $(pgrep -P "$pid"); do
      v=$(awk '/VmHWM/ {print $2}' "/proc/$c/status" 2>/dev/null || true)
      if [ -n "$v" ] && [ "$v" -gt "$peak" ]; then peak=$v; fi
    done
    sleep 0.1
  done
  wait "$pid" || { echo "failed: $(cat "$DATA/peak.out")" >&2; exit 1; }
  echo "$peak"
}
DISTINCT_SQL="SELECT count(*) AS d FROM (SELECT DISTINCT n FROM data)"
DISTINCT_PEAK=$(peak_kb "{\"inputPath\":\"$WIDE\",\"sql\":\"$DISTINCT_SQL\"}")
DISTINCT_ANSWER=$(grep -o 'd\\n[0-9]*' "$DATA/peak.out" | head -1 | sed 's/d\\n//')

R_FIRST_WORST=$(max_of "$RATIO_S")
R_FIRST_WARM=$(ratio "$(median_of "$WARM_S")" "$(median_of "$DUCK_S")")
R_COPY=$( [ "$COPY_S" != "–" ] && ratio "$(median_of "$DUCK_S")" "$(median_of "$COPY_S")" || echo 0)
R_DURING=$( [ "$DURING_S" != "–" ] && ratio "$(median_of "$DURING_S")" "$(median_of "$WARM_S")" || echo 0)
SECTION=$(cat <<MD
<!-- sql-speed: written by bench/table/sql_speed.sh; run.sh keeps this section -->
## SQL over a CSV file: in place, while its copy is written, from the copy

Generated by \`bench/table/sql_speed.sh\` on $(date -u +%Y-%m-%dT%H:%M:%SZ); $(nproc) cores, load average at the end $(cut -d' ' -f1-3 /proc/loadavg).
Data: $ROWS rows (\`$TOOL generate\`), CSV $(stat -c %s "$CSV") bytes, cached. Milliseconds, min / median / max.
"Cold" is one \`gw_table_invoke execute_sql\` process (driver start, engine start, query, exit) with no cache folder,
so the file is read in place; "warm" calls 2..$((RUNS + 1)) of one \`--times\` process (engine running, still no copy).
"DuckDB alone" is one process of the same libduckdb ($(cat "$ROOT/third_party/duckdb/VERSION"), default threads) running the query over
\`read_csv\` with execute_sql's reader settings and schema ($COLUMNS), alternating with the cold runs.
The copy rows come from one process of $CALLS calls, $PAUSE_MS ms apart, with a fresh cache folder: call 1 reads the
file and starts the background copy; calls that ended before the copy was written read the file beside the build;
later calls read the copy. Back to back with no pause, 20 calls (40 s) ended before the copy was: the build runs at
nice 10 and gets little of a machine that queries (and, here, five other developers' builds) keep busy.

| query: \`$QUERY\` | ms |
|---|---|
| execute_sql, cold, file read in place ($RUNS runs) | $COLD_S |
| DuckDB alone, alternating with those ($RUNS runs) | $DUCK_S |
| cold / DuckDB alone, run by run | $RATIO_S |
| execute_sql, warm engine, file read in place | $WARM_S |
| DuckDB alone, run back to back ($RUNS runs; its own timer) | $DUCK_ONLY_S |
| execute_sql while the copy is being written (${#DURING[@]} calls) | $DURING_S |
| writing the copy in the background (engine log) | ${BUILD_MS:-–} |
| execute_sql from the copy (${#FROM_COPY[@]} calls) | $COPY_S |
| DISTINCT n over 4,000,000 rows of a number and 100-byte text (a $(( $(stat -c %s "$WIDE") / 1048576 )) MB CSV), engine ceiling $CEILING_MB MB (resident memory; docs/engine-process.md): answer, peak engine RSS | $DISTINCT_ANSWER rows, $DISTINCT_PEAK KB |

| target | figure | verdict |
|---|---|---|
| CSV first query at most 1.3 × DuckDB alone over read_csv, same settings (cold, every run) | worst $R_FIRST_WORST × | $(verdict "$R_FIRST_WORST" 1.3 le) |
| CSV first query, warm engine (median over DuckDB's median) | $R_FIRST_WARM × | $(verdict "$R_FIRST_WARM" 1.3 le) |
| CSV repeated query once the copy exists at least 5 × faster than DuckDB over read_csv (medians) | $R_COPY × | $(verdict "$R_COPY" 5 ge) |
| a query while the copy is written slowed by a fraction only (median over the warm median) | $R_DURING × | $(verdict "$R_DURING" 1.5 le) |
| peak engine memory for the larger-than-memory DISTINCT under its ceiling | $DISTINCT_PEAK KB of $((CEILING_MB * 1024)) KB | $(verdict "$DISTINCT_PEAK" $((CEILING_MB * 1024)) le) |

\`\`\`
$DRIVER execute_sql '$ARGS'
$TOOL duckdb-sql "$DUCK_QUERY"
\`\`\`
<!-- /sql-speed -->
MD
)
write_section sql-speed "$SECTION" "$OUT"
