# Sourced by the whole-process scenarios: builds, once, into $data the inputs they share:
# big.pdf, one classic-xref PDF of about 90 MB and 100,000 pages, and small/*.pdf, 500 one-page files.
if [ ! -s "$data/big.pdf" ]; then
  echo "building the 90 MB input (once; about a minute)"
  cat > "$data/text.ps" <<'PS'
/Helvetica findfont 9 scalefont setfont
1 1 200 { /i exch def
  1 1 40 { /j exch def 40 760 j 18 mul sub moveto (Line ) show j 3 string cvs show ( of page ) show
    i 5 string cvs show ( with some more words to make the content stream longer ) show
    rand 16 string cvs show } for
  showpage } for
PS
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="$data/part.pdf" "$data/text.ps"
  mkdir -p "$data/parts"
  parts=()
  for i in $(seq 1 500); do cp "$data/part.pdf" "$data/parts/p$i.pdf"; parts+=("$data/parts/p$i.pdf"); done
  # Distinct files, so that every part's objects are copied: about 400,000 objects in all.
  qpdf --empty --object-streams=disable --pages "${parts[@]}" -- "$data/big.tmp.pdf"
  mv "$data/big.tmp.pdf" "$data/big.pdf"
  rm -rf "$data/parts"
fi
if [ ! -s "$data/small/page-500.pdf" ]; then
  echo "building the 500 small inputs (once)"
  rm -rf "$data/small" && mkdir -p "$data/small"
  sed 's/1 1 200 {/1 1 500 {/' "$data/text.ps" > "$data/small.ps"
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="$data/small-all.pdf" "$data/small.ps"
  qpdf --object-streams=disable --split-pages "$data/small-all.pdf" "$data/small/page-%d.pdf"
fi
