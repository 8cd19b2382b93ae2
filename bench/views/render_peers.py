#!/usr/bin/env python3
"""Times `tessaro-cli render` of a PDF pair at 96 dpi (both sides' pages as PNG files with their
marks) against `mutool draw -r 96 -o DIR/x%d.png` of the same two files one after the other,
side by side in one run (ours, peer, ours, peer, ...), each a whole process, on all cores and on
one. Prints medians, the median of the pairwise ratios ours/peer and peak memory.

  render_peers.py CLI LEFT RIGHT [--peer-files LEFT.pdf RIGHT.pdf] [--runs N] [--pin CPU]

For a pair of Word files, mutool draws the same documents as PDFs (--peer-files), so that the
figures compare pages drawn per second.
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "core"))
import side_by_side as sbs  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("cli")
    ap.add_argument("left")
    ap.add_argument("right")
    ap.add_argument("--peer-files", nargs=2, metavar=("LEFT.pdf", "RIGHT.pdf"),
                    help="what mutool draws, when LEFT and RIGHT are not PDFs")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--pin", type=int, default=min(os.sched_getaffinity(0)),
                    help="the core of the one-core runs")
    o = ap.parse_args()
    sbs.PIN = o.pin
    if not shutil.which("mutool"):
        print("(mutool is not installed: apt-get install mupdf-tools)")
        return
    with tempfile.TemporaryDirectory() as tmp:
        ours = [o.cli, "render", o.left, o.right, "--out", os.path.join(tmp, "ours")]
        peer_out = os.path.join(tmp, "peer")
        os.mkdir(peer_out)
        # Both files in one process run, as the render is: a shell runs the two in turn.
        peer = ["sh", "-c", 'mutool draw -q -r 96 -o "$0/a%d.png" "$1" && '
                'mutool draw -q -r 96 -o "$0/b%d.png" "$2"', peer_out,
                *(o.peer_files or (o.left, o.right))]
        print("%-42s %-7s %-5s %8s %8s %8s %8s %9s %9s" %
              ("pair", "peer", "cores", "ours s", "peer s", "wall ×", "cpu ×", "ours MiB",
               "peer MiB"))
        name = "%s + %s" % (os.path.basename(o.left), os.path.basename(o.right))
        for one_core in (False, True):
            r = sbs.side_by_side(ours, peer, o.runs, one_core)
            print("%-42s %-7s %-5s %8.3f %8.3f %8.2f %8.2f %9.1f %9.1f" %
                  (name, "mutool", "one" if one_core else "all", r["ours"][0], r["peer"][0],
                   r["wall"], r["cpu"], r["ours"][2], r["peer"][2]), flush=True)


if __name__ == "__main__":
    main()
