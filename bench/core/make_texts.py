#!/usr/bin/env python3
"""Writes the text pairs that the side-by-side benchmark compares, one paragraph per line:

  words-a.txt, words-b.txt        WORDS words drawn as in real prose (Zipf's law over 200,000
                                  words, so that rare words anchor the match; accented
                                  letters as often as in Italian), 1 % of the
                                  words edited and one paragraph in fifty moved elsewhere
  distinct-a.txt, distinct-b.txt  the same edits on a text in which every word is different
  repeated-a.txt, repeated-b.txt  four copies of a quarter of WORDS, the same edits: no word is
                                  unique, so every copy must find its own
  common-a.txt, common-b.txt      WORDS words drawn evenly from forty common ones, the same
                                  edits: no word is unique and no stretch repeats another
  tiny-a.txt, tiny-b.txt          one short sentence each

  make_texts.py OUTDIR [WORDS]
"""
import itertools
import os
import random
import sys

LETTERS = "abcdefghilmnopqrstuvz"
ACCENTED = "àèéìòù"  # as Italian has them: on the last vowel of a word in twenty or so
PARAGRAPH = 60


def vocabulary(rng):
    words = set()
    while len(words) < 200_000:
        word = "".join(rng.choice(LETTERS) for _ in range(rng.randrange(2, 12)))
        words.add(word + rng.choice(ACCENTED) if rng.random() < 0.05 else word)
    return sorted(words)


def zipf(vocab):
    cumulative = list(itertools.accumulate(1.0 / (rank + 3) for rank in range(len(vocab))))
    return lambda rng, n: rng.choices(vocab, cum_weights=cumulative, k=n)


def distinct_word(i):
    # base 20 over plain letters: every word differs, lengths like the vocabulary's
    out = "q"
    while True:
        out += "abcdefghilmnoprstuvz"[i % 20]
        i //= 20
        if i == 0:
            return out


def paragraphs(words):
    paras = []
    for at in range(0, len(words), PARAGRAPH):
        piece = words[at:at + PARAGRAPH]
        line = " ".join(w + ("," if k % 12 == 11 else "") for k, w in enumerate(piece))
        paras.append(line + ".")
    return paras


def edited(rng, paras, fresh):
    out = []
    for p in paras:
        ws = p.split(" ")
        for _ in range(len(ws)):
            if rng.random() < 0.01:
                i = rng.randrange(len(ws))
                op = rng.random()
                if op < 0.5:
                    ws[i] = fresh()
                elif op < 0.75:
                    ws.insert(i, fresh())
                elif len(ws) > 1:
                    del ws[i]
        out.append(" ".join(ws))
    for _ in range(len(out) // 50):
        block = out.pop(rng.randrange(len(out)))
        out.insert(rng.randrange(len(out) + 1), block)
    return out


def write(path, paras):
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(paras) + "\n")


def main():
    out = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 500_000
    os.makedirs(out, exist_ok=True)
    rng = random.Random(1)
    vocab = vocabulary(rng)
    rng.shuffle(vocab)
    draw = zipf(vocab)
    left = paragraphs(draw(rng, n))
    write(os.path.join(out, "words-a.txt"), left)
    write(os.path.join(out, "words-b.txt"), edited(rng, left, lambda: draw(rng, 1)[0]))

    counter = iter(range(n, 10 * n))
    left = paragraphs([distinct_word(i) for i in range(n)])
    write(os.path.join(out, "distinct-a.txt"), left)
    write(os.path.join(out, "distinct-b.txt"), edited(rng, left, lambda: distinct_word(next(counter))))

    left = paragraphs(draw(rng, n // 4)) * 4
    write(os.path.join(out, "repeated-a.txt"), left)
    write(os.path.join(out, "repeated-b.txt"), edited(rng, left, lambda: draw(rng, 1)[0]))

    common = vocab[:40]
    left = paragraphs([rng.choice(common) for _ in range(n)])
    write(os.path.join(out, "common-a.txt"), left)
    write(os.path.join(out, "common-b.txt"), edited(rng, left, lambda: rng.choice(common)))

    write(os.path.join(out, "tiny-a.txt"), ["Il contratto ha durata di dodici mesi."])
    write(os.path.join(out, "tiny-b.txt"), ["Il contratto ha durata di ventiquattro mesi."])


if __name__ == "__main__":
    main()
