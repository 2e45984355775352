#!/usr/bin/env bash
# Start-up of the real app: process start to the first painted frame of the
# shell's first screen, several cold starts with empty data folders.
# Writes bench/results/startup.md (or BENCH_OUT).
#
#   bench/startup/run.sh
#   RUNS=3 GRIDWREN_BINARY=build/gridwren bench/startup/run.sh
#
# Needs a display (run under xvfb-run and dbus-run-session) and WebKitWebDriver.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
mkdir -p "$ROOT/bench/results"
GRIDWREN_BINARY=${GRIDWREN_BINARY:-$ROOT/build/gridwren} BENCH_OUT=${BENCH_OUT:-$ROOT/bench/results/startup.md} \
  "$ROOT/third_party/node/bin/node" "$ROOT/bench/startup/first_screen.bench.mjs"
