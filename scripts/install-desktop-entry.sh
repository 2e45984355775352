#!/usr/bin/env bash
# Registers Grid Wren with the desktop for the current user ($XDG_DATA_HOME):
# the .desktop entry, its file types and the gridwren:// link scheme, so that
# `xdg-open table.csv` and `xdg-open 'gridwren://…'` reach the app.
# Usage: install-desktop-entry.sh [path-to-gridwren-binary]
set -euo pipefail
cd "$(dirname "$0")/.."
BINARY=$(realpath "${1:-build/gridwren}")
DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
ENTRY=app.gridwren.desktop.desktop
mkdir -p "$DATA_HOME/applications" "$DATA_HOME/mime/packages"
# Quote the program only when it needs it: xdg-open's generic fallback (no
# desktop session) runs the Exec line without removing the quotes.
EXEC=$BINARY
if [[ ! $BINARY =~ ^[A-Za-z0-9/._+-]+$ ]]; then EXEC="\"$BINARY\""; fi
sed "s|@BINARY@|$EXEC|" packaging/linux/$ENTRY.in > "$DATA_HOME/applications/$ENTRY"
cp packaging/linux/gridwren-mime.xml "$DATA_HOME/mime/packages/gridwren.xml"
update-mime-database "$DATA_HOME/mime" >/dev/null 2>&1 || true
update-desktop-database "$DATA_HOME/applications" >/dev/null 2>&1 || true
for type in text/csv application/json application/x-ndjson application/vnd.apache.parquet x-scheme-handler/gridwren; do
  XDG_DATA_HOME="$DATA_HOME" xdg-mime default "$ENTRY" "$type"
done
