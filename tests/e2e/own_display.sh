#!/bin/sh
# Runs a command on a virtual display of its own, so end-to-end tests can run
# side by side: a window another test maps can never take this one's keyboard
# focus or lie under its pointer. Xvfb picks a free display number itself
# (-displayfd); `xvfb-run -a` can hand two tests started at once the same one.
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/gw-display-XXXXXX")
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$scratch"' EXIT
tries=0
until [ -s "$scratch/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "own_display.sh: Xvfb did not start" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$scratch/display")"
export DISPLAY
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit "$status"
