#!/usr/bin/env python3
"""Runs sync_peers_bench and prints each row's time beside its best peer, as ours / best peer.

    bench/sync_peers.py [--bench build/bench/bin/sync_peers_bench] [--runs 3] [--repetitions 5]
                        [extra benchmark flags...]

Each run takes the median of --repetitions repetitions; the table gives the median over the
runs (the contended and ping-pong rows swing on a shared machine) and each run's ratio.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

OURS = {"vesk::Event", "CMySemaphore", "vesk::Mutex", "CMyMutex", "SharedCount_Base"}


def run_once(bench, repetitions, extra):
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        path = out.name
    try:
        subprocess.run([bench, f"--benchmark_repetitions={repetitions}",
                        "--benchmark_report_aggregates_only=true",
                        f"--benchmark_out={path}", "--benchmark_out_format=json", *extra],
                       check=True, stdout=subprocess.DEVNULL)
        with open(path) as f:
            report = json.load(f)
    finally:
        os.unlink(path)
    medians = {}
    for b in report["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        parts = b["run_name"].split("/")
        row, impl = parts[0], parts[1]
        threads = b.get("threads", 1)
        key = row if threads == 1 else f"{row} x{threads}"
        medians.setdefault(key, {})[impl] = b["real_time"] if b["time_unit"] == "ns" else None
    return medians


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--bench", default=os.path.join(here, "..", "build", "bench", "bin",
                                                        "sync_peers_bench"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--repetitions", type=int, default=5)
    args, extra = parser.parse_known_args()

    runs = [run_once(args.bench, args.repetitions, extra) for _ in range(args.runs)]
    rows = list(runs[0].keys())
    print("| case | ours | ns | best peer | ns | ratio | ratio per run | other peers (ns) |")
    print("|---|---|---|---|---|---|---|---|")
    for row in rows:
        impls = runs[0][row].keys()
        median = {i: statistics.median(r[row][i] for r in runs) for i in impls}
        peers = {i: t for i, t in median.items() if i not in OURS}
        for ours in (i for i in impls if i in OURS):
            if not peers:
                print(f"| {row} | {ours} | {median[ours]:.1f} | (no peer built) | | | | |")
                continue
            best = min(peers, key=peers.get)
            per_run = []
            for r in runs:
                run_best = min(t for i, t in r[row].items() if i not in OURS)
                per_run.append(f"{r[row][ours] / run_best:.2f}")
            others = ", ".join(f"{i} {t:.1f}" for i, t in sorted(peers.items(), key=lambda p: p[1])
                               if i != best)
            print(f"| {row} | {ours} | {median[ours]:.1f} | {best} | {peers[best]:.1f} | "
                  f"{median[ours] / peers[best]:.2f} | {' '.join(per_run)} | {others} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
