#!/usr/bin/env python3
"""summarise.py RESULTS.json: the catalogue_bench results as a Markdown table.

One row per benchmark, one column per number of books: median, and min to max, of the repetitions,
in the benchmark's own unit (ms, or us for the screenful benchmarks).
"""
import json
import sys


def number(value):
    if value >= 100:
        return "%.0f" % value
    if value >= 10:
        return "%.1f" % value
    return "%.2f" % value


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: summarise.py RESULTS.json (from catalogue_bench --benchmark_out=RESULTS.json)")
    with open(sys.argv[1]) as f:
        results = json.load(f)
    figures = {}
    order = []
    sizes = set()
    for b in results["benchmarks"]:
        if b.get("run_type") != "aggregate" or b.get("aggregate_name") not in ("median", "min", "max"):
            continue
        parts = b["run_name"].split("/")
        name, size = parts[0], int(parts[1])
        if name not in order:
            order.append(name)
        sizes.add(size)
        figures.setdefault((name, size), {"unit": b["time_unit"]})[b["aggregate_name"]] = b["real_time"]
    sizes = sorted(sizes)
    context = results.get("context", {})
    print("Cores: %s; run of %s." % (context.get("num_cpus", "?"), context.get("date", "")))
    print()
    print("| Benchmark | " + " | ".join("%d books" % s for s in sizes) + " |")
    print("|---|" + "---|" * len(sizes))
    for name in order:
        cells = []
        for s in sizes:
            f = figures.get((name, s))
            if not f or "median" not in f:
                cells.append("")
                continue
            cells.append("%s %s (%s to %s)" % (number(f["median"]), f["unit"], number(f.get("min", 0)),
                                               number(f.get("max", 0))))
        print("| %s | %s |" % (name, " | ".join(cells)))


if __name__ == "__main__":
    main()
