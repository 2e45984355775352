#!/usr/bin/env bash
# Sets up, builds and starts Grid Wren. Without a display it starts a virtual
# one (Xvfb), and without a session bus a private one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
bash scripts/install-desktop-entry.sh build/gridwren
cmd=(./build/gridwren "$@")
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then cmd=(dbus-run-session -- "${cmd[@]}"); fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting Grid Wren on a virtual display (Xvfb)"
  cmd=(xvfb-run -a -s "-screen 0 1600x1000x24" "${cmd[@]}")
fi
exec "${cmd[@]}"
