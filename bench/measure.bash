# Measuring helpers of the benchmark scenarios (sourced). They read `out` (the scenario's scratch
# folder) and `fresh_outputs` (a command that empties the output folders) when called;
# `default_runs` sets the hyperfine runs when RUNS is not given (3 unless a scenario says).
export LC_ALL=C  # the figures are read and written with a decimal point
q() { printf '%q ' "$@"; }
seconds() {  # mean wall time of a command over a few runs, each writing into empty output folders
  local json="$out/timing.json"
  hyperfine --style none --warmup 1 --runs "${RUNS:-${default_runs:-3}}" --prepare "$fresh_outputs" \
    --export-json "$json" "$1" >/dev/null
  grep -m1 '"mean"' "$json" | sed -E 's/.*"mean": *([0-9.eE+-]+).*/\1/'
}
peak() {  # peak resident memory of a command, MiB, writing into empty output folders
  eval "$fresh_outputs"
  /usr/bin/time -f '%M' bash -c "$1" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
secs() { awk -v a="$1" 'BEGIN { printf "%.3f", a }'; }
check() {  # label, value, limit
  if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then echo "  $1: $2 (target <= $3) ok"; else echo "  $1: $2 (target <= $3) MISSED"; fi
}
