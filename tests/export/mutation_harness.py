#!/usr/bin/python3
"""Measures the Word export on edited copies of real Word files, read back by LibreOffice.

  /usr/bin/python3 mutation_harness.py --cli build/bin/tessaro-cli --out DIR [--per-file N]
      [--seed S] [--keep] FILE.docx...

Every FILE is the original; each new version is a copy of it with one kind of edit made in its
main part (words deleted, inserted or replaced, paragraphs split or merged, a heading removed or
cut short, a style or an alignment changed, table rows added or removed, a paragraph moved and
edited, white space changed). Each pair is exported with `tessaro-cli export-docx`, and
LibreOffice reads the original and the new version as they are and the export with all changes
accepted and all rejected (libreoffice_views.py beside this script). Counted: exports refused,
exports whose accept-all view is not the new version or whose reject-all view is not the
original, paragraph for paragraph, texts exact but for spaces at a paragraph's ends; styles are
counted apart. Prints one line per differing export and a summary by kind of edit. The files of
the differing exports stay in DIR, those of the others too with --keep.

Needs lxml and LibreOffice with python3-uno (the Debian packages python3-lxml,
libreoffice-writer-nogui, python3-uno)."""
import argparse
import collections
import copy
import difflib
import json
import os
import random
import shutil
import subprocess
import sys
import zipfile

from lxml import etree

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
NS = {"w": W}
VIEWS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "libreoffice_views.py")
WORDS = ["nuovo", "clausola", "termine", "fornitore", "entro", "sessanta", "giorni", "parte"]


def q(tag):
    return "{%s}%s" % (W, tag)


def text_of(p):
    return "".join(t.text or "" for t in p.iter(q("t")))


def body_paragraphs(body, in_tables=False):
    """Paragraphs with words, the body's own (and, with `in_tables`, those of table cells)."""
    out = []
    for p in body.iter(q("p")):
        if not in_tables and p.getparent() is not body:
            continue
        # Not in text boxes, notes or fields: only what the body's flow holds.
        if any(a.tag in (q("txbxContent"), q("sdt"), q("hyperlink")) for a in p.iterancestors()):
            continue
        if len(text_of(p).split()) >= 1:
            out.append(p)
    return out


def word_texts(p, least=1):
    """The paragraph's w:t elements (directly in runs of the paragraph) with `least` words."""
    return [t for t in p.iter(q("t")) if t.getparent().getparent() is p and
            len((t.text or "").split()) >= least]


def style_of(p):
    s = p.find("w:pPr/w:pStyle", NS)
    return s.get(q("val")) if s is not None else ""


def is_heading(p, headings):
    return style_of(p) in headings or p.find("w:pPr/w:outlineLvl", NS) is not None


def props(p):
    pPr = p.find("w:pPr", NS)
    if pPr is None:
        pPr = etree.SubElement(p, q("pPr"))
        p.remove(pPr)
        p.insert(0, pPr)
    return pPr


def set_text(t, text):
    t.text = text
    t.set("{http://www.w3.org/XML/1998/namespace}space", "preserve")


