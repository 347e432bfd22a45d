#!/usr/bin/env bash
# Scenario: a watched folder (quillark-bench-watch: a headless window on the real clock, watching
# a folder that the files are dropped into) against a folder run (quillark-bench-folder: Process
# Folder...) over the same 300 small PDFs, with the same workflow, measured in the same run. The
# watch takes every file that is ready at each poll, so it should cost little more than the
# folder run plus the wait for a poll; target: the watch within 1.5 x the folder run + the settle
# period (3 s). RUNS sets the number of runs of each (default 5).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/measure.bash"
bin=${QUILLARK_BENCH_BIN:?QUILLARK_BENCH_BIN names the folder of the bench programs}
data=${QUILLARK_BENCH_DATA:-$here/../build-bench/bench-data}
mkdir -p "$data"
source "$here/inputs.bash"
count=300
settle=3

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/in"
# The first $count small inputs, in one folder for both programs.
find "$data/small" -name '*.pdf' | LC_ALL=C sort | head -n "$count" | while read -r f; do cp "$f" "$out/in/"; done
fresh_outputs="$(q rm -rf "$out/folder" "$out/watch" "$out/dropped"); $(q mkdir -p "$out/folder" "$out/watch" "$out/dropped")"
eval "$fresh_outputs"
run_seconds() {  # command; the time the program measures itself
  eval "$fresh_outputs"
  eval "$1" | tail -1 | awk '{ for (i = 1; i < NF; i++) if ($i == "seconds") print $(i + 1) }'
}
median() { LC_ALL=C sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.6f", m }'; }

run_folder="$(q "$bin/quillark-bench-folder" "$out/folder" "$out/in")"
run_watch="$(q "$bin/quillark-bench-watch" "$out/watch" "$out/dropped" "$out/in")"

# Checked once: every dropped file has its output and got ".done", and a sample passes qpdf.
eval "$fresh_outputs"
eval "$run_watch" | tail -1
[ "$(ls "$out/watch" | wc -l)" = "$count" ] || { echo "the watch missed inputs"; exit 1; }
[ "$(ls "$out/dropped" | grep -c '\.pdf\.done$')" = "$count" ] || { echo "the watch left inputs unmarked"; exit 1; }
for f in $(ls "$out/watch" | sed -n '1p;150p;300p'); do
  qpdf --check "$out/watch/$f" >/dev/null || { echo "$f fails qpdf --check"; exit 1; }
done

runs=${RUNS:-5}
: >"$out/folder.times"; : >"$out/watch.times"
for ((i = 0; i < runs; i++)); do
  if ((i % 2 == 0)); then
    f=$(run_seconds "$run_folder"); w=$(run_seconds "$run_watch")
  else
    w=$(run_seconds "$run_watch"); f=$(run_seconds "$run_folder")
  fi
  echo "$f" >>"$out/folder.times"; echo "$w" >>"$out/watch.times"
done
t_folder=$(median <"$out/folder.times"); t_watch=$(median <"$out/watch.times")
m_folder=$(peak "$run_folder"); m_watch=$(peak "$run_watch")
echo "$count small files dropped into a watched folder, seconds (peak MiB), medians of $runs runs taking turns:"
echo "  folder run $(secs "$t_folder") ($m_folder)"
echo "  watch      $(secs "$t_watch") ($m_watch)"
echo "  watch / folder run: $(ratio "$t_watch" "$t_folder")"
limit=$(awk -v f="$t_folder" -v s="$settle" 'BEGIN { printf "%.3f", 1.5 * f + s }')
check "watch, seconds (1.5 x folder run + ${settle} s settle)" "$(secs "$t_watch")" "$limit"
