#!/usr/bin/env bash
# Scenario: a watched folder as a user runs it. The real program (quillark, from the same build as
# the bench programs) opens a saved workflow file whose "Run workflow when opened" starts the watch,
# on Qt's offscreen platform (which paints the window as a screen would), with a private config and
# state folder, so that its record of its own outputs is read and written as it would be. N small
# PDFs are dropped into the watched folder (copied by one cp, each closed by its writer); the time
# runs from the first drop until every input has its ".done" mark (the output is written before
# the mark), seen by polling the folder every POLL seconds. The same run times `mutool run` making
# the same edits on the same files in one process, and a folder run: quillark-bench-folder, Process
# Folder... on a headless window with the same workflow, since the real program's folder dialog
# cannot be answered from a script.
# Targets: WATCH_SMALL files within the first poll (1 s) + 3 x mutool's time; the time per 1,000
# files at WATCH_LARGE no more than 1.3 x the time per 1,000 at WATCH_SMALL; the folder run within
# 3 x mutool's time.
#   WATCH_SMALL (default 1000), WATCH_LARGE (default 6000; 0 skips it), RUNS (default 3): sizes and
#   runs of each, medians compared. POLL (default 0.1): the script's look at the folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/measure.bash"
bin=${QUILLARK_BENCH_BIN:?QUILLARK_BENCH_BIN names the folder of the bench programs}
data=${QUILLARK_BENCH_DATA:-$here/../build-bench/bench-data}
program=${QUILLARK_PROGRAM:-$bin/../quillark}
mkdir -p "$data"
source "$here/inputs.bash"
small_count=${WATCH_SMALL:-1000}
large_count=${WATCH_LARGE:-6000}
runs=${RUNS:-3}
poll=${POLL:-0.1}
first_poll=1
[ -x "$program" ] || { echo "no program at $program"; exit 1; }

