#!/usr/bin/env python3
"""How closely our reading order of PDFs follows pdftotext's: for each file, the share of our
words that lie in runs of at least RUN words read in the same order by both (the two word
lists aligned by git's minimal diff). Running headers and footers that we keep once count
against nobody: the share is of our own words.

  order_score.py [--cli build/bin/tessaro-cli] [--run 3] FILE.pdf ...
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import unicodedata

WORD = re.compile(r"\w+")  # words only: dot leaders and punctuation would outweigh them


def words(text):
    # pdftotext expands ligatures and joins words hyphenated at a line's end: so do both here,
    # so that only the order counts.
    text = re.sub(r"(\w)-\n(\w)", r"\1\2", unicodedata.normalize("NFKC", text))
    return WORD.findall(text)


def ours(cli, path):
    out = subprocess.run([cli, "dump", path, "--json"], capture_output=True, check=True).stdout
    return words(json.loads(out)["text"])


def theirs(path):
    out = subprocess.run(["pdftotext", "-enc", "UTF-8", path, "-"], capture_output=True, check=True).stdout
    return words(out.decode("utf-8", "replace").replace("\f", "\n"))


def in_runs(a, b, run):
    """Words of a that sit in equal runs of at least `run` words against b."""
    with tempfile.TemporaryDirectory() as tmp:
        fa, fb = os.path.join(tmp, "a"), os.path.join(tmp, "b")
        for f, ws in ((fa, a), (fb, b)):
            with open(f, "w") as h:
                h.write("\n".join(ws) + "\n")
        diff = subprocess.run(["git", "diff", "--no-index", "--minimal", "-U0", "--no-color", fa, fb],
                              capture_output=True).stdout.decode("utf-8", "replace")
    # Hunk headers give the lines of a that differ; the rest are common, in order.
    changed = [False] * len(a)
    for m in re.finditer(r"^@@ -(\d+)(?:,(\d+))? ", diff, re.M):
        start, count = int(m.group(1)), int(m.group(2) or 1)
        first = start - 1 if count else start
        for k in range(first, first + count):
            if 0 <= k < len(a):
                changed[k] = True
    total, length = 0, 0
    for c in changed + [True]:
        if c:
            if length >= run:
                total += length
            length = 0
        else:
            length += 1
    return total


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default="build/bin/tessaro-cli")
    ap.add_argument("--run", type=int, default=3)
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    scores = []
    for f in args.files:
        a, b = ours(args.cli, f), theirs(f)
        s = in_runs(a, b, args.run) / max(len(a), 1)
        scores.append(s)
        print(f"{s:.3f}  {len(a):7d} words  {os.path.basename(f)}")
    print(f"median {statistics.median(scores):.3f}  lowest {min(scores):.3f}")


if __name__ == "__main__":
    sys.exit(main())
