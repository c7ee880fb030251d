#!/usr/bin/env python3
"""The work of each stage at 1,000 and 10,000, counted in instructions.

    python3 bench/engine_bench/work_growth.py [build/release/bench [STAGE]]

STAGE, when given, keeps only the stages whose name holds it ("Capture",
"step").

The clock of a shared machine tells how long a stage took, including the
time it waited on memory that other programs were using too; the
instructions tell how much there was to do. This runs each benchmark of
file_bench and engine_bench under valgrind's callgrind at both sizes,
counts the instructions of the stage's own calls inside the timed loop
(the model built before it is left out) and prints them per call, per
object or relation, and their growth. Work that grows linearly shows the
same count per object at both sizes, whatever the clock says.

Takes some ten minutes: callgrind runs the programs some fifty times slower.
"""
import os
import re
import subprocess
import sys
import tempfile

# benchmark filter (with {n} for the size), functions timed in its loop.
STAGES = [
    ("file_bench", "BM_Capture/objects:{n}$", ["tessary::capture_model("]),
    ("file_bench", "BM_Encode/objects:{n}$", ["tessary::encode_objects(", "tessary::encode_relations("]),
    ("file_bench", "BM_Decode/objects:{n}$", ["tessary::decode_objects(", "tessary::decode_relations("]),
    ("file_bench", "BM_Restore/objects:{n}$", ["tessary::restore_model(", "tessary::SheetModel::~SheetModel("]),
    # Slowed down by callgrind, the loop runs once: into an empty sheet, so
    # without the teardown of the model opened before, which BM_Restore counts.
    ("file_bench", "BM_OpenModel/objects:{n}$", ["tessary::open_model("]),
    ("engine_bench", "^step/chain/{n}$", ["tessary::RunEngine::Step("]),
    ("engine_bench", "^step/fan_out/{n}$", ["tessary::RunEngine::Step("]),
    ("engine_bench", "^propagation/chain/{n}$", ["tessary::RunEngine::update_sliders(", "tessary::Slider::move_to_position("]),
    ("engine_bench", "^propagation/fan_out/{n}$", ["tessary::RunEngine::update_sliders(", "tessary::Slider::move_to_position("]),
]
SIZES = (1000, 10000)


def loop_calls(path, caller_pattern, targets):
    """Calls and inclusive instructions of `targets` at their last call site
    (the highest caller line: the timed loop) in the functions whose name
    matches `caller_pattern`."""
    names = {}
    sites = {}  # (target, caller line) -> [calls, instructions]
    caller = ""
    target = None
    calls = 0
    expect_cost = False

    def name_of(token):
        m = re.match(r"\((\d+)\)(?: (.*))?", token)
        if not m:
            return token
        if m.group(2) is not None:
            names[m.group(1)] = m.group(2)
        return names.get(m.group(1), "")

    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("fn="):
                caller = name_of(line[3:])
                target = None
            elif line.startswith("cfn="):
                callee = name_of(line[4:])
                target = next((t for t in targets if callee.startswith(t)), None)
            elif line.startswith("calls="):
                calls = int(line[6:].split()[0])
                expect_cost = True
            elif expect_cost:
                expect_cost = False
                if target and re.search(caller_pattern, caller):
                    fields = line.split()
                    position, instructions = fields[0], int(fields[1])
                    line_number = int(position) if position.isdigit() else 0
                    entry = sites.setdefault((target, line_number), [0, 0])
                    entry[0] += calls
                    entry[1] += instructions
    per_call = 0.0
    calls_seen = 0
    for t in targets:
        lines = [ln for (tt, ln) in sites if tt == t]
        if not lines:
            continue
        c, i = sites[(t, max(lines))]
        per_call += i / c
        calls_seen = max(calls_seen, c)
    return per_call, calls_seen


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench"
    only = sys.argv[2] if len(sys.argv) > 2 else ""
    print("| stage | at 1,000 | at 10,000 | per object or relation | growth |")
    print("|---|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as tmp:
        for program, pattern, targets in STAGES:
            if only not in pattern:
                continue
            per_call = {}
            for n in SIZES:
                out = os.path.join(tmp, f"{program}.{n}.out")
                run = subprocess.run(
                    ["valgrind", "--tool=callgrind", "--compress-pos=no", f"--callgrind-out-file={out}",
                     os.path.join(bench, program), f"--benchmark_filter={pattern.format(n=n)}",
                     "--benchmark_min_time=0.01"],
                    capture_output=True, text=True)
                if run.returncode != 0 or not os.path.exists(out):
                    sys.exit(f"{program} {pattern.format(n=n)} failed:\n{run.stderr[-2000:]}")
                # The loop is in the benchmark function itself (a template
                # or a lambda for some): its name holds the filter's stem.
                stem = re.sub(r"[\^$]|/objects:.*|/\{n\}.*", "", pattern).split("/")[0]
                caller = {"step": "BM_Step", "propagation": "BM_Propagation"}.get(stem, stem)
                per_call[n], _ = loop_calls(out, re.escape(caller), targets)
            small, large = per_call[SIZES[0]], per_call[SIZES[1]]
            name = pattern.replace("/objects:{n}$", "").replace("/{n}$", "").lstrip("^")
            each = f"{small / SIZES[0]:,.0f} / {large / SIZES[1]:,.0f}" if small else ""
            growth = f"x{large / small:.2f}" if small else "not found"
            print(f"| {name} | {small:,.0f} | {large:,.0f} | {each} | {growth} |", flush=True)


if __name__ == "__main__":
    main()
