#!/usr/bin/env python3
"""Checks that word comparisons come out exactly as recorded.

Generates a fixed corpus of text pairs (typographic quotes, dashes, ligatures, full-width
letters, emoji, unusual white space, soft hyphens, combining accents, moved and repeated
blocks, empty sides), compares each pair with `tessaro-cli compare --json`, and holds a digest
of every output against digests.txt beside this script. The sample documents take part
too; their digests also change when a reader changes the text it gives. A speed-up of the
tokenizer or matcher must leave every digest as it is.

  tests/core/golden/check.py [--cli build/bin/tessaro-cli] [--record]
"""
import argparse
import hashlib
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
DIGESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "digests.txt")
CASES = 3000
MTIME = 1_700_000_000  # a fixed file date, since the output names each side's date

WORDS = ("il la di che contratto parte Fornitore Cliente servizio canone mesi giorni anno "
         "the quick brown fox data value città perché più così già però articolo comma "
         "abc123 x2 3,5 1.000,00 € % § n° 2026 Città CITTÀ Straße naïve façade").split()
ODD = [
    "’", "'", "‘", "`", "´", "“", "”", "\"", "«", "»", "„", "–", "—", "-", "…", "...",
    "ﬁne", "fine", "ﬂusso", "ＡＢＣ", "ABC", "１２３", "x²", "x2", "😀", "👍🏽", "👩‍💻", "❤️",
    "e\u0301", "é", "perche\u0301", "perché", "ab\u00adcd", "e\u200bf", "a\u200db", "Ⅻ",
    "東京", "٣٤", "한국어", "ﬀ", "Ǆ", "ǅ", "ß", "ſ", "Å", "Å", "ℌ", "①", "½", "\ufb01x",
    "\U0001d400", "\U0001F1EE\U0001F1F9", "\u0300", "\u00b4e", "l’art.", "dell'atto",
]
# Many distinct words, so that long texts have unique words to anchor on.
_rng = random.Random(0)
MANY = ["".join(_rng.choice("abcdefgilmnoprstuvzàèéòù") for _ in range(_rng.randrange(2, 10)))
        for _ in range(5000)]
SPACES = [" ", " ", " ", " ", "\t", "\u00a0", "\u202f", "\u2003", "\u3000", "\ufeff", "\u2028",
          " \u00a0 ", "\u200a", "\u205f", "\u1680", "\u000b", "\u000c"]


def word(rng, odd_share, vocabulary=WORDS):
    if rng.random() < odd_share:
        return rng.choice(ODD)
    w = rng.choice(vocabulary)
    r = rng.random()
    if r < 0.08:
        w = rng.choice(["’", "'", "«", "“", "\"", "("]) + w + rng.choice(["’", "'", "»", "”", "\"", ")"])
    elif r < 0.16:
        w += rng.choice([",", ".", ";", ":", "!", "?", "…"])
    return w


def paragraph(rng, words, odd_share, vocabulary):
    out = []
    for _ in range(words):
        out.append(word(rng, odd_share, vocabulary))
        out.append(rng.choice(SPACES) if rng.random() < 0.1 else " ")
    return "".join(out).rstrip(" ")


def text(rng, paras, words, odd_share, vocabulary=WORDS):
    return [paragraph(rng, max(1, int(rng.gauss(words, words / 3))), odd_share, vocabulary)
            for _ in range(paras)]


def edit(rng, paras, share):
    """Word edits, inserted and removed words, quote styles swapped, blocks moved."""
    out = []
    for p in paras:
        ws = p.split(" ")
        for _ in range(max(0, int(len(ws) * share * rng.random() * 2))):
            i = rng.randrange(len(ws))
            op = rng.random()
            if op < 0.35:
                ws[i] = word(rng, 0.3)
            elif op < 0.6:
                ws.insert(i, word(rng, 0.3))
            elif op < 0.8 and len(ws) > 1:
                del ws[i]
            else:
                ws[i] = ws[i].replace("’", "'").replace("«", "\"").replace("–", "-")
        out.append(" ".join(ws))
    if len(out) > 2 and rng.random() < 0.7:
        for _ in range(rng.randrange(1, 4)):
            a = rng.randrange(len(out))
            n = rng.randrange(1, 3)
            block = out[a:a + n]
            del out[a:a + n]
            b = rng.randrange(len(out) + 1)
            out[b:b] = block
    if out and rng.random() < 0.15:
        i = rng.randrange(len(out))
        out.insert(rng.randrange(len(out) + 1), out[i])  # a repeated paragraph
    return out


