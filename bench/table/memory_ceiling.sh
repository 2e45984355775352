#!/usr/bin/env bash
# Files larger than memory: a GROUP BY and a DISTINCT over a Parquet and a CSV
# file several times the engine's memory ceiling, through execute_sql with
# `--memory-mb $CEILING_MB`: the answer, the engine process's peak resident
# memory (VmHWM, read from /proc while it runs) and the call's wall time; next
# to DuckDB alone (same libduckdb, one process, memory_limit = the ceiling) on
# the same query, its peak resident memory from /usr/bin/time.
# Records a section of bench/results/table.md (run.sh keeps it).
#
#   bench/table/memory_ceiling.sh                       # 8 million rows into /tmp/gw-bench/memory, 256 MB
#   CEILING_MB=512 RUNS=1 bench/table/memory_ceiling.sh
#
# Needs the default build (bash scripts/build.sh); builds the two bench helpers into it.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=bench/table/lib.sh
. bench/table/lib.sh
ROOT=$PWD
BUILD=${BUILD:-$ROOT/build}
ROWS=${ROWS:-8000000}
CEILING_MB=${CEILING_MB:-256}
RUNS=${RUNS:-3}
DATA=${DATA:-/tmp/gw-bench/memory}
OUT=$ROOT/bench/results/table.md
mkdir -p "$DATA"
export XDG_DATA_HOME=$DATA/data
# A file where the cache folder would be: no columnar copy, each query reads its file.
mkdir -p "$DATA/no-cache"; : > "$DATA/no-cache/blocked"
export XDG_CACHE_HOME=$DATA/no-cache/blocked
cmake --build "$BUILD" --target gw_table_invoke gw_table_bench_tool >/dev/null
DRIVER=$BUILD/gw_table_invoke
TOOL=$BUILD/gw_table_bench_tool
CSV=$DATA/wide.csv
PARQUET=$DATA/wide.parquet
if [ ! -s "$PARQUET" ] || [ "$(cat "$DATA/rows" 2>/dev/null)" != "$ROWS" ]; then
  echo "generating $ROWS rows into $DATA"
  rm -f "$CSV" "$PARQUET"
  ROW_SQL="SELECT i AS n, i % 7 AS g, repeat('x', 90) || i AS s FROM range($ROWS) t(i)"
  "$TOOL" duckdb-sql "COPY ($ROW_SQL) TO '$CSV' (FORMAT csv, HEADER)" >/dev/null
  # Uncompressed, so that the file itself (not only its rows) is larger than the ceiling.
  "$TOOL" duckdb-sql "COPY ($ROW_SQL) TO '$PARQUET' (FORMAT parquet, COMPRESSION uncompressed)" >/dev/null
  echo "$ROWS" > "$DATA/rows"
fi
cat "$CSV" "$PARQUET" > /dev/null

