#!/usr/bin/env bash
# Scenario: a folder run (quillark-bench-folder: Process Folder... on a headless window) over the
# 500 small PDFs, against the job bench (quillark-bench-job) doing the same jobs on the same files
# in one process, measured in the same run, both inline. The ratio is the folder run's own cost;
# target 1.2. RUNS sets the number of runs of each (default 15).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/measure.bash"
bin=${QUILLARK_BENCH_BIN:?QUILLARK_BENCH_BIN names the folder of the bench programs}
data=${QUILLARK_BENCH_DATA:-$here/../build-bench/bench-data}
mkdir -p "$data"
source "$here/inputs.bash"
small=("$data"/small/*.pdf)

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fresh_outputs="$(q rm -rf "$out/folder" "$out/job"); $(q mkdir -p "$out/folder" "$out/job")"
eval "$fresh_outputs"
# The two programs take turns, run by run and in alternating order, so that the machine's changing
# load falls on both alike, and their medians are compared: a run of one in a busy moment moves
# neither figure much. Each run first clears its own output folder, so that both follow the same
# deletions. The time is the one each program measures itself, over the same span (the window, its
# workflow, the jobs and, for the folder run, the walk): the job bench's 500 file names on its
# command line cost the shell and the exec a millisecond that is no part of either run.
run_seconds() {  # output folder, command
  rm -rf "$1" && mkdir -p "$1"
  eval "$2" | tail -1 | awk '{ for (i = 1; i < NF; i++) if ($i == "seconds") print $(i + 1) }'
}
median() { LC_ALL=C sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.6f", m }'; }

run_folder="$(q "$bin/quillark-bench-folder" "$out/folder" "$data/small")"
run_job="$(q "$bin/quillark-bench-job" "$out/job" "${small[@]}")"

# Checked once: every input has its output, and a sample passes the outside tools.
eval "$run_folder" | tail -1
[ "$(ls "$out/folder" | wc -l)" = "${#small[@]}" ] || { echo "the folder run missed inputs"; exit 1; }
for input in "${small[0]}" "${small[${#small[@]} / 2]}" "${small[${#small[@]} - 1]}"; do
  f="$out/folder/$(basename "$input")"
  qpdf --check "$f" >/dev/null || { echo "$f fails qpdf --check"; exit 1; }
  pdfinfo "$f" | grep -q '^Page rot: *90' || { echo "$f is not rotated"; exit 1; }
done

runs=${RUNS:-15}
run_seconds "$out/job" "$run_job" >/dev/null  # the check above warmed the folder run up; this, the job bench
: >"$out/folder.times"; : >"$out/job.times"; : >"$out/ratios"
for ((i = 0; i < runs; i++)); do
  if ((i % 2 == 0)); then
    f=$(run_seconds "$out/folder" "$run_folder"); j=$(run_seconds "$out/job" "$run_job")
  else
    j=$(run_seconds "$out/job" "$run_job"); f=$(run_seconds "$out/folder" "$run_folder")
  fi
  echo "$f" >>"$out/folder.times"; echo "$j" >>"$out/job.times"
  awk -v a="$f" -v b="$j" 'BEGIN { printf "%.3f\n", a / b }' >>"$out/ratios"
done
t_folder=$(median <"$out/folder.times"); t_job=$(median <"$out/job.times")
m_folder=$(peak "$run_folder"); m_job=$(peak "$run_job")
echo "${#small[@]} small files, seconds (peak MiB), medians of $runs runs taking turns:"
echo "  folder run $(secs "$t_folder") ($m_folder)"
echo "  job bench  $(secs "$t_job") ($m_job)"
echo "  folder run / job bench, run by run: $(LC_ALL=C sort -g "$out/ratios" | sed -n '1p;$p' | paste -sd' ' | sed 's/ / to /')"
check "folder run / job bench, time" "$(ratio "$t_folder" "$t_job")" 1.2
check "folder run / job bench, memory" "$(ratio "$m_folder" "$m_job")" 1.2
