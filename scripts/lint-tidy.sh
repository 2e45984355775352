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

tidy=$(command -v clang-tidy-22 || command -v clang-tidy || command -v clang-tidy-14 || true)
if [ -z "$tidy" ]; then
  echo "clang-tidy is not installed: run scripts/setup.sh" >&2
  exit 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "$build/compile_commands.json is missing: configure the build with CMake first" >&2
  exit 2
fi

# The translation units under the given prefixes, each with its cache key
# (scripts/lint/tidy_units.py says what the key covers). A unit whose key once
# passed is not checked again; the cache lives in the user's cache folder, so
# clean clones on the same machine share it.
cache=${LINT_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/gridwren/lint-tidy}
mkdir -p "$cache"
tidy_version=$("$tidy" --version | grep -o 'version [0-9.]*')
listing=$(python3 "$root/scripts/lint/tidy_units.py" "$build/compile_commands.json" "$root" "$build" \
  "$tidy_version" "${prefixes[@]}")
if [ -z "$listing" ]; then
  echo "no sources under ${prefixes[*]} in $build/compile_commands.json" >&2
  exit 2
fi
count=$(printf '%s\n' "$listing" | wc -l)
todo=$(while read -r key path; do
  [ "$key" != "-" ] && [ -e "$cache/$key" ] && continue
  printf '%s %s\n' "$key" "$path"
done <<<"$listing")
pending=0
[ -n "$todo" ] && pending=$(printf '%s\n' "$todo" | wc -l)
echo "clang-tidy ($tidy_version): $count files, $((count - pending)) unchanged since they passed, $pending to check, $jobs at a time"

# Each file's output is held until it finishes so that two runs never
# interleave their lines; a file without findings prints nothing.
export tidy build cache
check_one='key=${1%% *}; file=${1#* }
if out=$("$tidy" -p "$build" --quiet "$file" 2>&1) && ! grep -q "warning:\|error:" <<<"$out"; then
  [ "$key" = "-" ] || : >"$cache/$key"
  exit 0
fi
printf "%s\n" "$out" | grep -v "warnings\? generated\.$"; exit 1'
start=$(date +%s)
if [ -z "$todo" ] || printf '%s\n' "$todo" | xargs -d '\n' -P "$jobs" -n 1 bash -c "$check_one" check; then
  echo "clang-tidy: no findings in $count files ($(($(date +%s) - start)) s)"
else
  echo "clang-tidy: findings above (checks in $root/.clang-tidy; $(($(date +%s) - start)) s)" >&2
  exit 1
fi
