#!/usr/bin/env bash
# Excel workbooks: a generated ROWS-row x 10-column .xlsx (1,000,000 by default)
# opened to its first page and converted whole by the table engine, against
# Python's openpyxl in read-only mode and against `unzip -p` of the sheet's XML
# to /dev/null (the floor: unpacking alone), in the same run. Writes
# bench/results/excel.md. Needs python3-openpyxl and unzip.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
ROWS=${ROWS:-1000000}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cmake --build "$BUILD" --target gw_table_invoke >/dev/null
INVOKE=$BUILD/gw_table_invoke
BOOK=$WORK/book.xlsx
/usr/bin/python3 bench/table/excel_make.py "$BOOK" "$ROWS"
export XDG_DATA_HOME=$WORK/data GW_QUIET=1

# "<wall seconds> <CPU seconds>" of one command and the processes it starts
# (its output discarded); the CPU time says more than the wall clock on a
# machine other work shares. CPU time needs perf; without it "-".
seconds() {
  local wall cpu="-"
  if command -v perf >/dev/null; then
    wall=$( { /usr/bin/time -f %e perf stat -x, -e task-clock -o "$WORK/stat" "$@" >/dev/null; } 2>&1 | tail -1)
    cpu=$(awk -F, '/task-clock/ {printf "%.2f", $1 / 1000}' "$WORK/stat")
  else
    wall=$( { /usr/bin/time -f %e "$@" >/dev/null; } 2>&1 | tail -1)
  fi
  echo "$wall $cpu"
}
wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }
fresh_cache() { rm -rf "$WORK/cache"; export XDG_CACHE_HOME=$WORK/cache; }
ratio() { if [ "$1" = - ] || [ "$2" = - ]; then echo -; else python3 -c "print(f'{$1 / $2:.2f}')"; fi; }

PAGE='{"filepath":"'$BOOK'","page":0,"pageSize":100}'
META='{"filePath":"'$BOOK'"}'
floor=$(seconds unzip -p "$BOOK" xl/worksheets/sheet1.xml)
fresh_cache
first_page=$(seconds "$INVOKE" get_table_data "$PAGE")
page_again=$(seconds "$INVOKE" get_table_data "$PAGE")
fresh_cache
converted=$(seconds "$INVOKE" get_file_metadata "$META")
rows_seen=$("$INVOKE" get_file_metadata "$META" | python3 -c 'import json,sys; print(json.load(sys.stdin)["num_rows"])')
OPENPYXL_ALL='import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
n = sum(1 for _ in wb.worksheets[0].iter_rows(values_only=True))
print(n)'
OPENPYXL_PAGE='import itertools, openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
print(len(list(itertools.islice(wb.worksheets[0].iter_rows(values_only=True), 101))))'
openpyxl_all=$(seconds /usr/bin/python3 -W ignore -c "$OPENPYXL_ALL" "$BOOK")
openpyxl_page=$(seconds /usr/bin/python3 -W ignore -c "$OPENPYXL_PAGE" "$BOOK")
size_mb=$(python3 -c "import os; print(f'{os.path.getsize(\"$BOOK\") / 2**20:.1f}')")
xml_mb=$(unzip -p "$BOOK" xl/worksheets/sheet1.xml | wc -c | python3 -c "import sys; print(f'{int(sys.stdin.read()) / 2**20:.1f}')")

mkdir -p bench/results
cat > bench/results/excel.md <<MD
# Excel workbooks

\`bench/table/excel.sh\`, $(date -u +%Y-%m-%d), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg) at the end.
Workbook: $ROWS rows x 10 columns (\`bench/table/excel_make.py\`: integers, decimals, a date column, booleans,
shared strings), $size_mb MB on disk, sheet XML $xml_mb MB unpacked; the engine saw $rows_seen rows.
Wall-clock and CPU seconds (perf task-clock, all threads and child processes) of the whole process, one run
each; ours includes starting the engine process and DuckDB. Ours converts on two threads (reading the XML, appending).

| what | wall s | CPU s | wall vs floor | CPU vs floor | openpyxl (whole) / this, wall | CPU |
|---|---|---|---|---|---|---|
| floor: \`unzip -p\` of the sheet XML to /dev/null | $(wall "$floor") | $(cpu "$floor") | 1.00 | 1.00 | | |
| ours: converted whole (\`get_file_metadata\`, empty cache) | $(wall "$converted") | $(cpu "$converted") | $(ratio "$(wall "$converted")" "$(wall "$floor")") | $(ratio "$(cpu "$converted")" "$(cpu "$floor")") | $(ratio "$(wall "$openpyxl_all")" "$(wall "$converted")") | $(ratio "$(cpu "$openpyxl_all")" "$(cpu "$converted")") |
| ours: first page, empty cache (converts, then reads the page) | $(wall "$first_page") | $(cpu "$first_page") | $(ratio "$(wall "$first_page")" "$(wall "$floor")") | $(ratio "$(cpu "$first_page")" "$(cpu "$floor")") | | |
| ours: first page again (from the columnar copy) | $(wall "$page_again") | $(cpu "$page_again") | | | | |
| openpyxl read-only: every row | $(wall "$openpyxl_all") | $(cpu "$openpyxl_all") | $(ratio "$(wall "$openpyxl_all")" "$(wall "$floor")") | $(ratio "$(cpu "$openpyxl_all")" "$(cpu "$floor")") | 1.00 | 1.00 |
| openpyxl read-only: first 100 rows | $(wall "$openpyxl_page") | $(cpu "$openpyxl_page") | | | | |

Targets: converted at least 5 x faster than openpyxl, and within 3 x the floor.
MD
cat bench/results/excel.md