median() { sort -g | awk '{a[NR]=$1} END {if (NR == 0) {print "–"; exit} printf "%.0f\n", (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
max() { sort -g | tail -1; }

# One execute_sql in a fresh engine: prints "<peak KB> <ms> <answer or error>".
# Two calls, 300 ms apart, so that the engine is still running when its peak
# after the first call is read; the time is the first call's.
engine_run() {
  GW_QUIET=1 "$DRIVER" --times 2 --pause-ms 300 --memory-mb "$CEILING_MB" execute_sql "$1" \
    > "$DATA/engine.out" 2> "$DATA/engine.err" &
  local pid=$! peak=0 v c status=0
  while kill -0 "$pid" 2>/dev/null; do
    for c in $(pgrep -P "$pid"); do
      v=$(awk '/VmHWM/ {print $2}' "/proc/$c/status" 2>/dev/null || true)
      if [ -n "$v" ] && [ "$v" -gt "$peak" ]; then peak=$v; fi
    done
    sleep 0.02
  done
  wait "$pid" || status=$?
  local ms answer
  ms=$(sed -nE 's/^call 1: ([0-9.]+) ms/\1/p' "$DATA/engine.err")
  if [ "$status" -eq 0 ]; then
    answer=$(grep -o '"csvData":"[^"]*"' "$DATA/engine.out" | sed -e 's/"csvData":"//' -e 's/"$//' -e 's/\\n/ /g')
  else
    answer="failed: $(grep -v '^call ' "$DATA/engine.err" | tail -1)"
  fi
  echo "$peak ${ms:-0} $answer"
}

# DuckDB alone on the same query: prints "<peak KB> <ms> <answered or error>".
duckdb_run() {
  rm -rf "$DATA/duck-spill"
  local status=0 ms
  ms=$(/usr/bin/time -f '%M' -o "$DATA/duck.time" "$TOOL" duckdb-sql \
    "SET memory_limit = '${CEILING_MB}MB'; SET temp_directory = '$DATA/duck-spill'; $1" 2> "$DATA/duck.err") || status=$?
  local peak; peak=$(tail -1 "$DATA/duck.time")
  if [ "$status" -eq 0 ]; then echo "$peak $ms answered"; else echo "$peak 0 failed: $(head -1 "$DATA/duck.err")"; fi
}

GROUP_BY="SELECT g, count(*) AS c, sum(n) AS total, max(length(s)) AS w FROM data GROUP BY g ORDER BY g"
DISTINCT="SELECT count(*) AS d FROM (SELECT DISTINCT n FROM data)"
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
ROWS_MD=()
for file in "$PARQUET" "$CSV"; do
  case $file in *.parquet) reader="read_parquet('$file')" kind=Parquet ;; *) reader="read_csv('$file')" kind=CSV ;; esac
  for query in "$GROUP_BY" "$DISTINCT"; do
    echo "$kind: $query"
    E_PEAK=() E_MS=() D_PEAK=() D_MS=() E_ANSWERS=() D_ANSWERS=()
    for _ in $(seq "$RUNS"); do
      read -r p m a < <(engine_run "{\"inputPath\":\"$file\",\"sql\":\"$query\"}")
      E_PEAK+=("$p"); E_ANSWERS+=("$a"); [[ $a == failed* ]] || E_MS+=("$m")
      read -r p m a < <(duckdb_run "${query//FROM data/FROM $reader}")
      D_PEAK+=("$p"); D_ANSWERS+=("$a"); [[ $a == failed* ]] || D_MS+=("$m")
    done
    e_ok=$(printf '%s\n' "${E_ANSWERS[@]}" | grep -vc '^failed' || true)
    d_ok=$(printf '%s\n' "${D_ANSWERS[@]}" | grep -vc '^failed' || true)
    e_answer=$(printf '%s\n' "${E_ANSWERS[@]}" | sort | uniq -c | sed -E 's/^ *([0-9]+) /\1× /' | paste -sd';' | cut -c1-160)
    d_fail=$(printf '%s\n' "${D_ANSWERS[@]}" | grep '^failed' | head -1 | cut -c1-120 || true)
    e_peak=$(printf '%s\n' "${E_PEAK[@]}" | max)
    d_peak=$(printf '%s\n' "${D_PEAK[@]}" | max)
    ROWS_MD+=("| $kind | \`$query\` | $e_ok/$RUNS | $((e_peak / 1024)) | $(printf '%s\n' "${E_MS[@]}" | median) | $d_ok/$RUNS | $((d_peak / 1024)) | $(printf '%s\n' "${D_MS[@]}" | median) |")
    ROWS_MD+=("|  | engine answers: $e_answer${d_fail:+; DuckDB alone: $d_fail} | | | | | | |")
    PEAKS+=("$e_peak")
  done
done
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)
WORST=$(printf '%s\n' "${PEAKS[@]}" | max)

SECTION=$(cat <<MD
<!-- memory-ceiling: written by bench/table/memory_ceiling.sh; run.sh keeps this section -->
## Files larger than memory (bench/table/memory_ceiling.sh)

$(date -u +%Y-%m-%d), $ROWS rows of a number, a group and a 100-byte text: CSV $(( $(stat -c %s "$CSV") / 1048576 )) MB, Parquet
(uncompressed) $(( $(stat -c %s "$PARQUET") / 1048576 )) MB; engine ceiling \`--memory-mb $CEILING_MB\`; $RUNS runs each, $(nproc) cores shared with
other builds: load average $LOAD_BEFORE before, $LOAD_AFTER after. Grid Wren: \`gw_table_invoke\` (a fresh engine per run),
peak = the engine process's VmHWM, time = the execute_sql call. DuckDB alone: one process of the same libduckdb
($(cat "$ROOT/third_party/duckdb/VERSION"), default threads) with \`memory_limit = '${CEILING_MB}MB'\` and a spill folder,
peak = its maximum resident size, time = its own timer (opening the database included).

| file | query | engine answered | engine peak MB (max) | engine ms (median) | DuckDB answered | DuckDB peak MB (max) | DuckDB ms (median) |
|---|---|---|---|---|---|---|---|
$(printf '%s\n' "${ROWS_MD[@]}")

| target | figure | verdict |
|---|---|---|
| engine peak resident memory under its ceiling, every run | worst $((WORST / 1024)) MB of $CEILING_MB MB | $(awk -v p="$WORST" -v c="$((CEILING_MB * 1024))" 'BEGIN {print (p < c) ? "met" : "not met"}') |

\`\`\`
$DRIVER --times 2 --pause-ms 300 --memory-mb $CEILING_MB execute_sql '{"inputPath":"$CSV","sql":"…"}'
$TOOL duckdb-sql "SET memory_limit = '${CEILING_MB}MB'; SET temp_directory = '…'; SELECT … FROM read_csv('$CSV') …"
\`\`\`
<!-- /memory-ceiling -->
MD
)
write_section memory-ceiling "$SECTION" "$OUT"
