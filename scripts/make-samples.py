#!/usr/bin/env python3
"""Writes the bundled sample documents in samples/: an Italian service contract as a Word
original, its revision as Word with tracked changes, and the revised text as a PDF.

The files are committed; this script records how they were made. Run it from the repository
root or anywhere else: python3 scripts/make-samples.py (--help tells the options).
"""
import zipfile
from xml.sax.saxutils import escape

AUTHOR = "Avv. Giulia Rossi"
REV_DATE = "2026-03-10T17:20:00Z"

# Each paragraph is a list of pieces: plain text, ("ins", text) or ("del", text).
TITLE = "CONTRATTO DI FORNITURA DI SERVIZI"
PARAGRAPHS = [
    ["Tra Alfa Servizi S.r.l., con sede in Milano, via Torino 12, partita IVA 01234567890, "
     "di seguito “il Fornitore”, e Beta Logistica S.p.A., con sede in Bologna, viale Europa 5, "
     "partita IVA 09876543210, di seguito “il Cliente”, si conviene quanto segue."],
    [("h", "Art. 1 – Oggetto")],
    ["Il Fornitore si impegna a prestare al Cliente i servizi di manutenzione ",
     ("ins", "e di assistenza "),
     "dei sistemi informatici descritti nell’Allegato A, secondo i livelli di servizio ivi indicati."],
    [("h", "Art. 2 – Durata")],
    ["Il contratto ha durata di ", ("del", "dodici"), ("ins", "ventiquattro"),
     " mesi a decorrere dalla data di sottoscrizione e si rinnova tacitamente per uguale periodo, "
     "salvo disdetta comunicata con preavviso di sessanta giorni.",
     ("ins", " Le parti si incontrano almeno una volta l’anno per verificare l’andamento del servizio.")],
    [("h", "Art. 3 – Corrispettivo")],
    ["Per i servizi il Cliente corrisponde al Fornitore un canone mensile di € ",
     ("del", "4.500,00"), ("ins", "4.800,00"),
     " oltre IVA, da pagarsi entro ", ("del", "trenta"), ("ins", "sessanta"),
     " giorni dal ricevimento della fattura."],
    [("h", "Art. 4 – Riservatezza")],
    [("del", "Le parti si impegnano a mantenere riservate le informazioni ricevute nell’esecuzione "
      "del contratto e a non divulgarle a terzi senza il consenso scritto dell’altra parte. "),
     "L’obbligo di riservatezza resta in vigore per tre anni dopo la cessazione del contratto."],
    [("h", "Art. 5 – Recesso")],
    ["Ciascuna parte può recedere dal contratto con preavviso scritto di novanta giorni, "
     "da inviarsi a mezzo posta elettronica certificata.",
     ("ins", " Le parti si impegnano a mantenere riservate le informazioni ricevute nell’esecuzione "
      "del contratto e a non divulgarle a terzi senza il consenso scritto dell’altra parte.")],
    [("h", "Art. 6 – Foro competente")],
    [("del", "Per ogni controversia è competente in via esclusiva il Foro di Milano.")],
    ["Milano, 3 marzo 2026"],
]

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def run(text, deleted=False):
    tag = "w:delText" if deleted else "w:t"
    return f'<w:r><{tag} xml:space="preserve">{escape(text)}</{tag}></w:r>'


def paragraph(pieces, tracked, rev_id):
    """One w:p; with `tracked` the revisions stay as w:ins/w:del, else the original is written."""
    if len(pieces) == 1 and isinstance(pieces[0], tuple) and pieces[0][0] == "h":
        return f'<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr>{run(pieces[0][1])}</w:p>', rev_id
    body = []
    for piece in pieces:
        if isinstance(piece, str):
            body.append(run(piece))
            continue
        kind, text = piece
        if not tracked:
            if kind == "del":
                body.append(run(text))
            continue
        rev_id += 1
        attrs = f'w:id="{rev_id}" w:author="{AUTHOR}" w:date="{REV_DATE}"'
        if kind == "ins":
            body.append(f"<w:ins {attrs}>{run(text)}</w:ins>")
        else:
            body.append(f"<w:del {attrs}>{run(text, deleted=True)}</w:del>")
    if not body:
        body.append("")
    return "<w:p>" + "".join(body) + "</w:p>", rev_id


def document_xml(tracked, paragraphs=PARAGRAPHS):
    parts = [f'<w:p><w:pPr><w:pStyle w:val="Title"/></w:pPr>{run(TITLE)}</w:p>']
    rev_id = 0
    for pieces in paragraphs:
        xml, rev_id = paragraph(pieces, tracked, rev_id)
        parts.append(xml)
    sect = ('<w:sectPr><w:headerReference w:type="default" r:id="rIdHeader"/>'
            '<w:footerReference w:type="default" r:id="rIdFooter"/>'
            '<w:pgSz w:w="11906" w:h="16838"/>'
            '<w:pgMar w:top="1417" w:right="1134" w:bottom="1134" w:left="1134" '
            'w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>')
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<w:document xmlns:w="{W}" xmlns:r="{R}"><w:body>{"".join(parts)}{sect}</w:body></w:document>')


