#!/usr/bin/env python3
"""Ratio table of one formula_bench run.

    build/release/bench/formula_bench --benchmark_repetitions=5 --benchmark_format=json > run.json
    python3 bench/formula_bench/ratios.py run.json
"""
import json
import sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
# With --benchmark_repetitions, only the medians count.
if any(run.get("aggregate_name") == "median" for run in runs):
    runs = [run for run in runs if run.get("aggregate_name") == "median"]
times = {}
for run in runs:
    group, _, case = run["run_name"].partition("/")
    times.setdefault(case, {})[group] = run["cpu_time"]

print("| case | Tessary ns | muParser ns | native ns | Tessary / muParser | Tessary / native | compile µs |")
print("|---|---:|---:|---:|---:|---:|---:|")
worst_mu = worst_native = 0.0
for case, t in times.items():
    ours, mu, native = t["BM_Tessary"], t["BM_MuParser"], t["BM_Native"]
    worst_mu = max(worst_mu, ours / mu)
    worst_native = max(worst_native, ours / native)
    compile_us = t.get("BM_Compile", float("nan")) / 1000
    print(f"| {case} | {ours:.1f} | {mu:.1f} | {native:.1f} | {ours / mu:.2f} | {ours / native:.2f} | {compile_us:.2f} |")
print(f"\nworst Tessary / muParser: {worst_mu:.2f}; worst Tessary / native: {worst_native:.2f}")
