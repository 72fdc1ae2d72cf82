#!/usr/bin/env bash
# Whole-process time of `vesk convert` against iconv and uconv on one 256 MiB UTF-8 file
# (mixed ASCII, Latin, Cyrillic, CJK and emoji text), UTF-8 to UTF-16LE, output discarded.
#   bash bench/tool_bench.sh [path/to/vesk] [runs]
set -euo pipefail
vesk=${1:-build/bench/bin/vesk}
runs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A deterministic corpus: words drawn from a fixed list by a fixed linear congruential sequence.
LC_ALL=C awk 'BEGIN {
  split("hello world caf\303\251 na\303\257ve \320\277\321\200\320\270\320\262\320\265\321\202 \344\270\226\347\225\214 \360\237\230\200 data line", w, " ");
  s = 12345; out = ""; total = 0; limit = 256 * 1024 * 1024;
  while (total < limit) {
    line = "";
    for (i = 0; i < 12; i++) { s = (s * 1103515245 + 12345) % 2147483648; line = line w[int(s / 65536) % 9 + 1] " "; }
    line = line "\n"; printf "%s", line; total += length(line);
  }
}' >"$work/in.txt"
size=$(stat -c %s "$work/in.txt")

best() {  # best() NAME COMMAND...: the best wall time of $runs runs, in seconds
  local name=$1 t best_t=""
  shift
  for _ in $(seq "$runs"); do
    t=$( { /usr/bin/time -f %e "$@" <"$work/in.txt" >/dev/null; } 2>&1 | tail -n 1)
    if [[ -z "$best_t" ]] || awk "BEGIN{exit !($t < $best_t)}"; then best_t=$t; fi
  done
  printf '%-6s %6.2f s  %7.0f MB/s\n' "$name" "$best_t" "$(awk "BEGIN{print $size/1e6/$best_t}")"
  eval "time_$name=$best_t"
}

echo "input: $size bytes"
best vesk "$vesk" convert --from utf-8 --to utf-16le
best iconv iconv -f UTF-8 -t UTF-16LE
if command -v uconv >/dev/null; then best uconv uconv -f UTF-8 -t UTF-16LE; fi
awk "BEGIN{printf \"vesk is %.1fx iconv\n\", $time_iconv/$time_vesk}"
[[ -n "${time_uconv:-}" ]] && awk "BEGIN{printf \"vesk is %.1fx uconv\n\", $time_uconv/$time_vesk}"
# The outputs agree.
"$vesk" convert --from utf-8 --to utf-16le "$work/in.txt" -o "$work/vesk.out"
iconv -f UTF-8 -t UTF-16LE "$work/in.txt" >"$work/iconv.out"
cmp -s "$work/vesk.out" "$work/iconv.out" && echo "outputs identical" || { echo "outputs differ"; exit 1; }
