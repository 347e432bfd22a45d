#!/usr/bin/env bash
# Scenario: set /Title and /Author of PDF files and write new files, as a job does.
# Ours (quillark-bench-setinfo) against qpdf's plain rewrite, `mutool run` with the same edit,
# and cp (the floor), on one classic-xref PDF of about 90 MB and on 500 small ones (one process
# for all of them). Inputs are built once with ghostscript and qpdf and kept in a cache folder.
# Prints each figure and the ratios against the targets.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/measure.bash"
default_runs=5
bin=${QUILLARK_BENCH_BIN:?QUILLARK_BENCH_BIN names the folder of the bench programs}
data=${QUILLARK_BENCH_DATA:-$here/../build-bench/bench-data}
ours="$bin/quillark-bench-setinfo"
mkdir -p "$data"

# ---- Inputs (cached) ----
source "$here/inputs.bash"
small=("$data"/small/*.pdf)

# ---- Measuring ----
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

big="$data/big.pdf"
mkdir -p "$out/ours" "$out/mutool"
# Every tool writes new files, as a batch run does; replacing existing outputs is another case.
fresh_outputs="$(q rm -rf "$out/ours" "$out/mutool" "$out/qpdf.pdf" "$out/cp.pdf"); $(q mkdir -p "$out/ours" "$out/mutool")"
run_ours_big="$(q "$ours" "Bench Title" "Bench Author" "$out/ours" "$big")"
run_qpdf_big="$(q qpdf "$big" "$out/qpdf.pdf")"
run_mutool_big="$(q mutool run "$here/pdf_setinfo.js" "Bench Title" "Bench Author" "$out/mutool" "$big")"
run_cp_big="$(q cp "$big" "$out/cp.pdf")"
run_ours_small="$(q "$ours" "Bench Title" "Bench Author" "$out/ours" "${small[@]}")"
run_mutool_small="$(q mutool run "$here/pdf_setinfo.js" "Bench Title" "Bench Author" "$out/mutool" "${small[@]}")"

# The result is checked once: a fast but wrong run does not count.
eval "$run_ours_big"
pdfinfo "$out/ours/big.pdf" | grep -q '^Title: *Bench Title' || { echo "our output lacks the title"; exit 1; }
qpdf --check "$out/ours/big.pdf" >/dev/null || { echo "our output fails qpdf --check"; exit 1; }

echo "input: $(du -m "$big" | cut -f1) MB, $(qpdf --show-npages "$big") pages; ${#small[@]} small files"
t_ours=$(seconds "$run_ours_big"); t_qpdf=$(seconds "$run_qpdf_big")
t_mutool=$(seconds "$run_mutool_big"); t_cp=$(seconds "$run_cp_big")
m_ours=$(peak "$run_ours_big"); m_qpdf=$(peak "$run_qpdf_big"); m_mutool=$(peak "$run_mutool_big")
echo "large file, seconds (peak MiB):"
echo "  ours   $(secs "$t_ours") ($m_ours)"
echo "  qpdf   $(secs "$t_qpdf") ($m_qpdf)"
echo "  mutool $(secs "$t_mutool") ($m_mutool)"
echo "  cp     $(secs "$t_cp")"
check "ours / qpdf" "$(ratio "$t_ours" "$t_qpdf")" 0.2
check "ours / mutool" "$(ratio "$t_ours" "$t_mutool")" 0.5
check "ours / cp" "$(ratio "$t_ours" "$t_cp")" 3
check "ours peak MiB" "$m_ours" 64

s_ours=$(seconds "$run_ours_small"); s_mutool=$(seconds "$run_mutool_small")
sm_ours=$(peak "$run_ours_small")
echo "500 small files, seconds (peak MiB):"
echo "  ours   $(secs "$s_ours") ($sm_ours)"
echo "  mutool $(secs "$s_mutool")"
check "ours / mutool" "$(ratio "$s_ours" "$s_mutool")" 0.5
check "ours peak MiB" "$sm_ours" 64
