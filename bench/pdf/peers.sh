#!/usr/bin/env bash
# The text of a long PDF read by Tessaro (tessaro-cli dump: the helper's text model, sent over
# and written out as JSON) against pdftotext and `mutool draw -F txt`, in the same run, on all
# cores and on one. Uses farm-bench when it is there (ratios taken pair by pair), else a plain
# median of five runs. Usage: bench/pdf/peers.sh [BUILD_DIR] [FILE.pdf]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
pdf=${2:-}
if [ -z "$pdf" ]; then
  pdf="$build/long/lungo-originale.pdf"
  [ -f "$pdf" ] || python3 scripts/make-samples.py --long 920 "$build/long"
fi
ours="$build/bin/tessaro-cli dump $pdf --json"
peers=()
command -v pdftotext >/dev/null && peers+=("pdftotext $pdf /dev/null")
command -v mutool >/dev/null && peers+=("mutool draw -F txt -o /dev/null $pdf")
[ ${#peers[@]} -gt 0 ] || { echo "neither pdftotext (poppler-utils) nor mutool (mupdf-tools)"; exit 0; }

median() { # COMMAND...: median wall seconds of five runs
  local t=()
  for _ in 1 2 3 4 5; do
    local s e
    s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N)
    t+=("$(awk "BEGIN{print $e - $s}")")
  done
  printf '%s\n' "${t[@]}" | sort -n | sed -n 3p
}

for pin in "" 0; do
  if [ -n "$pin" ]; then where="on cpu $pin"; else where="on all cores"; fi
  echo "== reading $(basename "$pdf") $where"
  for peer in "${peers[@]}"; do
    if command -v farm-bench >/dev/null; then
      farm-bench -n 5 ${pin:+--pin $pin} --vs "$peer" -- $ours | grep -E '^(A|B) = |wall|peak'
    else
      run=(); [ -n "$pin" ] && run=(taskset -c "$pin")
      a=$(median "${run[@]}" $ours); b=$(median "${run[@]}" $peer)
      printf 'ours %.3f s  %s %.3f s  ratio %.2f\n' "$a" "${peer%% *}" "$b" "$(awk "BEGIN{print $a / $b}")"
    fi
  done
done
