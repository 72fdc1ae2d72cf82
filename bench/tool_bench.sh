#!/usr/bin/env bash
# Whole-process time of the vesk tool beside its peers on one 256 MiB UTF-8 file (mixed ASCII,
# Latin, Cyrillic, CJK and emoji text) and its UTF-16LE form, from the page cache, output
# discarded, in one hyperfine run:
#   vesk convert UTF-8 -> UTF-16LE and UTF-16LE -> UTF-8 beside iconv (and uconv when present)
#   vesk check beside wc -l, which reads every byte too, iconv -f UTF-8 -t UTF-8 and isutf8
#   (moreutils, when present)
#   bash bench/tool_bench.sh [path/to/vesk] [runs]
set -euo pipefail
vesk=${1:-build/bench/bin/vesk}
runs=${2:-5}
command -v hyperfine >/dev/null || { echo "hyperfine (Debian package hyperfine) is needed"; exit 2; }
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
iconv -f UTF-8 -t UTF-16LE "$work/in.txt" >"$work/in16.txt"
echo "input: $(stat -c %s "$work/in.txt") bytes of UTF-8, $(stat -c %s "$work/in16.txt") of UTF-16LE"

# The outputs agree with iconv's.
"$vesk" convert -f utf-8 -t utf-16le "$work/in.txt" | cmp -s - "$work/in16.txt" || { echo "UTF-16LE output differs"; exit 1; }
"$vesk" convert -f utf-16le -t utf-8 "$work/in16.txt" | cmp -s - "$work/in.txt" || { echo "UTF-8 output differs"; exit 1; }

commands=(
  "iconv -f UTF-8 -t UTF-16LE $work/in.txt"
  "$vesk convert -f utf-8 -t utf-16le $work/in.txt"
  "iconv -f UTF-16LE -t UTF-8 $work/in16.txt"
  "$vesk convert -f utf-16le -t utf-8 $work/in16.txt"
  "wc -l $work/in.txt"
  "$vesk check $work/in.txt"
  "iconv -f UTF-8 -t UTF-8 $work/in.txt"
)
if command -v isutf8 >/dev/null; then
  commands+=("isutf8 $work/in.txt")
fi
if command -v uconv >/dev/null; then
  commands+=("uconv -f UTF-8 -t UTF-16LE $work/in.txt" "uconv -f UTF-16LE -t UTF-8 $work/in16.txt")
fi
hyperfine -N -w 1 -r "$runs" --output=null --export-json "$work/times.json" "${commands[@]}" >/dev/null
python3 - "$work/times.json" <<'PY'
import json, sys
r = {x["command"].split("/")[-1] if x["command"].startswith("/") else x["command"]: x["mean"]
     for x in json.load(open(sys.argv[1]))["results"]}
t = {(k.split()[0] + " " + " ".join(k.split()[1:-1])).strip(): v for k, v in r.items()}
for k, v in t.items(): print(f"{v:7.3f} s  {k}")
def ratio(peer, ours): return t[peer] / t[ours]
vk = [k for k in t if k.startswith("vesk") or "/vesk" in k]
print("vesk convert UTF-8 -> UTF-16LE: %.2fx iconv" % ratio("iconv -f UTF-8 -t UTF-16LE", [k for k in vk if "utf-8 -t utf-16le" in k][0]))
print("vesk convert UTF-16LE -> UTF-8: %.2fx iconv" % ratio("iconv -f UTF-16LE -t UTF-8", [k for k in vk if "utf-16le -t utf-8" in k][0]))
check = [k for k in vk if "check" in k][0]
print("vesk check: %.2fx the speed of wc -l" % ratio("wc -l", check))
print("vesk check: %.2fx iconv -f UTF-8 -t UTF-8" % ratio("iconv -f UTF-8 -t UTF-8", check))
if "isutf8" in t: print("vesk check: %.2fx isutf8" % ratio("isutf8", check))
PY
