#!/usr/bin/env python3
"""Times whole word comparisons of ours against the tools a user could pick instead, side by
side in one run: ours and the peer in turn (ours, peer, ours, peer, ...), each a whole process
with its start-up, on all cores and on one. Prints medians, the median of the pairwise ratios
ours/peer, peak memory, and our bytes a token a side.

Peers: git's word diff on files with one paragraph per line
(`git diff --no-index --word-diff=porcelain A B`) and wdiff (`wdiff A B`).

  side_by_side.py CLI TEXTS_DIR [--runs N] [--pin CPU]

The one-core runs use CPU (by default the lowest this script may use): pick one that other
work leaves alone, since a shared core slows both sides of the pair.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_texts  # noqa: E402

PIN = 0  # the core of the one-core runs, set from --pin

CASES = [  # name, file stem
    ("500k words, 1 % edited, paragraphs moved", "words"),
    ("500k distinct words a side", "distinct"),
    ("4 copies of 125k words, 1 % edited", "repeated"),
    ("500k words of forty common ones, 1 % edited", "common"),
    ("two one-line files (start-up)", "tiny"),
]


def timed(cmd, one_core):
    """Wall seconds, cpu seconds and peak resident MiB of one run of cmd, on the chosen core
    when one_core is true. The peak comes from GNU time, whose child starts small: a child of
    this script would start at its size."""
    if one_core:
        cmd = ["taskset", "-c", str(PIN)] + cmd
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        p = subprocess.Popen(["/usr/bin/time", "-f", "%M %x", "-o", peak.name] + cmd,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        _, _, use = os.wait4(p.pid, 0)
        wall = time.perf_counter() - start
        kib, code = peak.read().split()[-2:]
    if int(code) not in (0, 1):
        sys.exit("%s exited with %s" % (" ".join(cmd), code))
    return wall, use.ru_utime + use.ru_stime, int(kib) / 1024


def side_by_side(ours, peer, runs, one_core):
    timed(ours, one_core)  # warm the file cache
    timed(peer, one_core)
    a, b = [], []
    for _ in range(runs):
        a.append(timed(ours, one_core))
        b.append(timed(peer, one_core))
    med = lambda rows, k: statistics.median(r[k] for r in rows)
    ratio = lambda k: statistics.median(x[k] / y[k] for x, y in zip(a, b) if y[k] > 0)
    return {"ours": [med(a, k) for k in range(3)], "peer": [med(b, k) for k in range(3)],
            "wall": ratio(0), "cpu": ratio(1)}


def tokens(cli, left, right):
    out = subprocess.run([cli, "compare", left, right, "--json"], capture_output=True).stdout
    d = json.loads(out)
    return d["left"]["tokens"] + d["right"]["tokens"]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("cli")
    ap.add_argument("texts")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--pin", type=int, default=min(os.sched_getaffinity(0)),
                    help="the core of the one-core runs")
    o = ap.parse_args()
    global PIN
    PIN = o.pin
    if not os.path.exists(os.path.join(o.texts, "common-b.txt")):
        sys.argv = ["make_texts.py", o.texts]
        make_texts.main()
    peers = [("git", lambda a, b: ["git", "diff", "--no-index", "--word-diff=porcelain", a, b])]
    if shutil.which("wdiff"):
        peers.append(("wdiff", lambda a, b: ["wdiff", a, b]))
    else:
        print("(wdiff is not installed: apt-get install wdiff)")
    print("%-42s %-6s %-5s %8s %8s %8s %8s %9s %9s" %
          ("case", "peer", "cores", "ours s", "peer s", "wall ×", "cpu ×", "ours MiB", "peer MiB"))
    floor = None
    for name, stem in reversed(CASES):  # the start-up case first: its peak is the floor
        left = os.path.join(o.texts, stem + "-a.txt")
        right = os.path.join(o.texts, stem + "-b.txt")
        ours = [o.cli, "compare", left, right, "--json"]
        for peer_name, peer in peers:
            for one_core in (False, True):
                r = side_by_side(ours, peer(left, right), o.runs, one_core)
                print("%-42s %-6s %-5s %8.3f %8.3f %8.2f %8.2f %9.1f %9.1f" %
                      (name, peer_name, "one" if one_core else "all", r["ours"][0], r["peer"][0],
                       r["wall"], r["cpu"], r["ours"][2], r["peer"][2]), flush=True)
                if stem == "tiny":
                    floor = r["ours"][2] if floor is None else min(floor, r["ours"][2])
                elif peer_name == "git" and not one_core:
                    n = tokens(o.cli, left, right)
                    print("%-42s bytes a token a side over the start-up peak: %.1f" %
                          ("", (r["ours"][2] - floor) * 2**20 / n))


if __name__ == "__main__":
    main()
