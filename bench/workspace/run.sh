#!/usr/bin/env bash
# Paging a 10-million-row CSV in the real app, measured in the page: the first
# page after import, a flip to a prefetched page, a flip between cached pages,
# a cold jump to the last page (against `wc -l` on the same file), and
# scrolling one page of 100 rows x 20 columns. Writes bench/results/workspace.md.
#
#   bench/workspace/run.sh                       # 10 million rows
#   ROWS=1000000 bench/workspace/run.sh
#   GRIDWREN_BINARY=other-build/gridwren bench/workspace/run.sh
#
# Needs a display (run under xvfb-run and dbus-run-session) and WebKitWebDriver.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
ROWS=${ROWS:-10000000}
DATA=$ROOT/bench/data/workspace
CSV=$DATA/wide_$ROWS.csv
mkdir -p "$DATA" "$ROOT/bench/results"

if [ ! -s "$CSV" ]; then
  echo "generating $ROWS rows x 20 columns into $CSV"
  awk -v n="$ROWS" 'BEGIN {
    printf "id"; for (c = 1; c < 20; c++) printf ",c%02d", c; printf "\n";
    for (i = 1; i <= n; i++) {
      printf "%d,%d,%.2f,name %d,%s,%d", i, i % 1000, i / 7, i % 5000, (i % 2 ? "true" : "false"), i * 3;
      for (c = 6; c < 20; c++) printf ",v%d", (i + c) % 100000;
      printf "\n";
    }
  }' > "$CSV.tmp"
  mv "$CSV.tmp" "$CSV"
fi
cat "$CSV" > /dev/null  # cached, as for wc -l

BINARY=${GRIDWREN_BINARY:-$ROOT/build/gridwren}
GRIDWREN_BINARY=$BINARY BENCH_CSV=$CSV BENCH_OUT=$ROOT/bench/results/workspace.md \
  "$ROOT/third_party/node/bin/node" "$ROOT/bench/workspace/page_flip.bench.mjs"
