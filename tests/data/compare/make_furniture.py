#!/usr/bin/env python3
"""Writes the Word documents of the page-furniture comparisons and converts them with LibreOffice:
a two-page document whose footer says "Page N of M", the same with "Pagina N di M", and a copy
of the first whose body list has "4." where the original has "3." (the item sits at the foot of
the first page, where footers are looked for). Each .docx gets its own PDF.

  tests/data/compare/make_furniture.py    (needs soffice; writes beside this script)
"""
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text"')
BODY = ("The parties meet once a year to review the service, the levels agreed in the annex and "
        "the costs of the period, and they write down what they decide. ")


def doc(footer, third_label):
    paras = "".join(f'<text:p text:style-name="Body">{k}. {BODY * (3 if k < 10 else 1)}</text:p>'
                    for k in range(1, 11))
    items = [("1.", "To describe the service."), ("2.", "To measure the levels."),
             (third_label, "To assess the risks of the supply and the costs of stopping it.")]
    lst = "".join(f'<text:p text:style-name="Body">{n} {t}</text:p>' for n, t in items)
    more = "".join(f'<text:p text:style-name="Body">{BODY * 4}</text:p>' for _ in range(6))
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {NS}>
<office:font-face-decls><style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/></office:font-face-decls>
<office:styles>
<style:style style:name="Standard" style:family="paragraph"><style:text-properties style:font-name="Liberation Serif" fo:font-size="11pt"/></style:style>
<style:style style:name="Body" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-bottom="6pt"/></style:style>
</office:styles>
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="1.5cm" fo:margin-left="2cm" fo:margin-right="2cm"/>
<style:footer-style><style:header-footer-properties fo:min-height="0.6cm" fo:margin-top="0.4cm"/></style:footer-style></style:page-layout>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">
<style:footer><text:p text:style-name="Standard">{footer}</text:p></style:footer>
</style:master-page></office:master-styles>
<office:body><office:text>{paras}{lst}{more}</office:text></office:body></office:document>'''


PAGE_OF = 'Page <text:page-number text:select-page="current">1</text:page-number> of <text:page-count>2</text:page-count>'
PAGINA_DI = 'Pagina <text:page-number text:select-page="current">1</text:page-number> di <text:page-count>2</text:page-count>'


def main():
    with tempfile.TemporaryDirectory() as tmp:
        for name, footer, label in [("page-of", PAGE_OF, "3."), ("pagina-di", PAGINA_DI, "3."),
                                    ("page-of-label-4", PAGE_OF, "4.")]:
            src = os.path.join(tmp, name + ".fodt")
            with open(src, "w") as f:
                f.write(doc(footer, label))
            subprocess.run(["soffice", "--headless", "--convert-to", 'docx:MS Word 2007 XML',
                            "--outdir", HERE, src], check=True, capture_output=True)
            subprocess.run(["soffice", "--headless", "--convert-to", "pdf", "--outdir", HERE,
                            os.path.join(HERE, name + ".docx")], check=True, capture_output=True)


if __name__ == "__main__":
    main()
