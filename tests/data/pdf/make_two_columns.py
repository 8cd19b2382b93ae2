import base64, zlib, struct, sys
def png(w,h):
    raw=b''.join(b'\x00'+b''.join(bytes([(x*7)%256,(y*5)%256,128]) for x in range(w)) for y in range(h))
    def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)
    return b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',w,h,8,2,0,0,0))+chunk(b'IDAT',zlib.compress(raw,9))+chunk(b'IEND',b'')
pic=base64.b64encode(png(40,30)).decode()
words="alpha beta gamma delta epsilon zeta eta theta iota kappa lambda omicron".split()
def para(i, edit=None):
    t=" ".join(words[(i+k)%len(words)] for k in range(40))
    t=f"Paragraph {i} " + t
    if edit and i in edit: t=edit[i](t)
    return f'<text:p text:style-name="Body">{t}</text:p>'
def doc(edit=None, table_cell="42"):
    colparas="".join(para(i,edit) for i in range(1,19))
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'"/></office:font-face-decls>
<office:styles>
<style:style style:name="Standard" style:family="paragraph"><style:text-properties style:font-name="Liberation Sans" fo:font-size="10pt"/></style:style>
<style:style style:name="Body" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-bottom="4pt"/></style:style>
</office:styles>
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="14.8cm" fo:page-height="21cm" fo:margin-top="1cm" fo:margin-bottom="1cm" fo:margin-left="1.5cm" fo:margin-right="1.5cm"/>
<style:header-style><style:header-footer-properties fo:min-height="0.6cm" fo:margin-bottom="0.3cm"/></style:header-style>
<style:footer-style><style:header-footer-properties fo:min-height="0.6cm" fo:margin-top="0.3cm"/></style:footer-style></style:page-layout>
<style:style style:name="Sect1" style:family="section"><style:section-properties><style:columns fo:column-count="2" fo:column-gap="0.6cm"/></style:section-properties></style:style>
<style:style style:name="fr1" style:family="graphic"><style:graphic-properties style:wrap="none" style:vertical-pos="top" style:horizontal-pos="center"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">
<style:header><text:p text:style-name="Standard">Quarterly review of the Greek letters</text:p></style:header>
<style:footer><text:p text:style-name="Standard">Page <text:page-number text:select-page="current">1</text:page-number> of <text:page-count>3</text:page-count></text:p></style:footer>
</style:master-page></office:master-styles>
<office:body><office:text>
<text:p text:style-name="Standard">Introduction before the columns starts here.</text:p>
<text:p text:style-name="Standard"><draw:frame draw:style-name="fr1" text:anchor-type="paragraph" svg:width="4cm" svg:height="3cm"><draw:image><office:binary-data>{pic}</office:binary-data></draw:image></draw:frame></text:p>
<table:table table:name="T1"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>Item</text:p></table:table-cell><table:table-cell><text:p>Amount</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>Apples</text:p></table:table-cell><table:table-cell><text:p>{table_cell}</text:p></table:table-cell></table:table-row>
</table:table>
<text:section text:style-name="Sect1" text:name="S1">{colparas}</text:section>
<text:p text:style-name="Standard">Closing words after the columns.</text:p>
</office:text></office:body></office:document>'''
open('report_a.fodt','w').write(doc())
open('report_b.fodt','w').write(doc(edit={3:lambda t:t.replace("Paragraph 3 ","Paragraph 3 revised "), 12:lambda t:t.replace(" kappa"," KAPPA",1)}, table_cell="57"))
