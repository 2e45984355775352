#!/usr/bin/env bash
# Measures how long browser views take to read (get_content) and extract
# (evaluate) large pages, and where that time goes. Needs a display: runs under
# Xvfb. Writes bench/results/webview.md.
# Usage: bench/webview/run.sh [build-dir]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"

cmake --build "$build" -j2 --target webview_large_page_bench
out="$(xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$build/tests/webview/webview_large_page_bench")"
table="$(printf '%s\n' "$out" | grep '^|')"
{
  echo "# Browser views on large pages"
  echo
  echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores (load average $(cut -d' ' -f1 /proc/loadavg)) with"
  echo "\`bench/webview/run.sh\`: a real WebKitGTK view under Xvfb, never placed, pages served from 127.0.0.1."
  echo "The first column is the content script's own steps, timed in the page, as the first script after the"
  echo "load; \"in page, again\" the same steps after get_content; the bridge column is get_content minus those"
  echo "and the compaction: the transfer to the host and its JSON handling."
  echo
  printf '%s\n' "$table"
} > "$root/bench/results/webview.md"
cat "$root/bench/results/webview.md"
