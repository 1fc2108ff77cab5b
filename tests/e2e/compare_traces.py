#!/usr/bin/env python3
"""Compares two folders of kept e2e traces (REDLINE_E2E_KEEP_TRACES=DIR, see harness.cpp) run by run.

    tests/e2e/compare_traces.py BEFORE AFTER [--drop EV,EV...] [--drop-obj NAME,...]
                                [--drop-sound NAME,...] [--drop-key PREFIX,...] [--noise BEFORE2]

Events of the kinds named by --drop are left out of both sides, and so are the events about the
objects named by --drop-obj (their `obj`; a name ending in * stands for every name it begins), the
sounds named by --drop-sound and the store writes of the keys that --drop-key's prefixes begin;
so are the fields and events that follow the wall clock (frame times, network waits, startup
figures), which differ from run to run.
Prints each run whose traces differ with its first differing line, and a summary; exits 1 when any
run differs or a run is missing on one side. With --noise, BEFORE2 is a second run of the BEFORE
build: the runs in which BEFORE and BEFORE2 already differ (wall-clock timing, kill tests) are
listed as noise and not counted."""
import json
import pathlib
import re
import sys

WALL_CLOCK = {"frame", "frames", "startup", "netwait"}
# Local dates and times (stored stamps, scheduled notifications) follow the wall clock too.
STAMP = re.compile(r"\d{1,4}[./-]\d{1,2}[./-]\d{2,4}[ T]\d{1,2}:\d{2}:\d{2}(\.\d+)?")


# Loopback ports, process ids in temporary paths and load addresses differ from run to run.
PORT = re.compile(r"127\.0\.0\.1:\d+")
TEMP = re.compile(r"redline-e2e-\d+-\d+-")
ADDRESS = re.compile(r"0x[0-9a-f]{6,}")
# Installation and session ids are random.
HEX_ID = re.compile(r"\b[0-9a-f]{16,64}\b")


def normalised(value):
    if isinstance(value, str):
        value = STAMP.sub("<stamp>", value)
        value = PORT.sub("127.0.0.1:<port>", value)
        value = TEMP.sub("redline-e2e-<pid>-", value)
        value = ADDRESS.sub("<address>", value)
        return HEX_ID.sub("<id>", value)
    if isinstance(value, dict):
        return {k: normalised(v) for k, v in value.items()}
    if isinstance(value, list):
        return [normalised(v) for v in value]
    return value


def named(name, names):
    return any(name == n or (n.endswith("*") and name.startswith(n[:-1])) for n in names)


DROP = {"obj": set(), "sound": set(), "key": set()}


def dropped(e):
    if "obj" in e and named(str(e["obj"]), DROP["obj"]):
        return True
    if e.get("ev") == "sound" and named(str(e.get("name")), DROP["sound"]):
        return True
    if e.get("ev") == "store" and any(str(e.get("key")).startswith(k) for k in DROP["key"]):
        return True
    return False


def events(path, drop):
    out = []
    for line in path.read_text().splitlines():
        if not line.strip():
            continue
        e = json.loads(line)
        if e.get("ev") in drop or e.get("ev") in WALL_CLOCK or dropped(e):
            continue
        out.append(json.dumps(normalised(e), sort_keys=True))
    return out


def option(args, name):
    if name not in args:
        return None
    i = args.index(name)
    value = args[i + 1]
    del args[i:i + 2]
    return value


def main():
    args = sys.argv[1:]
    drop = set((option(args, "--drop") or "").split(",")) - {""}
    noise_dir = option(args, "--noise")
    for kind in DROP:
        DROP[kind] = set((option(args, "--drop-" + kind) or "").split(",")) - {""}
    before, after = map(pathlib.Path, args)
    names = sorted({p.name for p in before.glob("*.jsonl")} | {p.name for p in after.glob("*.jsonl")})
    new = {name for name in names if not (before / name).exists()}  # runs of tests BEFORE has not
    noise = set()
    if noise_dir:
        for name in sorted(set(names) - new):
            a, b = before / name, pathlib.Path(noise_dir) / name
            if not b.exists() or events(a, drop) != events(b, drop):
                noise.add(name)
        print(f"noise (BEFORE and BEFORE2 differ already): {len(noise)} runs")
        for name in sorted(noise):
            print(f"  {name}")
    differ = 0
    for name in names:
        if name in noise:
            continue
        a, b = before / name, after / name
        if not a.exists():
            continue  # a run that only the AFTER build's tests make
        if not b.exists():
            print(f"{name}: only in before")
            differ += 1
            continue
        ea, eb = events(a, drop), events(b, drop)
        if ea == eb:
            continue
        differ += 1
        n = next((i for i, (x, y) in enumerate(zip(ea, eb)) if x != y), min(len(ea), len(eb)))
        print(f"{name}: differs at event {n} of {len(ea)} / {len(eb)}")
        print(f"  before: {ea[n] if n < len(ea) else '(end)'}")
        print(f"  after:  {eb[n] if n < len(eb) else '(end)'}")
    print(f"{len(names) - len(new)} runs compared, {len(noise)} noise, {differ} differ; {len(new)} runs only AFTER makes")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
