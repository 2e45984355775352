# Shared by the table benchmarks (sourced): timing a command, figures over runs, and writing a script's own
# section of bench/results/table.md.

now_ms() { date +%s%N | awk '{printf "%.3f", $1 / 1000000}'; }

# Runs a command quietly and prints its wall time in ms; a failing command ends the benchmark.
timed() {
  local t0 t1
  t0=$(now_ms)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  t1=$(now_ms)
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f\n", b - a}'
}

# "min / median / max" of the numbers on stdin, or "–" when there are none.
spread() {
  sort -g | awk '{a[NR]=$1} END {if (NR == 0) {print "–"; exit} m = (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2; printf "%.1f / %.1f / %.1f\n", a[1], m, a[NR]}'
}
median_of() { echo "$1" | awk -F' / ' '{print $2}'; }
max_of() { echo "$1" | awk -F' / ' '{print $3}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
# "met" when the figure is at most the target (at least, with "ge" as the third argument).
verdict() { awk -v r="$1" -v t="$2" -v op="${3:-le}" 'BEGIN {ok = (op == "ge") ? (r >= t) : (r <= t); print ok ? "met" : "not met"}'; }

# Replaces the section "<!-- NAME …" … "<!-- /NAME -->" of the results file with the text given, keeping the rest
# of the file as the other scripts wrote it, and prints the section.
write_section() {
  local name=$1 section=$2 out=$3
  touch "$out"
  awk -v start="^<!-- $name" -v end="^<!-- /$name -->" '$0 ~ start {skip = 1} !skip {print} $0 ~ end {skip = 0}' "$out" |
    sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' > "$out.tmp"
  { cat "$out.tmp"; [ -s "$out.tmp" ] && echo; echo "$section"; } > "$out"
  rm -f "$out.tmp"
  echo "$section"
}
