#!/usr/bin/env bash
# Builds the front end, then the host with the front end embedded.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
(cd frontend && ../third_party/node/bin/npm run --silent build)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGW_FEATURES=all -DGW_TESTS=all >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
