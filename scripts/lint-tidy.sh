#!/usr/bin/env bash
# clang-tidy with the checked-in .clang-tidy over the host's sources, as the
# build compiled them (its compile_commands.json). Two files at a time (the
# machines we build on have two cores); prints only the files with findings
# and fails if there is any, or if there is nothing to check.
#   scripts/lint-tidy.sh <build-dir> [path prefix under the repository ...]
# e.g. scripts/lint-tidy.sh build-host src/facilities/fs
# LINT_JOBS overrides the number of files checked at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: lint-tidy.sh <build-dir> [path prefix ...]}
shift
build=$(cd "$build" && pwd)
prefixes=("$@")
[ ${#prefixes[@]} -eq 0 ] && prefixes=(src/)
jobs=${LINT_JOBS:-2}

tidy=$(command -v clang-tidy || command -v clang-tidy-14 || true)
if [ -z "$tidy" ]; then
  echo "clang-tidy is not installed: run scripts/setup.sh" >&2
  exit 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "$build/compile_commands.json is missing: configure the build with CMake first" >&2
  exit 2
fi

# The translation units under the given prefixes, each once (a file built into
# two targets appears twice in the database); a file deleted since the build was
# configured is no longer part of it.
files=$(python3 - "$build/compile_commands.json" "$root" "${prefixes[@]}" <<'EOF'
import json, os, sys
db, root, prefixes = sys.argv[1], sys.argv[2], sys.argv[3:]
wanted = [os.path.join(root, p) for p in prefixes]
seen = set()
for entry in json.load(open(db)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path not in seen and os.path.isfile(path) and any(path.startswith(w) for w in wanted):
        seen.add(path)
        print(path)
EOF
)
if [ -z "$files" ]; then
  echo "no sources under ${prefixes[*]} in $build/compile_commands.json" >&2
  exit 2
fi
count=$(printf '%s\n' "$files" | wc -l)
echo "clang-tidy ($("$tidy" --version | grep -o 'version [0-9.]*')): $count files, $jobs at a time"

# Each file's output is held until it finishes so that two runs never
# interleave their lines; a file without findings prints nothing.
export tidy build
check_one='out=$("$tidy" -p "$build" --quiet "$1" 2>&1) && ! grep -q "warning:\|error:" <<<"$out" && exit 0
printf "%s\n" "$out" | grep -v "warnings\? generated\.$"; exit 1'
start=$(date +%s)
if printf '%s\n' "$files" | xargs -d '\n' -P "$jobs" -n 1 bash -c "$check_one" check; then
  echo "clang-tidy: no findings in $count files ($(($(date +%s) - start)) s)"
else
  echo "clang-tidy: findings above (checks in $root/.clang-tidy; $(($(date +%s) - start)) s)" >&2
  exit 1
fi
