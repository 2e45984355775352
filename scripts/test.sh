#!/usr/bin/env bash
# Sets up, builds and runs every test: host unit and integration tests, the
# front end's tests and the end-to-end tests, under a virtual display and a
# private session bus that this script starts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
export BUILD_DIR=${BUILD_DIR:-build}
# No test may depend on the caller's desktop, keyring or folders.
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
exec xvfb-run -a -s "-screen 0 1600x1000x24" \
  dbus-run-session -- ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 --timeout 900 "$@"
