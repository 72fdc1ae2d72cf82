#!/usr/bin/env python3
"""Compares unicode_bench runs with a record table and checks that no level is slower than a lower one.

Input: one or more JSON files written by
    unicode_bench --benchmark_out=F --benchmark_out_format=json [--benchmark_filter=...]
Each cell's throughput is the best repetition within a file, divided by memcpy of the same
direction, text and size in the same file; with several files the median of those ratios is taken.

The record is a Markdown table with the columns
    | direction | text | size | ... | AVX-512 ÷ memcpy | AVX2 ÷ memcpy |
(the last two columns are read). Printed per level: engine ÷ record per cell, lenient/strict.
The level check prints, per direction, each level's throughput over the best lower level's.
"""

import argparse
import json
import os
import statistics
import sys
from collections import defaultdict

TEXTS = ["ascii", "latin", "cyrillic", "cjk", "emoji", "mixed"]
SIZES = ["64K", "16M"]
DIRECTIONS = {
    "Utf8ToUtf16": "UTF-8→UTF-16",
    "Utf16ToUtf8": "UTF-16→UTF-8",
    "Utf8ToUtf32": "UTF-8→UTF-32",
    "Utf32ToUtf8": "UTF-32→UTF-8",
    "Utf16ToUtf32": "UTF-16→UTF-32",
    "Utf32ToUtf16": "UTF-32→UTF-16",
}
LEVELS = ["scalar", "portable", "sse", "avx2", "avx512", "neon"]
RECORD_LEVELS = {"avx512": -2, "avx2": -1}  # column from the end of a record row


def default_record():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for up in ("..", os.path.join("..", "..")):
        path = os.path.join(root, up, "shared", "targets", "unicode-record.md")
        if os.path.exists(path):
            return os.path.normpath(path)
    return None


def read_record(path):
    """{(direction, text, size): {level: ratio}}"""
    record = {}
    names = {v: k for k, v in DIRECTIONS.items()}
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) < 5 or cells[0] not in names:
                continue
            key = (names[cells[0]], cells[1], cells[2])
            record[key] = {lvl: float(cells[col]) for lvl, col in RECORD_LEVELS.items()}
    return record


def read_run(path):
    """{(direction, text, size, variant): best bytes/s} for one file."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    best = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or "bytes_per_second" not in b:
            continue
        parts = b.get("run_name", b["name"]).split("/")
        if len(parts) != 4 or not parts[0].startswith("BM_"):
            continue
        key = (parts[0][3:], parts[1], parts[2], parts[3])
        best[key] = max(best.get(key, 0.0), float(b["bytes_per_second"]))
    return best


def ratios_to_memcpy(runs):
    """{(direction, text, size, variant): median over files of throughput ÷ memcpy}"""
    per = defaultdict(list)
    for run in runs:
        for (d, t, s, v), bps in run.items():
            mc = run.get((d, t, s, "memcpy"))
            if v != "memcpy" and mc:
                per[(d, t, s, v)].append(bps / mc)
    return {k: statistics.median(v) for k, v in per.items()}


def fmt(x):
    return "–" if x is None else f"{x:.2f}"


def record_tables(ratios, record, out):
    short = []
    for level in RECORD_LEVELS:
        if not any(k[3].startswith("vesk_" + level) for k in ratios):
            continue
        out.write(f"\nengine ÷ record, {level} level (lenient/strict)\n\n")
        out.write("| direction | size | " + " | ".join(TEXTS) + " |\n")
        out.write("|---|---|" + "---:|" * len(TEXTS) + "\n")
        for size in SIZES:
            for d, title in DIRECTIONS.items():
                row = []
                for t in TEXTS:
                    rec = record.get((d, t, size), {}).get(level)
                    vals = []
                    for suffix in ("", "_strict"):
                        r = ratios.get((d, t, size, "vesk_" + level + suffix))
                        v = r / rec if r is not None and rec else None
                        vals.append(v)
                        if v is not None and v < 1.0:
                            short.append((level, title, t, size, suffix or "_lenient", v))
                    row.append("/".join(fmt(v) for v in vals))
                if any(c != "–/–" for c in row):
                    out.write(f"| {title} | {size} | " + " | ".join(row) + " |\n")
    if short:
        out.write(f"\ncells below the record: {len(short)}\n")
        for level, title, t, size, mode, v in sorted(short, key=lambda x: x[5]):
            out.write(f"  {level:7} {title} {t:8} {size} {mode[1:]:8} {v:.2f}\n")
    else:
        out.write("\nno cell below the record\n")


def level_check(ratios, out):
    """Each level over the best lower level, lenient, per direction: the minimum over cells."""
    out.write("\nlevel check (lenient): each level's throughput ÷ the best lower level's\n")
    slower = []
    for d, title in DIRECTIONS.items():
        for size in SIZES:
            for t in TEXTS:
                have = [(l, ratios.get((d, t, size, "vesk_" + l))) for l in LEVELS]
                have = [(l, r) for l, r in have if r is not None]
                for i in range(1, len(have)):
                    lvl, r = have[i]
                    lower_lvl, lower = max(have[:i], key=lambda x: x[1])
                    if r < lower:
                        slower.append((title, size, t, lvl, lower_lvl, r / lower))
    if not slower:
        out.write("  no level slower than a lower one in any cell\n")
    for title, size, t, lvl, lower_lvl, q in slower:
        out.write(f"  {title} {size} {t:8} {lvl} ÷ {lower_lvl} = {q:.2f}\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("runs", nargs="+", help="unicode_bench JSON output files")
    ap.add_argument("--record", default=default_record(), help="the record table (Markdown)")
    ap.add_argument("--no-levels", action="store_true", help="skip the level check")
    args = ap.parse_args()
    ratios = ratios_to_memcpy([read_run(p) for p in args.runs])
    if not ratios:
        sys.exit("no engine rows with a memcpy row beside them in the given files")
    if args.record:
        record_tables(ratios, read_record(args.record), sys.stdout)
    else:
        print("no record table found; pass --record", file=sys.stderr)
    if not args.no_levels:
        level_check(ratios, sys.stdout)


if __name__ == "__main__":
    main()
