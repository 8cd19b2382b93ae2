#!/usr/bin/env python3
"""Times the text of a long PDF as Tessaro reads it (tessaro-cli dump: the helper's text model,
sent over and written out as JSON) against pdftotext and `mutool draw -F txt`, side by side in
one run (ours, peer, ours, peer, ...), each a whole process, on all cores and on one. Prints
medians, the median of the pairwise ratios ours/peer and peak memory.

  peers.py CLI FILE.pdf [--runs N]
"""
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "core"))
from side_by_side import side_by_side  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("cli")
    ap.add_argument("pdf")
    ap.add_argument("--runs", type=int, default=7)
    o = ap.parse_args()
    peers = []
    if shutil.which("pdftotext"):
        peers.append(("pdftotext", ["pdftotext", o.pdf, "/dev/null"]))
    if shutil.which("mutool"):
        peers.append(("mutool", ["mutool", "draw", "-F", "txt", "-o", "/dev/null", o.pdf]))
    if not peers:
        print("(neither pdftotext nor mutool is installed: apt-get install poppler-utils mupdf-tools)")
        return
    ours = [o.cli, "dump", o.pdf, "--json"]
    print("%-42s %-9s %-5s %8s %8s %8s %8s %9s %9s" %
          ("file", "peer", "cores", "ours s", "peer s", "wall ×", "cpu ×", "ours MiB", "peer MiB"))
    for name, peer in peers:
        for one_core in (False, True):
            r = side_by_side(ours, peer, o.runs, one_core)
            print("%-42s %-9s %-5s %8.3f %8.3f %8.2f %8.2f %9.1f %9.1f" %
                  (os.path.basename(o.pdf), name, "one" if one_core else "all", r["ours"][0],
                   r["peer"][0], r["wall"], r["cpu"], r["ours"][2], r["peer"][2]), flush=True)


if __name__ == "__main__":
    main()
