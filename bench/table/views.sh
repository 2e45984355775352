#!/usr/bin/env bash
# The table screen's views against DuckDB alone, in the same run: the first
# page of a sort against ORDER BY … LIMIT 100, later pages of that sort, a
# filter's first page and count against the same WHERE, a column profile,
# "profile all columns" against SUMMARIZE, and search to the first match. The
# table is bench/table/run.sh's (generated here as CSV), its columnar copy
# present; DuckDB alone reads the same rows from a database file of its own.
# Records min / median / max over the runs and the load average in a section of
# bench/results/table.md.
#
#   bench/table/views.sh                       # 3 million rows into /tmp/gw-bench/views
#   ROWS=10000000 RUNS=5 bench/table/views.sh
#
# Needs the default build (bash scripts/build.sh); builds its two helpers into it.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=bench/table/lib.sh
. bench/table/lib.sh
ROOT=$PWD
BUILD=${BUILD:-$ROOT/build}
ROWS=${ROWS:-3000000}
RUNS=${RUNS:-5}
WAIT=${WAIT:-30}  # seconds for a sorted view to be kept before its later pages are read
DATA=${DATA:-/tmp/gw-bench/views}
OUT=$ROOT/bench/results/table.md
mkdir -p "$DATA"
export XDG_CACHE_HOME=$DATA/cache XDG_DATA_HOME=$DATA/data GRIDWREN_SQL_TIME_LIMIT_SECONDS=${GRIDWREN_SQL_TIME_LIMIT_SECONDS:-900}

cmake --build "$BUILD" --target gw_table_views_driver gw_table_views_duckdb >/dev/null
DRIVER=$BUILD/gw_table_views_driver
DUCK=$BUILD/gw_table_views_duckdb
CSV=$DATA/data.csv
DB=$DATA/duckdb-alone.duckdb
if [ ! -s "$CSV" ] || [ "$(cat "$DATA/rows" 2>/dev/null)" != "$ROWS" ]; then
  echo "generating $ROWS rows into $CSV"
  rm -rf "$CSV" "$DB" "$XDG_CACHE_HOME"
  "$DUCK" generate "$CSV" "$ROWS"
  echo "$ROWS" > "$DATA/rows"
fi
[ -s "$DB" ] || "$DUCK" load "$CSV" "$DB"
cat "$CSV" "$DB" > /dev/null  # cached
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)

args() { printf '{"filepath":"%s"%s}' "$CSV" "$1"; }
SORT=',"view":{"sort":[{"column":"amount","direction":"desc"}]}'
FILTER=',"view":{"filters":[{"column":"category","op":"equals","value":"north-5"}]}'
LAST=$(( ROWS / 100 - 1 ))
# The first query over the file starts its columnar copy in the background; the
# engine stays up (the driver sleeping) until the copy is written, so that no run
# reads the file in place or shares the machine with the copy's build.
echo "the columnar copy"
copy_ready() { find "$XDG_CACHE_HOME" -name 'columns*.duckdb' ! -name '.*' | grep -q .; }
{
  printf 'copy\texecute_sql\t{"inputPath":"%s","sql":"SELECT 1"}\n' "$CSV"
  until copy_ready; do printf 'sleep\t2\n'; sleep 2; done
} | "$DRIVER" 2>/dev/null

LOG=$DATA/views.log
: > "$LOG"
for run in $(seq "$RUNS"); do
  echo "run $run of $RUNS"
  {
    printf 'start\tget_file_metadata\t{"filePath":"%s"}\n' "$CSV"
    printf 'sorted_first\tget_table_data\t%s\n' "$(args ',"page":0,"pageSize":100'"$SORT")"
    printf 'sleep\t%s\n' "$WAIT"
    for p in 1 2 $(( LAST / 4 )) $(( LAST / 3 )) $(( LAST / 2 )) $(( 2 * LAST / 3 )) $(( LAST - 1 )) $LAST; do
      printf 'sorted_later\tget_table_data\t%s\n' "$(args ',"page":'$p',"pageSize":100'"$SORT")"
    done
    printf 'filter_first\tget_table_data\t%s\n' "$(args ',"page":0,"pageSize":100'"$FILTER")"
    printf 'profile_column\tprofile_column\t%s\n' "$(args ',"column":"amount"')"
    printf 'profile_table\tprofile_table\t%s\n' "$(args '')"
    printf 'find\tfind_in_table\t%s\n' "$(args ',"text":"item 1234567","fromRow":-1,"direction":"next"')"
  } | "$DRIVER" 2>"$DATA/driver-$run.err" >> "$LOG"
  grep -o 'View kept in [0-9.]*ms' "$DATA/driver-$run.err" | head -1 | sed -E 's/View kept in ([0-9.]+)ms/kept\t\1\tok/' >> "$LOG" || true
  {
    printf 'duck_sorted\t%s\tok\n' "$("$DUCK" time "$DB" "SELECT * FROM data ORDER BY amount DESC LIMIT 100")"
    printf 'duck_filter\t%s\tok\n' "$("$DUCK" time "$DB" "SELECT * FROM data WHERE category = 'north-5' LIMIT 100; SELECT count(*) FROM data WHERE category = 'north-5'")"
    printf 'duck_summarize\t%s\tok\n' "$("$DUCK" time "$DB" "SUMMARIZE data")"
    printf 'duck_top\t%s\tok\n' "$("$DUCK" time "$DB" "SELECT amount, count(*) AS n FROM data GROUP BY ALL ORDER BY n DESC, amount LIMIT 10")"
  } >> "$LOG"
