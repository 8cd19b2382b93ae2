// Word text in the saved PDF as readers extract it. Qt's PDF writer maps each glyph back to a
// character through its font's character map, which loses what shaping made of the text: Arabic
// letters come back as presentation forms, Indic conjuncts and reordered vowel signs lose or swap
// letters, ligatures lose theirs. Lines shaped that way are drawn in glyphs that carry no text
// (silent copies of their fonts, see silent_fonts.h, or outlines), and their characters are laid
// over them as invisible text in the fonts' own glyphs, word by word where the words stand. Lines
// of a page cut into bands are searchable on the one sheet that shows their middle, and left out of
// the sheets they do not reach.
#pragma once

#include "views/word_page.h"

#include <QRawFont>
#include <QRectF>

#include <map>
#include <memory>
#include <vector>

class QPainter;

namespace tessaro {

// Fonts of this thread for the descriptions of shaped text, for one export.
class PdfFonts {
public:
  const QRawFont &of(const FontKey &key);     // invalid when the font is gone
  const QRawFont &silent(const FontKey &key); // its silent copy; invalid when it has none
  QFont font(const FontKey &key) const;       // the same face as a font for laying out text

private:
  std::map<FontKey, QRawFont> m_fonts, m_silent;
};

// A line drawn in glyphs without text, at `at` on the page; `searchable`: with invisible text.
struct OutlinedLine {
  QPointF at;
  const ShapedLine *line = nullptr;
  bool searchable = true;
};

// A Word page made ready for a PDF: `content` draws everything but the glyphs of the lines in
// `outlined`.
// The lines point into the page it was made from, which must outlive it.
struct PdfWordPage {
  std::shared_ptr<const WordPageContent> content;
  std::vector<OutlinedLine> outlined;
};

// Whether Qt's PDF writer gives back the line's characters from its glyphs: every glyph is the
// one its font maps a character of the line to, and no mark needs placing against its letter.
bool readsBack(const ShapedLine &line, PdfFonts &fonts);

// `page` for the band [top, bottom) of it (page pixels) shown on one sheet.
PdfWordPage pdfWordPage(const std::shared_ptr<const WordPageContent> &page, double top,
                        double bottom, PdfFonts &fonts);

// Draws the glyphs of the outlined lines and their invisible text, in page pixels, after the page
// itself.
void paintOutlinedLines(QPainter &painter, const PdfWordPage &page, PdfFonts &fonts);

} // namespace tessaro
