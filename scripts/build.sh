#!/usr/bin/env bash
# Builds the front end, then the host with the front end embedded.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
(cd frontend && ../third_party/node/bin/npm run --silent build)
# ccache (when set up) keeps object files across clean clones and worktrees of
# this repository; paths below the clone are hashed relative to it.
LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Optimised, with line tables only (-g1): backtraces name every function, file and line, and a cold build
# takes a third less time than with full debug information. A build for stepping through variables:
# cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug.
OPTIMISED="-O2 -g1 -DNDEBUG"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$OPTIMISED" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$OPTIMISED" -DGW_FEATURES=all -DGW_TESTS=all "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