out=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$out"
}
trap cleanup EXIT
sources=("$data"/small/*.pdf)

# COUNT distinct inputs in a folder: the small files, copied again under new names past the first 500.
make_inputs() {  # folder, count
  mkdir -p "$1"
  local i=0 round=0
  while ((i < $2)); do
    for f in "${sources[@]}"; do
      ((i < $2)) || break
      local name; name=$(basename "$f" .pdf)
      if ((round == 0)); then cp "$f" "$1/$name.pdf"; else cp "$f" "$1/$name-$round.pdf"; fi
      i=$((i + 1))
    done
    round=$((round + 1))
  done
}

# The program's paths: the disk "Computer", then the names joined by ":".
colon_folder() { printf 'Computer%s' "$(printf '%s/' "$1" | sed 's#:#\x01#g; s#/#:#g; s#\x01#/#g')"; }

# The job bench's workflow (every step has work), watching WATCH, writing into DEST, the input
# left where it is (marked ".done"), started when the file is opened.
write_workflow() {  # file, watch folder, destination folder
  cat >"$1" <<EOF
Quillark
Source=$(colon_folder "$2")
Destination=$(colon_folder "$3")
InputType=Watching folder
OutputType=Destination folder
OutputAs=\$F
LeaveSource
RunWorkflow
InfoDictKey=Title s Bench \$f
InfoDictKey=Author s Quillark
InfoDictKey=Subject s =Uppercase("\$f")
InfoDictKey=Pages s \$P pages
PageMode=Outlines
OpenActionPage=1
OpenActionSetting=Fit
Bookmark=1 1 1 null Start
Bookmark=2 1 1 null Überblick
Bookmark=1 1 1 null End
Pagelabel=0 X 1 
Pagelabel=1 D 1 P-
CropBox=\$vmboxl \$vmboxb \$vmboxr \$vmboxt
Rotate=90
Transitions=Dissolve
TransDuration=2
EOF
}

done_count() { local n=0 f; for f in "$1"/*.done; do [ -e "$f" ] && n=$((n + 1)); done; echo "$n"; }

# Waits until FOLDER holds COUNT ".done" files; fails after a limit.
wait_done() {  # folder, count, limit in seconds
  local deadline=$((SECONDS + $3))
  until [ "$(done_count "$1")" -ge "$2" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended early:"; tail -n 20 "$out/stderr"; exit 1; }
    [ "$SECONDS" -lt "$deadline" ] || { echo "timed out: $(done_count "$1") of $2 inputs done"; exit 1; }
    sleep "$poll"
  done
}

# One watch of COUNT files from a fresh start: prints the seconds from the first drop to the last
# ".done". A first file, dropped and done before the timing starts, shows the watch is running.
watch_once() {  # count
  local run="$out/run"
  rm -rf "$run" && mkdir -p "$run/watch" "$run/out" "$run/config" "$run/state" "$run/home"
  write_workflow "$run/Bench.pwf" "$run/watch" "$run/out"
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$run/home" XDG_CONFIG_HOME="$run/config" \
    XDG_STATE_HOME="$run/state" "$program" "$run/Bench.pwf" 2>"$out/stderr" &
  pid=$!
  cp "${sources[0]}" "$run/watch/warm-up.pdf"
  wait_done "$run/watch" 1 60
  local started ended
  started=$(date +%s.%N)
  cp "$out/inputs-$1"/*.pdf "$run/watch/"
  wait_done "$run/watch" $(($1 + 1)) $((60 + $1 / 10))
  ended=$(date +%s.%N)
  # The program has no quit command a script can give on the offscreen platform; at this point
  # no job runs and every output and its record are written, so it is ended by SIGTERM.
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 143 ] || { echo "the program ended with status $status"; tail -n 20 "$out/stderr"; exit 1; }
  [ "$(ls "$run/out" | wc -l)" = $(($1 + 1)) ] || { echo "$(ls "$run/out" | wc -l) outputs for $(($1 + 1)) inputs"; exit 1; }
  local f
  for f in $(ls "$run/out" | sed -n '1p;$p'); do
    qpdf --check "$run/out/$f" >/dev/null || { echo "$f fails qpdf --check"; exit 1; }
    pdfinfo "$run/out/$f" | grep -q '^Page rot: *90' || { echo "$f is not rotated"; exit 1; }
  done
  awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.6f\n", b - a }'
}
median() { LC_ALL=C sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.6f", m }'; }

sizes=("$small_count")
((large_count > 0)) && sizes+=("$large_count")
for n in "${sizes[@]}"; do make_inputs "$out/inputs-$n" "$n"; done

# mutool, one process for the small set, and the folder run over the same files.
fresh_outputs="$(q rm -rf "$out/mutool" "$out/folder"); $(q mkdir -p "$out/mutool" "$out/folder")"
eval "$fresh_outputs"
small_inputs=("$out/inputs-$small_count"/*.pdf)
run_mutool="$(q mutool run "$here/pdf_job.js" "$out/mutool" "${small_inputs[@]}")"
run_folder="$(q "$bin/quillark-bench-folder" "$out/folder" "$out/inputs-$small_count")"
t_mutool=$(seconds "$run_mutool")
folder_seconds() {
  eval "$fresh_outputs"
  eval "$run_folder" | tail -1 | awk '{ for (i = 1; i < NF; i++) if ($i == "seconds") print $(i + 1) }'
}
: >"$out/folder.times"
for ((i = 0; i < runs; i++)); do folder_seconds >>"$out/folder.times"; done
t_folder=$(median <"$out/folder.times")

declare -A t_watch
for n in "${sizes[@]}"; do
  : >"$out/watch-$n.times"
  for ((i = 0; i < runs; i++)); do watch_once "$n" >>"$out/watch-$n.times"; done
  t_watch[$n]=$(median <"$out/watch-$n.times")
done

echo "small files, seconds, medians of $runs runs (the watch: the real program, offscreen, from the first drop to the last \".done\"):"
echo "  mutool, one process, $small_count files  $(secs "$t_mutool")"
echo "  folder run (headless), $small_count files $(secs "$t_folder")"
for n in "${sizes[@]}"; do
  echo "  watch, $n files                $(secs "${t_watch[$n]}")  ($(awk -v t="${t_watch[$n]}" -v n="$n" 'BEGIN { printf "%.3f", t * 1000 / n }') s per 1,000; runs: $(paste -sd' ' "$out/watch-$n.times"))"
done
limit=$(awk -v m="$t_mutool" -v p="$first_poll" 'BEGIN { printf "%.3f", p + 3 * m }')
check "watch, $small_count files, seconds (first poll ${first_poll} s + 3 x mutool)" "$(secs "${t_watch[$small_count]}")" "$limit"
if ((large_count > 0)); then
  per_small=$(awk -v t="${t_watch[$small_count]}" -v n="$small_count" 'BEGIN { print t / n }')
  per_large=$(awk -v t="${t_watch[$large_count]}" -v n="$large_count" 'BEGIN { print t / n }')
  check "watch, time per file at $large_count / at $small_count" "$(ratio "$per_large" "$per_small")" 1.3
fi
check "folder run / mutool, time" "$(ratio "$t_folder" "$t_mutool")" 3