class Mutator:
    def __init__(self, body, styles, rng):
        self.body, self.styles, self.rng = body, styles, rng
        self.headings = {sid for sid, name in styles if name.lower().startswith("heading")}

    def pick(self, items):
        if not items:
            raise LookupError("nothing to edit")
        return self.rng.choice(items)

    def a_text(self, least):
        ts = [t for p in body_paragraphs(self.body, True) for t in word_texts(p, least)]
        return self.pick(ts)

    def delete_words(self):
        t = self.a_text(3)
        words = t.text.split(" ")
        i = self.rng.randrange(len(words))
        n = self.rng.randint(1, 2)
        set_text(t, " ".join(words[:i] + words[i + n:]))

    def insert_words(self):
        t = self.a_text(2)
        words = t.text.split(" ")
        i = self.rng.randrange(1, len(words))
        set_text(t, " ".join(words[:i] + self.rng.sample(WORDS, 2) + words[i:]))

    def replace_word(self):
        t = self.a_text(2)
        words = t.text.split(" ")
        i = self.pick([k for k, w in enumerate(words) if w.strip()])
        words[i] = self.pick(WORDS)
        set_text(t, " ".join(words))

    def split_paragraph(self):
        ps = [p for p in body_paragraphs(self.body, True) if word_texts(p, 4)]
        p = self.pick(ps)
        t = self.pick(word_texts(p, 4))
        words = t.text.split(" ")
        i = self.rng.randrange(2, len(words) - 1)
        run = t.getparent()
        tail = copy.deepcopy(run)
        for c in list(tail):
            if c.tag != q("rPr"):
                tail.remove(c)
        # The run's content from the cut on goes into the new paragraph.
        moving = False
        for c in list(run):
            if c is t:
                moving = True
                nt = copy.deepcopy(t)
                set_text(t, " ".join(words[:i]))
                set_text(nt, " ".join(words[i:]))
                tail.append(nt)
            elif moving:
                tail.append(c)
        second = etree.Element(q("p"))
        pPr = p.find("w:pPr", NS)
        if pPr is not None:
            second.append(copy.deepcopy(pPr))
            sect = second.find("w:pPr/w:sectPr", NS)
            if sect is not None:
                sect.getparent().remove(sect)
        second.append(tail)
        after = False
        for c in list(p):
            if c is run:
                after = True
            elif after:
                second.append(c)
        p.addnext(second)

    def merge_paragraphs(self):
        ps = body_paragraphs(self.body)
        pairs = [(a, b) for a, b in zip(ps, ps[1:]) if a.getnext() is b and
                 a.find("w:pPr/w:sectPr", NS) is None]
        a, b = self.pick(pairs)
        r = etree.SubElement(a, q("r"))
        set_text(etree.SubElement(r, q("t")), " ")
        for c in list(b):
            if c.tag != q("pPr"):
                a.append(c)
        b.getparent().remove(b)

    def delete_heading(self):
        p = self.pick([p for p in body_paragraphs(self.body) if is_heading(p, self.headings) and
                       p.find("w:pPr/w:sectPr", NS) is None])
        p.getparent().remove(p)

    def cut_heading(self):
        p = self.pick([p for p in body_paragraphs(self.body) if is_heading(p, self.headings) and
                       len(text_of(p).split()) >= 2])
        first = True
        for t in p.iter(q("t")):
            if first and (t.text or "").split():
                set_text(t, t.text.split()[0])
                first = False
            elif not first:
                set_text(t, "")

    def change_style(self):
        p = self.pick(body_paragraphs(self.body))
        others = [sid for sid, _ in self.styles if sid != style_of(p)]
        pPr = props(p)
        s = pPr.find("w:pStyle", NS)
        if s is None:
            s = etree.Element(q("pStyle"))
            pPr.insert(0, s)
        s.set(q("val"), self.pick(others))

    def change_alignment(self):
        p = self.pick(body_paragraphs(self.body))
        pPr = props(p)
        jc = pPr.find("w:jc", NS)
        if jc is None:
            jc = etree.SubElement(pPr, q("jc"))
            # After the elements that come before w:jc in a w:pPr.
            rest = [c for c in pPr if c.tag in (q("rPr"), q("sectPr"), q("pPrChange"))]
            if rest:
                pPr.remove(jc)
                rest[0].addprevious(jc)
        jc.set(q("val"), "center" if jc.get(q("val")) != "center" else "right")

    def remove_row(self):
        rows = [tr for tr in self.body.iter(q("tr")) if len(tr.getparent().findall("w:tr", NS)) > 1]
        tr = self.pick(rows)
        tr.getparent().remove(tr)

    def add_row(self):
        tr = self.pick(list(self.body.iter(q("tr"))))
        new = copy.deepcopy(tr)
        for i, t in enumerate(new.iter(q("t"))):
            set_text(t, "%s %d" % (self.pick(WORDS), i))
        tr.addnext(new)

    def move_and_edit(self):
        ps = body_paragraphs(self.body)
        movable = [i for i, p in enumerate(ps) if len(text_of(p).split()) >= 6 and word_texts(p, 2)
                   and p.find("w:pPr/w:sectPr", NS) is None]
        i = self.pick(movable)
        j = self.pick([k for k in range(len(ps)) if abs(k - i) >= 3])
        p = ps[i]
        t = self.pick(word_texts(p, 2))
        words = t.text.split(" ")
        k = self.pick([k for k, w in enumerate(words) if w.strip()])
        words[k] = self.pick(WORDS)
        set_text(t, " ".join(words))
        p.getparent().remove(p)
        ps[j].addnext(p) if j > i else ps[j].addprevious(p)

    def white_space(self):
        t = self.a_text(2)
        words = t.text.split(" ")
        i = self.rng.randrange(1, len(words))
        kind = self.rng.randrange(3)
        if kind == 0:
            set_text(t, " ".join(words[:i]) + "\u00a0" + " ".join(words[i:]))
        elif kind == 1:
            set_text(t, " ".join(words[:i]) + "   " + " ".join(words[i:]))
        else:
            nt = copy.deepcopy(t)
            set_text(t, " ".join(words[:i]))
            set_text(nt, " ".join(words[i:]))
            t.addnext(nt)
            t.addnext(etree.Element(q("tab")))

    def delete_paragraph(self):
        p = self.pick([p for p in body_paragraphs(self.body) if not is_heading(p, self.headings)
                       and p.find("w:pPr/w:sectPr", NS) is None])
        p.getparent().remove(p)


KINDS = ["delete_words", "insert_words", "replace_word", "split_paragraph", "merge_paragraphs",
         "delete_heading", "cut_heading", "change_style", "change_alignment", "remove_row",
         "add_row", "move_and_edit", "white_space", "delete_paragraph"]


def paragraph_styles(z):
    try:
        root = etree.fromstring(z.read("word/styles.xml"))
    except KeyError:
        return []
    out = []
    for s in root.findall("w:style", NS):
        if s.get(q("type")) == "paragraph":
            name = s.find("w:name", NS)
            out.append((s.get(q("styleId")), name.get(q("val")) if name is not None else ""))
    return out