STYLES = f'''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="{W}">
<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/>
<w:sz w:val="22"/><w:lang w:val="it-IT"/></w:rPr></w:rPrDefault>
<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="276" w:lineRule="auto"/><w:jc w:val="both"/></w:pPr></w:pPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/><w:basedOn w:val="Normal"/>
<w:pPr><w:jc w:val="center"/><w:spacing w:after="360"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>
<w:pPr><w:keepNext/><w:spacing w:before="240" w:after="80"/><w:jc w:val="left"/></w:pPr><w:rPr><w:b/><w:sz w:val="24"/></w:rPr></w:style>
</w:styles>'''

HEADER = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:hdr xmlns:w="{W}"><w:p>'
          f'<w:pPr><w:jc w:val="right"/></w:pPr>{run("Alfa Servizi S.r.l. – Contratto di fornitura")}</w:p></w:hdr>')
FOOTER = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:ftr xmlns:w="{W}"><w:p>'
          f'<w:pPr><w:jc w:val="center"/></w:pPr>{run("Pagina ")}'
          '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r>'
          '<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>'
          '</w:p></w:ftr>')

CONTENT_TYPES = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>
<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>
<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>
<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>
</Types>'''

ROOT_RELS = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>
</Relationships>'''

DOC_RELS = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rIdStyles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="rIdHeader" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>
<Relationship Id="rIdFooter" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>
</Relationships>'''


def core_xml(modified):
    return f'''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<dc:title>Contratto di fornitura di servizi</dc:title><dc:creator>Alfa Servizi S.r.l.</dc:creator>
