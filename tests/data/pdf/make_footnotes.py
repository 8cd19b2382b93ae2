# Writes footnotes.fodt: A5 pages with a running header, a footer "Page N of M", a two-column
# section whose paragraphs carry footnotes (LibreOffice sets them at the foot of each column's
# page, a few lines long, above the footer), and a line near the bottom with a raised letter in
# "LaTeX". Convert with: soffice --headless --convert-to pdf footnotes.fodt
words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda omicron".split()
def para(i):
    t = " ".join(words[(i + k) % len(words)] for k in range(34))
    note = (f'<text:note text:id="n{i}" text:note-class="footnote"><text:note-citation>{i}'
            f'</text:note-citation><text:note-body><text:p text:style-name="Note">Footnote {i} '
            + " ".join(words[(i * 3 + k) % len(words)] for k in range(22)) +
            '</text:p></text:note-body></text:note>')
    return f'<text:p text:style-name="Body">Paragraph {i} {t}{note} end {i}.</text:p>'
logo = ('<text:p text:style-name="Body">Set in L<text:span text:style-name="Raised">A</text:span>'
        'TeX style by the closing paragraph of the section, which is long enough to wrap onto a '
        'second line near the bottom of the page.</text:p>')
body = "".join(para(i) for i in range(1, 15)) + logo
doc = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/></office:font-face-decls>
<office:styles>
<style:style style:name="Standard" style:family="paragraph"><style:text-properties style:font-name="Liberation Serif" fo:font-size="10pt"/></style:style>
<style:style style:name="Body" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-bottom="3pt"/></style:style>
<style:style style:name="Note" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties fo:font-size="8pt"/></style:style>
<style:style style:name="Raised" style:family="text"><style:text-properties style:text-position="25% 70%"/></style:style>
</office:styles>
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="14.8cm" fo:page-height="21cm" fo:margin-top="1cm" fo:margin-bottom="1cm" fo:margin-left="1.5cm" fo:margin-right="1.5cm"/>
<style:header-style><style:header-footer-properties fo:min-height="0.6cm" fo:margin-bottom="0.3cm"/></style:header-style>
<style:footer-style><style:header-footer-properties fo:min-height="0.6cm" fo:margin-top="0.3cm"/></style:footer-style></style:page-layout>
<style:style style:name="Sect1" style:family="section"><style:section-properties><style:columns fo:column-count="2" fo:column-gap="0.6cm"/></style:section-properties></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">
<style:header><text:p text:style-name="Standard">Study of the notes</text:p></style:header>
<style:footer><text:p text:style-name="Standard">Page <text:page-number text:select-page="current">1</text:page-number> of <text:page-count>3</text:page-count></text:p></style:footer>
</style:master-page></office:master-styles>
<office:body><office:text>
<text:section text:style-name="Sect1" text:name="S1">{body}</text:section>
<text:p text:style-name="Standard">Closing words after the columns.</text:p>
</office:text></office:body></office:document>'''
open("footnotes.fodt", "w").write(doc)