def mutant(src, dst, kind, seed):
    with zipfile.ZipFile(src) as z:
        doc = etree.fromstring(z.read("word/document.xml"))
        styles = paragraph_styles(z)
        body = doc.find("w:body", NS)
        getattr(Mutator(body, styles, random.Random(seed)), kind)()
        with zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as out:
            for info in z.infolist():
                data = z.read(info.filename)
                if info.filename == "word/document.xml":
                    data = etree.tostring(doc, xml_declaration=True, encoding="UTF-8",
                                          standalone=True)
                out.writestr(info, data)


def mismatches(want, got):
    """Paragraphs of `want` and `got` outside their common runs, the larger count; texts compared
    with spaces at their ends trimmed; and the same count over styles."""
    def count(a, b):
        m = difflib.SequenceMatcher(None, a, b, autojunk=False)
        same = sum(block.size for block in m.get_matching_blocks())
        return max(len(a), len(b)) - same
    texts = lambda ps: [p.split("|", 3)[0] + "|" + p.split("|", 3)[3].strip(" ") for p in ps]
    styled = lambda ps: ["|".join(p.split("|", 3)[:3]) for p in ps]
    return count(texts(want), texts(got)), count(styled(want), styled(got))


def first_difference(want, got):
    for line in difflib.unified_diff(want, got, lineterm="", n=0):
        if line[:1] in "+-" and not line.startswith(("+++", "---")):
            yield line


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--per-file", type=int, default=len(KINDS))
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--kinds", default=",".join(KINDS))
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    kinds = args.kinds.split(",")
    cases = []
    for f, src in enumerate(args.files):
        base = os.path.splitext(os.path.basename(src))[0]
        for n in range(args.per_file):
            kind = kinds[n % len(kinds)]
            seed = args.seed * 1000 + f * 100 + n
            name = os.path.join(args.out, "%s-%02d-%s" % (base, n, kind))
            try:
                mutant(src, name + "-new.docx", kind, seed)
            except (LookupError, ValueError, IndexError):
                continue
            r = subprocess.run([args.cli, "export-docx", src, name + "-new.docx",
                                name + "-export.docx"], capture_output=True, text=True)
            cases.append({"src": src, "name": name, "kind": kind,
                          "refused": r.returncode != 0 and (r.stderr or r.stdout).strip()})
    views = []
    for c in cases:
        views += ["asis:" + c["src"], "asis:" + c["name"] + "-new.docx"]
        if not c["refused"]:
            views += ["accept:" + c["name"] + "-export.docx", "reject:" + c["name"] + "-export.docx"]
    # Each file once: LibreOffice's view of an original is the same in every case.
    unique = list(dict.fromkeys(views))
    seen = {}
    for start in range(0, len(unique), 120):
        out = subprocess.run(["/usr/bin/python3", VIEWS] + unique[start:start + 120],
                             capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            o = json.loads(line)
            seen[o["mode"] + ":" + o["file"]] = o
    by_kind = collections.defaultdict(lambda: collections.Counter())
    total = collections.Counter()
    for c in cases:
        k = by_kind[c["kind"]]
        k["cases"] += 1
        total["cases"] += 1
        if c["refused"]:
            k["refused"] += 1
            total["refused"] += 1
            print("REFUSED %s: %s" % (c["name"], c["refused"]))
            continue
        orig = seen["asis:" + c["src"]].get("paragraphs", [])
        new = seen["asis:" + c["name"] + "-new.docx"].get("paragraphs", [])
        bad = False
        for mode, want in (("accept", new), ("reject", orig)):
            v = seen[mode + ":" + c["name"] + "-export.docx"]
            if "error" in v:
                print("UNREADABLE %s %s: %s" % (c["name"], mode, v["error"]))
                k[mode + " unreadable"] += 1
                bad = True
                continue
            text, style = mismatches(want, v["paragraphs"])
            k[mode + " paras"] += text
            k[mode + " style paras"] += style
            total[mode + " paras"] += text
            total[mode + " style paras"] += style
            if text:
                k[mode + " exports"] += 1
                total[mode + " exports"] += 1
                bad = True
                diff = list(first_difference(
                    [p.split("|", 3)[3].strip(" ") for p in want],
                    [p.split("|", 3)[3].strip(" ") for p in v["paragraphs"]]))
                print("%s %s: %d paragraphs differ; %s" %
                      (mode.upper(), os.path.basename(c["name"]), text,
                       " / ".join(repr(d[:100]) for d in diff[:4])))
            elif style:
                k[mode + " style exports"] += 1
                total[mode + " style exports"] += 1
        if bad:
            total["exports differing"] += 1
        elif not args.keep:
            for suffix in ("-new.docx", "-export.docx"):
                os.remove(c["name"] + suffix)
    print()
    for kind in kinds:
        if kind in by_kind:
            print("%-18s %s" % (kind, dict(by_kind[kind])))
    print("TOTAL", dict(total))


if __name__ == "__main__":
    main()