def repeated(rng):
    """Few distinct tokens: the anchors give out and the bounded table decides."""
    alphabet = rng.choice([["a", "b"], ["x", "y", "z"], ["la", "di", ",", "."]])
    left = [rng.choice(alphabet) for _ in range(rng.randrange(1, 3000))]
    right = [rng.choice(alphabet) for _ in range(rng.randrange(1, 3000))]
    return ["start " + " ".join(left) + " end"], ["begin " + " ".join(right) + " finish"]


def case(index):
    rng = random.Random(index)
    kind = index % 10
    if index < 12:
        empties = [([], []), ([], ["uno"]), (["uno"], []), ([" \t"], [""]), (["\u00a0"], ["x"]),
                   (["a"], ["a"]), (["\u00ad"], ["-"]), (["😀"], ["😀 😀"]), (["’"], ["'"]),
                   (["«testo»"], ["\"testo\""]), (["…"], ["..."]), (["ﬁ"], ["fi"])]
        return empties[index]
    if kind == 9 and index % 100 == 9:
        return repeated(rng)
    if index % 250 == 1:
        left = text(rng, 300, 60, 0.05, MANY)  # long, with moves: anchors over many levels
        return left, edit(rng, left, 0.01)
    odd = rng.choice([0.0, 0.05, 0.2, 0.6])
    vocabulary = MANY if kind in (3, 5, 7) else WORDS
    left = text(rng, rng.randrange(1, 12), rng.randrange(1, 40), odd, vocabulary)
    if kind == 0:
        return left, text(rng, rng.randrange(1, 12), rng.randrange(1, 40), odd, vocabulary)
    if kind == 1:
        return left, list(left)
    return left, edit(rng, left, rng.choice([0.0, 0.005, 0.01, 0.05, 0.2, 0.5]))


def write(path, paras):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("\n".join(paras) + ("\n" if paras else ""))
    os.utime(path, (MTIME, MTIME))


def run(cli, args):
    p = subprocess.run([cli, "compare", *args, "--json"], capture_output=True)
    if p.returncode not in (0, 1):
        return "exit %d: %s" % (p.returncode, p.stderr.decode(errors="replace").strip())
    # What the comparison decides, not how the report is laid out.
    d = json.loads(p.stdout)
    decided = {"sim": d["sim"], "tokens": [d["left"]["tokens"], d["right"]["tokens"]],
               "segs": d["segs"], "hunks": [{k: v for k, v in h.items() if k != "vis"} for h in d["hunks"]]}
    return hashlib.sha256(json.dumps(decided, sort_keys=True).encode()).hexdigest()[:16]


def jobs(tmp):
    for i in range(CASES):
        left, right = case(i)
        a = os.path.join(tmp, "%04d-a.txt" % i)
        b = os.path.join(tmp, "%04d-b.txt" % i)
        write(a, left)
        write(b, right)
        yield "text-%04d" % i, [a, b]
    # Copies with a fixed date, since a checkout gives the files the date of the day.
    docs = {}
    for name in ("contratto-originale.docx", "contratto-rivisto.docx", "contratto-rivisto.pdf"):
        docs[name] = os.path.join(tmp, name)
        shutil.copyfile(os.path.join(ROOT, "samples", name), docs[name])
        os.utime(docs[name], (MTIME, MTIME))
    orig, rev, pdf = docs["contratto-originale.docx"], docs["contratto-rivisto.docx"], docs["contratto-rivisto.pdf"]
    yield "samples-docx-docx", [orig, rev]
    yield "samples-docx-reject", [orig, rev, "--right-mode", "reject"]
    yield "samples-docx-pdf", [orig, pdf]
    yield "samples-pdf-docx", [pdf, orig]

def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--cli", default=os.path.join(ROOT, "build", "bin", "tessaro-cli"))
    ap.add_argument("--record", action="store_true", help="write the digests instead of checking")
    ap.add_argument("--jobs", type=int, default=4)
    o = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        work = list(jobs(tmp))
        with ThreadPoolExecutor(o.jobs) as pool:
            got = dict(zip((name for name, _ in work), pool.map(lambda w: run(o.cli, w[1]), work)))
    if o.record:
        os.makedirs(os.path.dirname(DIGESTS), exist_ok=True)
        with open(DIGESTS, "w") as f:
            f.writelines("%s %s\n" % kv for kv in got.items())
        print("recorded %d digests" % len(got))
        return 0
    with open(DIGESTS) as f:
        want = dict(line.split(" ", 1) for line in f.read().splitlines())
    bad = [n for n in sorted(set(want) | set(got)) if want.get(n) != got.get(n)]
    for n in bad[:20]:
        print("%s: recorded %s, now %s" % (n, want.get(n), got.get(n)))
    print("%d of %d comparisons as recorded" % (len(got) - len(bad), len(want)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