done
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)
if grep -q $'\terror' "$LOG"; then grep $'\terror' "$LOG" >&2; exit 1; fi

# min / median / max of a label's milliseconds.
label_spread() { awk -F'\t' -v l="$1" '$1 == l {print $2}' "$LOG" | spread; }
median() { median_of "$(label_spread "$1")"; }
maxof() { max_of "$(label_spread "$1")"; }
R_SORT=$(ratio "$(median sorted_first)" "$(median duck_sorted)")
R_FILTER=$(ratio "$(median filter_first)" "$(median duck_filter)")
R_SUMMARIZE=$(ratio "$(median profile_table)" "$(median duck_summarize)")

SECTION=$(cat <<MD
<!-- table-views: written by bench/table/views.sh; run.sh keeps it -->
## Table views: sort, filter, profile, search (bench/table/views.sh)

$(date -u +%Y-%m-%d), $ROWS rows ($(du -h "$CSV" | cut -f1) CSV), $RUNS runs, columnar copy present, $(nproc) cores
shared with other builds: load average $LOAD_BEFORE before, $LOAD_AFTER after. Grid Wren: the round trip of each
command in one \`gw_table_views_driver\` process (one warm engine; a new process per run, so every run's sort is a
new view). Later pages are read $WAIT s after the first page, once the view is kept ("view kept" is the background
build). DuckDB alone ($(cat "$ROOT/third_party/duckdb/VERSION")): one process opening a database file of the same
rows and running the query; the time includes opening the file.

| measurement | min / median / max (ms) |
|---|---|
| first page sorted by amount desc | $(label_spread sorted_first) |
| DuckDB alone: \`ORDER BY amount DESC LIMIT 100\` | $(label_spread duck_sorted) |
| the sorted view kept (background, after its first page) | $(label_spread kept) |
| later pages of that sort (pages 1, 2, 1/4, 1/3, 1/2, 2/3, last but one, last) | $(label_spread sorted_later) |
| filter \`category = north-5\`: first page and count | $(label_spread filter_first) |
| DuckDB alone: the same WHERE, LIMIT 100 and count(*) | $(label_spread duck_filter) |
| profile of the amount column | $(label_spread profile_column) |
| DuckDB alone: the ten most frequent amounts (\`GROUP BY\` … \`LIMIT 10\`, the one pass any profile needs) | $(label_spread duck_top) |
| profile all columns | $(label_spread profile_table) |
| DuckDB alone: \`SUMMARIZE data\` | $(label_spread duck_summarize) |
| search to the first match ("item 1234567") | $(label_spread find) |

| target | figure | verdict |
|---|---|---|
| first sorted page ≤ 1.5 × DuckDB's ORDER BY … LIMIT 100 (medians) | $R_SORT × | $(verdict "$R_SORT" 1.5) |
| every later page < 50 ms (max) | $(maxof sorted_later) ms | $(verdict "$(maxof sorted_later)" 50) |
| filter first page + count ≤ 1.5 × DuckDB's WHERE (medians) | $R_FILTER × | $(verdict "$R_FILTER" 1.5) |
| column profile < 1 s (max) | $(maxof profile_column) ms | $(verdict "$(maxof profile_column)" 1000) |
| column profile over DuckDB alone's top ten (medians) | $(ratio "$(median profile_column)" "$(median duck_top)") × | |
| profile all ≤ 1.5 × SUMMARIZE (medians) | $R_SUMMARIZE × | $(verdict "$R_SUMMARIZE" 1.5) |
| search to the first match < 1 s (max) | $(maxof find) ms | $(verdict "$(maxof find)" 1000) |
<!-- /table-views -->
MD
)
write_section table-views "$SECTION" "$OUT"
