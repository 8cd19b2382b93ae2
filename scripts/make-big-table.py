#!/usr/bin/env python3
"""Writes a Word file holding one large table (by default 5,000 rows of 50 columns) on landscape
pages, one short word per cell: the cell's number in letters ("aaaa", "aaab"…), so that every
cell's word can be found again in an export.

python3 scripts/make-big-table.py OUT.docx [--rows N] [--cols N]
"""
import argparse
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"

CONTENT_TYPES = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
</Types>'''

ROOT_RELS = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>'''


# Narrow letters only, so that four of them fit the narrow cells.
LETTERS = "abcdefghijklnopqrstuvxyz"


def word(n):
    letters = ""
    for _ in range(4):
        n, k = divmod(n, len(LETTERS))
        letters = LETTERS[k] + letters
    return letters


def document_xml(rows, cols):
    width = 15700 // cols
    border = '<w:{0} w:val="single" w:sz="4" w:space="0" w:color="000000"/>'
    borders = "".join(border.format(side)
                      for side in ("top", "left", "bottom", "right", "insideH", "insideV"))
    parts = [f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document xmlns:w="{W}">'
             f'<w:body><w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/>'
             f'<w:tblBorders>{borders}</w:tblBorders><w:tblCellMar><w:left w:w="10" w:type="dxa"/>'
             f'<w:right w:w="10" w:type="dxa"/></w:tblCellMar></w:tblPr><w:tblGrid>']
    parts.append(f'<w:gridCol w:w="{width}"/>' * cols)
    parts.append('</w:tblGrid>')
    for r in range(rows):
        parts.append('<w:tr>')
        for c in range(cols):
            parts.append(f'<w:tc><w:tcPr><w:tcW w:w="{width}" w:type="dxa"/></w:tcPr>'
                         f'<w:p><w:r><w:rPr><w:sz w:val="12"/></w:rPr><w:t>{word(r * cols + c)}</w:t></w:r>'
                         f'</w:p></w:tc>')
        parts.append('</w:tr>')
    parts.append('</w:tbl><w:p/><w:sectPr><w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/>'
                 '<w:pgMar w:top="567" w:right="567" w:bottom="567" w:left="567"/>'
                 '</w:sectPr></w:body></w:document>')
    return "".join(parts)


def main():
    parser = argparse.ArgumentParser(description="Writes a Word file with one large table.")
    parser.add_argument("out")
    parser.add_argument("--rows", type=int, default=5000)
    parser.add_argument("--cols", type=int, default=50)
    args = parser.parse_args()
    if args.rows < 1 or args.cols < 1:
        parser.error("rows and columns must be at least 1")
    with zipfile.ZipFile(args.out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("word/document.xml", document_xml(args.rows, args.cols))


if __name__ == "__main__":
    main()
