#!/usr/bin/env bash
# Scenario: the whole job (quillark-bench-job: a fixed workflow in which every step has work) on
# one large many-page PDF and on 500 small ones in one process, against cp (the floor), qpdf doing
# what it can of the same edits (the rotation) and `mutool run` doing all of them. Prints each
# figure and the ratios against the targets. Then the peak memory alone on a document four times
# the large one (400,000 pages): it must not grow with the document.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/measure.bash"
bin=${QUILLARK_BENCH_BIN:?QUILLARK_BENCH_BIN names the folder of the bench programs}
data=${QUILLARK_BENCH_DATA:-$here/../build-bench/bench-data}
ours="$bin/quillark-bench-job"
mkdir -p "$data"
source "$here/inputs.bash"
small=("$data"/small/*.pdf)
big4="$data/big4.pdf"
if [ ! -s "$big4" ]; then
  echo "building the 400,000-page input (once)"
  qpdf --empty --object-streams=disable --pages "$data/big.pdf" "$data/big.pdf" "$data/big.pdf" "$data/big.pdf" -- "$data/big4.tmp.pdf"
  mv "$data/big4.tmp.pdf" "$big4"
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fresh_outputs="$(q rm -rf "$out/ours" "$out/mutool" "$out/qpdf" "$out/cp"); $(q mkdir -p "$out/ours" "$out/mutool" "$out/qpdf" "$out/cp")"
eval "$fresh_outputs"

big="$data/big.pdf"
run_ours_big="$(q "$ours" "$out/ours" "$big")"
run_cp_big="$(q cp "$big" "$out/cp/big.pdf")"
run_qpdf_big="$(q qpdf --rotate=90 "$big" "$out/qpdf/big.pdf")"
run_mutool_big="$(q mutool run "$here/pdf_job.js" "$out/mutool" "$big")"
run_ours_small="$(q "$ours" "$out/ours" "${small[@]}")"
run_cp_small="$(q cp "${small[@]}" "$out/cp")"
run_mutool_small="$(q mutool run "$here/pdf_job.js" "$out/mutool" "${small[@]}")"

# The result is checked once: a fast but wrong run does not count.
eval "$run_ours_big" | tail -1
qpdf --check "$out/ours/big.pdf" >/dev/null || { echo "our output fails qpdf --check"; exit 1; }
[ "$(qpdf --show-npages "$out/ours/big.pdf")" = "$(qpdf --show-npages "$big")" ] || { echo "our output lost pages"; exit 1; }
pdfinfo "$out/ours/big.pdf" | grep -q '^Page rot: *90' || { echo "our output is not rotated"; exit 1; }
pdfinfo "$out/ours/big.pdf" | grep -q '^Title: *Bench big' || { echo "our output lacks the title"; exit 1; }

echo "input: $(du -m "$big" | cut -f1) MB, $(qpdf --show-npages "$big") pages; ${#small[@]} small files"
t_ours=$(seconds "$run_ours_big"); t_cp=$(seconds "$run_cp_big")
t_qpdf=$(seconds "$run_qpdf_big"); t_mutool=$(seconds "$run_mutool_big")
m_ours=$(peak "$run_ours_big"); m_mutool=$(peak "$run_mutool_big")
echo "large file, seconds (peak MiB):"
echo "  ours   $(secs "$t_ours") ($m_ours)"
echo "  cp     $(secs "$t_cp")"
echo "  qpdf   $(secs "$t_qpdf") (rotation only)"
echo "  mutool $(secs "$t_mutool") ($m_mutool)"
check "ours / cp" "$(ratio "$t_ours" "$t_cp")" 4
check "ours / mutool" "$(ratio "$t_ours" "$t_mutool")" 0.5
echo "  ours / qpdf: $(ratio "$t_ours" "$t_qpdf")"
check "ours peak MiB" "$m_ours" 64

s_ours=$(seconds "$run_ours_small"); s_cp=$(seconds "$run_cp_small"); s_mutool=$(seconds "$run_mutool_small")
sm_ours=$(peak "$run_ours_small")
echo "500 small files, seconds (peak MiB):"
echo "  ours   $(secs "$s_ours") ($sm_ours)"
echo "  cp     $(secs "$s_cp")"
echo "  mutool $(secs "$s_mutool")"
check "ours / mutool" "$(ratio "$s_ours" "$s_mutool")" 0.5
check "ours peak MiB" "$sm_ours" 64

run_ours_big4="$(q "$ours" "$out/ours" "$big4")"
m_ours4=$(peak "$run_ours_big4")
[ "$(qpdf --show-npages "$out/ours/big4.pdf")" = "$(qpdf --show-npages "$big4")" ] || { echo "our output of big4.pdf lost pages"; exit 1; }
echo "$(du -m "$big4" | cut -f1) MB, $(qpdf --show-npages "$big4") pages, peak MiB:"
echo "  ours   $m_ours4"
check "ours peak MiB" "$m_ours4" 64
