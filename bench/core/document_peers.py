#!/usr/bin/env python3
"""Times `tessaro-cli compare` of whole documents against what a user could do instead with
public tools, side by side in one run (ours, peer, ours, peer, ...), each a whole process, on all
cores and on one: the text of each side taken out (LibreOffice's text export for a Word file,
pdftotext for a PDF), then git's word diff of the two texts. Prints medians, the median of the
pairwise ratios ours/peer and peak memory.

  document_peers.py CLI LEFT RIGHT [LEFT RIGHT ...] [--runs N] [--pin CPU]
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import side_by_side as sbs  # noqa: E402

# The peer as one shell command: $0 the scratch folder, $1 and $2 the two files. LibreOffice
# gets a profile of its own, so that it never waits for another instance.
TEXT_OF = {
    ".pdf": 'pdftotext "$F" "$0/$N.txt"',
    ".docx": 'soffice -env:UserInstallation=file://$0/profile --headless --convert-to txt:Text '
             '--outdir "$0/$N" "$F" >/dev/null && mv "$0/$N/"*.txt "$0/$N.txt"',
}


def peer_command(scratch, left, right):
    steps = []
    for name, path in (("a", left), ("b", right)):
        ext = os.path.splitext(path)[1].lower()
        steps.append('F="$%d"; N=%s; %s' % (1 if name == "a" else 2, name, TEXT_OF[ext]))
    steps.append('git diff --no-index --word-diff=porcelain "$0/a.txt" "$0/b.txt" >/dev/null')
    return ["sh", "-c", " && ".join(steps), scratch, left, right]


def missing_tools(pairs):
    need = {"git"}
    for left, right in pairs:
        for path in (left, right):
            need.add("soffice" if path.lower().endswith(".docx") else "pdftotext")
    return sorted(tool for tool in need if not shutil.which(tool))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("cli")
    ap.add_argument("files", nargs="+", help="pairs of files, left then right")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--pin", type=int, default=min(os.sched_getaffinity(0)),
                    help="the core of the one-core runs")
    o = ap.parse_args()
    if len(o.files) % 2:
        sys.exit("the files come in pairs")
    sbs.PIN = o.pin
    pairs = list(zip(o.files[0::2], o.files[1::2]))
    missing = missing_tools(pairs)
    if missing:
        print("(not installed: %s; apt-get install libreoffice-writer poppler-utils git)" %
              ", ".join(missing))
        return
    print("%-42s %-18s %-5s %8s %8s %8s %8s %9s %9s" %
          ("pair", "peer", "cores", "ours s", "peer s", "wall ×", "cpu ×", "ours MiB", "peer MiB"))
    for left, right in pairs:
        kinds = [os.path.splitext(p)[1].lower() for p in (left, right)]
        peer_name = "+".join(sorted({"soffice" if k == ".docx" else "pdftotext" for k in kinds}))
        name = "%s / %s" % (os.path.basename(left), os.path.basename(right))
        ours = [o.cli, "compare", left, right, "--json"]
        for one_core in (False, True):
            # A scratch folder a measurement: the texts and LibreOffice's profile.
            with tempfile.TemporaryDirectory() as scratch:
                r = sbs.side_by_side(ours, peer_command(scratch, left, right), o.runs, one_core)
            print("%-42s %-18s %-5s %8.3f %8.3f %8.2f %8.2f %9.1f %9.1f" %
                  (name, peer_name + "+git", "one" if one_core else "all", r["ours"][0],
                   r["peer"][0], r["wall"], r["cpu"], r["ours"][2], r["peer"][2]), flush=True)


if __name__ == "__main__":
    main()
