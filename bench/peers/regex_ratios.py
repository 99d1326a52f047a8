#!/usr/bin/env python3
"""Ours against PCRE2 from a base_regex_bench JSON report.

Run the benchmark with repetitions, interleaved, for example
  build/base_regex_bench --benchmark_filter='BM_Mixed|BM_GroupLoop' \
      --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
      --benchmark_out=regex.json --benchmark_out_format=json
then: python3 bench/peers/regex_ratios.py regex.json
Prints one Markdown row per search: the median and the minimum of ours and of
the peer over the repetitions, and their ratios (ours / peer; below 1 is faster).
"""
import json
import statistics
import sys

# our benchmark family -> the peer family measuring the same searches
PAIRS = {
    "BM_MixedOurs": "BM_MixedPcre2",
    "BM_MixedFindAll": "BM_MixedPcre2",
    "BM_GroupLoopOurs": "BM_GroupLoopPcre2",
    "BM_Ours": "BM_Pcre2",
    "BM_FindAllOperation": "BM_Pcre2",
}


def main(path):
    with open(path) as f:
        report = json.load(f)
    times, labels, failed = {}, {}, {}
    for b in report["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        family, _, args = b["run_name"].partition("/")
        key = (family, args)
        times.setdefault(key, []).append(b["real_time"])
        labels[key] = b.get("label", "")
        if b.get("peer_failed") or b.get("stopped"):
            failed[key] = True
    print("| search | ours median | ours min | PCRE2 median | PCRE2 min | ratio (median) | ratio (min) |")
    print("|---|---|---|---|---|---|---|")
    for (family, args), ours in sorted(times.items()):
        peer_family = PAIRS.get(family)
        if not peer_family or (peer_family, args) not in times:
            continue
        peer = times[(peer_family, args)]
        om, oм = statistics.median(ours), min(ours)
        pm, pм = statistics.median(peer), min(peer)
        name = f"{family}/{args} {labels[(family, args)]}"
        note = " (PCRE2 gave up: match limit)" if failed.get((peer_family, args)) else ""
        note += " (ours stopped)" if failed.get((family, args)) else ""
        print(f"| {name}{note} | {om:.2f} ms | {oм:.2f} ms | {pm:.2f} ms | {pм:.2f} ms | "
              f"{om / pm:.2f} | {oм / pм:.2f} |")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "regex.json")
