#!/usr/bin/env bash
# Scenario: crafted files that once cost the engine seconds or gigabytes, edited as a job does
# (set /Title and /Author, write a new file): quillark-bench-setinfo against `mutool run` with the
# same edit and qpdf's plain rewrite, each writing into an empty folder.
#   shared-length  5,000 streams whose /Length all name one 4 MB object (CRLF object ends)
#   nul-run        one object holding a run of NUL bytes, copied unedited (HOSTILE_NUL_MB, 1536)
#   sparse         a tiny file whose information dictionary is object number 8,388,606
# Targets: our time within 2 x mutool's; peak memory under 64 MiB where objects are copied
# unedited (shared-length, nul-run), whatever their size.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/measure.bash"
bin=${QUILLARK_BENCH_BIN:?QUILLARK_BENCH_BIN names the folder of the bench programs}
data=${QUILLARK_BENCH_DATA:-$here/../build-bench/bench-data}/hostile
ours="$bin/quillark-bench-setinfo"
nul_mb=${HOSTILE_NUL_MB:-1536}
mkdir -p "$data"

# ---- Inputs (cached; rebuilt when the NUL run's size changes) ----
if [ ! -s "$data/sparse.pdf" ] || [ "$(cat "$data/nul-mb" 2>/dev/null)" != "$nul_mb" ]; then
  echo "building the crafted inputs (once)"
  "$bin/quillark-bench-make-hostile" "$data" "$nul_mb"
  echo "$nul_mb" > "$data/nul-mb"
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fresh_outputs="$(q rm -rf "$out/ours" "$out/mutool" "$out/qpdf.pdf"); $(q mkdir -p "$out/ours" "$out/mutool")"

for name in shared-length nul-run sparse; do
  input="$data/$name.pdf"
  run_ours="$(q "$ours" "Bench Title" "Bench Author" "$out/ours" "$input")"
  run_mutool="$(q mutool run "$here/pdf_setinfo.js" "Bench Title" "Bench Author" "$out/mutool" "$input")"
  run_qpdf="$(q qpdf "$input" "$out/qpdf.pdf")"
  # The result is checked once: a fast but wrong run does not count.
  eval "$fresh_outputs"; eval "$run_ours"
  qpdf --check "$out/ours/$name.pdf" >/dev/null || { echo "$name: our output fails qpdf --check"; exit 1; }
  pdfinfo "$out/ours/$name.pdf" | grep -q '^Title: *Bench Title' || { echo "$name: our output lacks the title"; exit 1; }
  t_ours=$(seconds "$run_ours"); t_mutool=$(seconds "$run_mutool"); t_qpdf=$(seconds "$run_qpdf")
  m_ours=$(peak "$run_ours"); m_mutool=$(peak "$run_mutool"); m_qpdf=$(peak "$run_qpdf")
  echo "$name ($(du -m "$input" | cut -f1) MB), seconds (peak MiB):"
  echo "  ours   $(secs "$t_ours") ($m_ours)"
  echo "  mutool $(secs "$t_mutool") ($m_mutool)"
  echo "  qpdf   $(secs "$t_qpdf") ($m_qpdf)"
  check "ours / mutool" "$(ratio "$t_ours" "$t_mutool")" 2
  if [ "$name" != sparse ]; then check "ours peak MiB" "$m_ours" 64; fi
done
