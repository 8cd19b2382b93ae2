#!/usr/bin/env python3
"""Writes LibreOffice documents whose PDFs test reading order: a two-column article under a
title and abstract, a numbered reference list with hanging labels, footnotes, a table with
multi-line cells, and a letter with a floating text box. Each comes in two layouts (page
width and font size differ) so that the same text reflows.

  make_layouts.py OUTDIR    (then: soffice --headless --convert-to pdf OUTDIR/*.fodt)
"""
import os
import random
import sys

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text"')

rng = random.Random(7)
VOCAB = ("environmental assessment contract supplier customer service period review clause "
         "schedule annex payment delivery quality report measure water energy waste budget "
         "district council member survey sample result method analysis figure section").split()


def sentence(n):
    return " ".join(rng.choice(VOCAB) for _ in range(n)).capitalize() + "."


def doc(body, width_cm, font_pt, column_gap):
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {NS}>
<office:font-face-decls><style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/></office:font-face-decls>
<office:styles>
<style:style style:name="Standard" style:family="paragraph"><style:text-properties style:font-name="Liberation Serif" fo:font-size="{font_pt}pt"/></style:style>
<style:style style:name="Title" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:text-align="center" fo:margin-bottom="8pt"/><style:text-properties fo:font-size="{font_pt + 8}pt" fo:font-weight="bold"/></style:style>
<style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-top="6pt" fo:margin-bottom="3pt"/><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="Body" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-bottom="4pt" fo:text-align="justify"/></style:style>
<style:style style:name="Hang" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-left="0.9cm" fo:text-indent="-0.9cm" fo:margin-bottom="3pt"><style:tab-stops><style:tab-stop style:position="0cm"/></style:tab-stops></style:paragraph-properties></style:style>
</office:styles>
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="{width_cm}cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/></style:page-layout>
<style:style style:name="Cols" style:family="section"><style:section-properties><style:columns fo:column-count="2" fo:column-gap="{column_gap}"/></style:section-properties></style:style>
<style:style style:name="Box" style:family="graphic"><style:graphic-properties style:wrap="parallel" style:vertical-pos="top" style:vertical-rel="page" style:horizontal-pos="right" style:horizontal-rel="page" fo:border="0.5pt solid #000000" fo:padding="0.2cm"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text>
{body}
</office:text></office:body></office:document>'''


def p(text, style="Body"):
    return f'<text:p text:style-name="{style}">{text}</text:p>'


def article():
    out = [p("A survey of district water and energy budgets", "Title"),
           p("Abstract. " + " ".join(sentence(14) for _ in range(4)), "Standard")]
    cols = []
    for s in range(1, 9):
        cols.append(p(f"{s}. {sentence(3)[:-1]}", "Heading"))
        cols += [p(" ".join(sentence(rng.randrange(8, 18)) for _ in range(4))) for _ in range(3)]
    out.append('<text:section text:style-name="Cols" text:name="S1">' + "".join(cols) + "</text:section>")
    out.append(p("Acknowledgements. " + sentence(20), "Standard"))
    return "".join(out)


def references():
    out = [p("References", "Heading")]
    for k in range(1, 31):
        out.append(p(f"[{k}]<text:tab/>{sentence(rng.randrange(10, 30))} Journal of {rng.choice(VOCAB)} {rng.randrange(1, 40)}, {rng.randrange(1990, 2026)}.", "Hang"))
    out.append(p("Numbered clauses", "Heading"))
    for k in range(1, 25):
        out.append(p(f"{k}.<text:tab/>{sentence(rng.randrange(6, 40))}", "Hang"))
    return "".join(out)


def footnotes():
    out = []
    for k in range(1, 25):
        note = (f'<text:note text:id="n{k}" text:note-class="footnote"><text:note-citation>{k}</text:note-citation>'
                f'<text:note-body>{p(sentence(rng.randrange(6, 25)), "Standard")}</text:note-body></text:note>')
        out.append(p(" ".join(sentence(rng.randrange(8, 16)) for _ in range(3)) + note + " " + sentence(10)))
    return "".join(out)


def tables():
    rows = []
    for r in range(30):
        cells = [str(r + 1), sentence(rng.randrange(2, 12)), sentence(rng.randrange(1, 5)), f"{rng.randrange(100, 99999)},00"]
        rows.append("<table:table-row>" + "".join(f"<table:table-cell>{p(c, 'Standard')}</table:table-cell>" for c in cells) + "</table:table-row>")
    return (p("Schedule of payments", "Heading") + p(sentence(30)) +
            '<table:table table:name="T1"><table:table-column table:number-columns-repeated="4"/>' + "".join(rows) + "</table:table>" +
            p(sentence(30)))


def letter():
    box = (f'<draw:frame draw:style-name="Box" text:anchor-type="paragraph" svg:width="6cm" svg:y="2cm">'
           f'<draw:text-box fo:min-height="2cm">{p("Sender Company Ltd", "Standard")}{p("12 Harbour Road", "Standard")}{p("Reference 2026/114", "Standard")}</draw:text-box></draw:frame>')
    out = [p("Dear customer," + box, "Standard")]
    out += [p(" ".join(sentence(rng.randrange(8, 20)) for _ in range(3))) for _ in range(6)]
    out.append(p("Yours sincerely,", "Standard"))
    return "".join(out)


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    for name, make in [("article", article), ("references", references), ("footnotes", footnotes),
                       ("tables", tables), ("letter", letter)]:
        state = rng.getstate()
        # The second layout also narrows the column gap to one em, as LaTeX sets it.
        for variant, (width, font, gap) in {"a": (21.0, 10, "0.8cm"), "b": (19.5, 10.5, "0.37cm")}.items():
            rng.setstate(state)  # the same text in both layouts
            with open(os.path.join(outdir, f"{name}_{variant}.fodt"), "w") as f:
                f.write(doc(make(), width, font, gap))


if __name__ == "__main__":
    main()
