#!/usr/bin/env python3
"""Growth table of one engine_bench or file_bench run.

    build/release/bench/engine_bench --benchmark_format=json > run.json
    python3 bench/engine_bench/growth.py run.json

With --benchmark_repetitions, the medians of the repetitions are used.
For every benchmark family measured at 1,000 and 10,000 (relations or
objects): both CPU times, the growth between them (the goal is at most x11) and,
for engine_bench, the ratio to the floor of the same family at 10,000.
"""
import json
import sys

# With --benchmark_repetitions the medians stand for the run.
everything = json.load(open(sys.argv[1]))["benchmarks"]
medians = [r for r in everything if r.get("aggregate_name") == "median"]
runs = medians or [r for r in everything if r.get("run_type", "iteration") == "iteration"]
times = {}
for run in runs:
    name = run["run_name"]
    family, _, size = name.rpartition("/")
    # file_bench names carry the argument names: "BM_SaveModel/objects:1000/twin:1".
    parts = name.split("/")
    size = next((p.split(":")[1] for p in parts if p.startswith("objects:")), size)
    family = "/".join(p for p in parts if not p.startswith("objects:")) if "objects:" in name else family
    if not size.isdigit():
        continue
    times.setdefault(family, {})[int(size)] = (run["cpu_time"], run["time_unit"])

print("| benchmark | at 1,000 | at 10,000 | growth | vs floor at 10,000 |")
print("|---|---:|---:|---:|---:|")
for family, t in times.items():
    if 1000 not in t or 10000 not in t or family.startswith("floor/"):
        continue
    (small, unit), (large, _) = t[1000], t[10000]
    floor = times.get("floor/" + family.split("/", 1)[-1], {}).get(10000)
    against = f"{large / floor[0]:.1f}x" if floor else ""
    print(f"| {family} | {small:.3g} {unit} | {large:.3g} {unit} | x{large / small:.1f} | {against} |")

# file_bench: opening against decoding the streams plus libgsf reading them.
try:
    open_, decode, read = (times[k][10000][0] for k in ("BM_OpenModel", "BM_Decode", "BM_GsfRead"))
    print(f"\nopen / (decode + libgsf read) at 10,000: {open_ / (decode + read):.2f} (goal: at most 3)")
except KeyError:
    pass
