#!/usr/bin/env bash
# What a person waits for in the running app: SQL in the dialog over a 10,000-row CSV (engine warm) and a
# 3,000,000-row Parquet file, and the grid's sort, later pages, filter, find, profile and range copy on a
# 3,000,000-row CSV with its columnar copy written. Writes bench/results/in_app.md.
#
#   bench/workspace/in_app.sh            # runs under its own display and session bus
#   RUNS=3 bench/workspace/in_app.sh
#
# Needs the default build (bash scripts/build.sh) and WebKitWebDriver (scripts/setup.sh installs both).
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=${BUILD:-$ROOT/build}
DATA=${DATA:-/tmp/gw-bench/in_app}
mkdir -p "$DATA/small" "$DATA/big"
cmake --build "$BUILD" --target gw_table_bench_tool >/dev/null
TOOL=$BUILD/gw_table_bench_tool
[ -s "$DATA/small/data.csv" ] || "$TOOL" generate "$DATA/small" 10000
[ -s "$DATA/big/data.csv" ] || "$TOOL" generate "$DATA/big" 3000000
cat "$DATA/big/data.csv" "$DATA/big/data.parquet" > /dev/null  # cached
export GRIDWREN_BINARY=${GRIDWREN_BINARY:-$BUILD/gridwren}
export BENCH_SMALL_CSV=$DATA/small/data.csv BENCH_PARQUET=$DATA/big/data.parquet BENCH_CSV=$DATA/big/data.csv
export BENCH_OUT=$ROOT/bench/results/in_app.md
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
exec "$ROOT/tests/e2e/own_display.sh" dbus-run-session -- "$ROOT/third_party/node/bin/node" "$ROOT/bench/workspace/in_app.bench.mjs"