<dcterms:created xsi:type="dcterms:W3CDTF">2026-03-02T10:00:00Z</dcterms:created>
<dcterms:modified xsi:type="dcterms:W3CDTF">{modified}</dcterms:modified></cp:coreProperties>'''


def write_docx(path, tracked, modified, paragraphs=PARAGRAPHS):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
                           ("word/document.xml", document_xml(tracked, paragraphs)),
                           ("word/_rels/document.xml.rels", DOC_RELS), ("word/styles.xml", STYLES),
                           ("word/header1.xml", HEADER), ("word/footer1.xml", FOOTER),
                           ("docProps/core.xml", core_xml(modified))]:
            info = zipfile.ZipInfo(name, date_time=(2026, 3, 10, 17, 20, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def accepted_paragraphs(paragraphs=PARAGRAPHS):
    out = []
    for pieces in paragraphs:
        if len(pieces) == 1 and isinstance(pieces[0], tuple) and pieces[0][0] == "h":
            out.append(("h", pieces[0][1]))
            continue
        text = "".join(p if isinstance(p, str) else (p[1] if p[0] == "ins" else "") for p in pieces)
        if text:
            out.append(("p", text))
    return out


# Helvetica widths (1/1000 em) for the characters the contract uses; others count as 556.
HELVETICA = {" ": 278, ",": 278, ".": 278, "’": 222, "“": 333, "”": 333, "–": 556, "€": 556,
             "i": 222, "l": 222, "j": 222, "t": 278, "f": 278, "r": 333, "I": 278, "m": 833,
             "w": 722, "M": 833, "W": 944, "A": 667, "B": 667, "C": 722, "D": 722, "G": 778,
             "O": 778, "Q": 778, "R": 722, "N": 722, "H": 722, "U": 722, "V": 667, "E": 667,
             "F": 611, "T": 611, "Z": 611, "L": 556, "P": 667, "S": 667, "c": 500, "k": 500,
             "s": 500, "v": 500, "x": 500, "y": 500, "z": 500, "à": 556, "è": 556, "ò": 556,
             "ù": 556, "ì": 278, "é": 556, "(": 333, ")": 333, "-": 333, ":": 278, "1": 556}


def width(text, size):
    return sum(HELVETICA.get(c, 556) for c in text) * size / 1000


def wrap(text, size, limit):
    lines, line = [], ""
    for word in text.split(" "):
        candidate = word if not line else line + " " + word
        if width(candidate, size) > limit and line:
            lines.append(line)
            line = word
        else:
            line = candidate
    if line:
        lines.append(line)
    return lines


def pdf_string(text):
    data = text.encode("cp1252")
    return "(" + data.decode("latin-1").replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def write_pdf(path, paragraphs=PARAGRAPHS):
    left, top, usable, bottom = 72, 842 - 90, 595 - 144, 100
    pages, ops, y = [], [], top

    def new_page():
        nonlocal ops, y
        if ops:
            pages.append(ops)
        ops, y = [], top

    def line(text, size, font="F1", x=left):
        nonlocal y
        if y < bottom:
            new_page()
        ops.append(f"BT /{font} {size} Tf {x} {y:.1f} Td {pdf_string(text)} Tj ET")
        y -= size * 1.35

    line(TITLE, 15, "F2", left + (usable - width(TITLE, 15)) / 2)
    y -= 12
    for kind, text in accepted_paragraphs(paragraphs):
        if kind == "h":
            y -= 6
            line(text, 12, "F2")
        else:
            for l in wrap(text, 11, usable):
                line(l, 11)
            y -= 6
    new_page()

    objects = {1: "<< /Type /Catalog /Pages 2 0 R >>",
               3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
               4: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
               5: "<< /Title (Contratto di fornitura di servizi) /Producer (Tessaro samples) "
                  "/CreationDate (D:20260310180000+01'00') /ModDate (D:20260310180000+01'00') >>"}
    kids = []
    for n, page_ops in enumerate(pages):
        header = f"BT /F1 9 Tf {left} 800 Td {pdf_string('Alfa Servizi S.r.l. – Contratto di fornitura')} Tj ET"
        footer_text = f"Pagina {n + 1} di {len(pages)}"
        footer = f"BT /F1 9 Tf {left + (usable - width(footer_text, 9)) / 2:.1f} 50 Td {pdf_string(footer_text)} Tj ET"
        stream = "\n".join([header] + page_ops + [footer]).encode("latin-1")
        content_id, page_id = 10 + 2 * n, 11 + 2 * n
        objects[content_id] = (f"<< /Length {len(stream)} >>\nstream\n".encode("latin-1") + stream
                               + b"\nendstream")
        objects[page_id] = (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents {content_id} 0 R "
                            "/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> >>")
        kids.append(f"{page_id} 0 R")
    objects[2] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {len(kids)} >>"

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for num in sorted(objects):
        offsets[num] = len(out)
        body = objects[num]
        out += f"{num} 0 obj\n".encode() + (body if isinstance(body, bytes) else body.encode("latin-1")) + b"\nendobj\n"
    xref = len(out)
    size = max(objects) + 1
    out += f"xref\n0 {size}\n0000000000 65535 f \n".encode()
    for num in range(1, size):
        out += (f"{offsets[num]:010d} 00000 n \n" if num in offsets else "0000000000 65535 f \n").encode()
    out += f"trailer\n<< /Size {size} /Root 1 0 R /Info 5 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    with open(path, "wb") as f:
        f.write(out)


WORDS = ("il contratto fornitore cliente servizio corrispettivo durata riservatezza recesso parti "
         "obbligo termine giorni mesi anno fattura pagamento penale garanzia responsabilità danno "
         "informazioni consegna manutenzione assistenza livelli allegato articolo comma sede società "
         "della delle dei degli con per entro dalla alla nel sono viene può deve salvo ogni").split()


def long_contract(pages, seed=11):
    """About `pages` pages of contract text with tracked edits in roughly one sentence in ten."""
    import random
    rng = random.Random(seed)
    paragraphs = []
    for article in range(1, pages * 2 + 1):
        paragraphs.append([("h", f"Art. {article} – Disposizioni")])
        pieces = []
        for _ in range(3):
            sentence = " ".join(rng.choice(WORDS) for _ in range(rng.randint(12, 30)))
            sentence = sentence[0].upper() + sentence[1:] + ". "
            if rng.random() < 0.1:
                pieces += [("del", sentence), ("ins", " ".join(rng.choice(WORDS) for _ in range(8)) + ". ")]
            elif rng.random() < 0.05:
                pieces.append(("ins", sentence))
            else:
                pieces.append(sentence)
        paragraphs.append(pieces)
    return paragraphs


def write_long(pages, outdir):
    import os
    paragraphs = long_contract(pages)
    os.makedirs(outdir, exist_ok=True)
    write_docx(f"{outdir}/lungo-originale.docx", tracked=False, modified="2026-03-03T09:15:00Z",
               paragraphs=paragraphs)
    write_docx(f"{outdir}/lungo-rivisto.docx", tracked=True, modified="2026-03-10T17:25:00Z",
               paragraphs=paragraphs)
    rejected = [[p if isinstance(p, str) or p[0] == "h" else ("ins", p[1]) if p[0] == "del" else ("del", p[1])
                 for p in pieces] for pieces in paragraphs]
    write_pdf(f"{outdir}/lungo-originale.pdf", rejected)
    write_pdf(f"{outdir}/lungo-rivisto.pdf", paragraphs)


def main():
    import argparse
    parser = argparse.ArgumentParser(
        description="Writes the bundled sample documents into the repository's samples/, or, "
                    "with --long, long generated documents for timing.")
    parser.add_argument("--long", nargs=2, metavar=("PAGES", "DIR"),
                        help="write lungo-originale and lungo-rivisto (.docx and .pdf) of about "
                             "PAGES/3 pages each into DIR instead")
    args = parser.parse_args()
    if args.long:
        pages, outdir = args.long
        if not pages.isdigit() or int(pages) < 1:
            parser.error(f"PAGES must be a whole number above 0, not {pages!r}")
        write_long(int(pages), outdir)
        return
    import os
    samples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples")
    write_docx(f"{samples}/contratto-originale.docx", tracked=False, modified="2026-03-03T09:15:00Z")
    write_docx(f"{samples}/contratto-rivisto.docx", tracked=True, modified="2026-03-10T17:25:00Z")
    write_pdf(f"{samples}/contratto-rivisto.pdf")


if __name__ == "__main__":
    main()
