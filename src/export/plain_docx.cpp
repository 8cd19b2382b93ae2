/*
 * Turns the text of a PDF model into a WordprocessingML tree, and supplies the styles part and the
 * package parts that go around it. The text is cut into lines, running lines at either end are set
 * aside for the header and footer, and the rest is grouped into paragraphs by position and size.
 * Each line is then written as runs, and each run's text element is recorded as a piece with its
 * offsets in the model's text. Lines point into the model's runs and paragraphs point into the
 * list of lines, so both must stay alive and unmoved until the tree is complete. Header, body and
 * footer are written in that order, which keeps the offsets of the pieces ascending.
 */
#include "export/plain_docx.h"

#include "core/tokenizer.h"
#include "export/xml_output.h"
#include "pdf/pdf_model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace tessaro {

// The ids rIdH and rIdF and the targets header.xml and footer.xml tie three places together: the
// relationships made here, the references plainDocx writes in w:sectPr, and the names under which
// the parts are stored. Change one and the others must follow.
std::vector<std::pair<QString, QString>> plainParts(const PlainDocument &plain) {
  const QString main =
      QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
  const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/"
                                     "relationships/");
  QString types, rels;
  for (const auto &[part, kind, id] :
       {std::tuple{&plain.header, "header", "rIdH"}, std::tuple{&plain.footer, "footer", "rIdF"}}) {
    // A null header or footer gets neither a content type nor a relationship, so the package names
    // no part that does not exist.
    if (*part) {
      // For the header, %1 is "header" in both places, giving /word/header.xml and a content type
      // that ends in "wordprocessingml.header+xml".
      types += QStringLiteral("<Override PartName=\"/word/%1.xml\" ContentType=\"%2%1+xml\"/>")
                   .arg(QLatin1String(kind), main);
      rels += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2%3\" Target=\"%3.xml\"/>")
                  .arg(QLatin1String(id), rel, QLatin1String(kind));
    }
  }
  return {
      {QStringLiteral("[Content_Types].xml"),
       XML_HEAD +
           QStringLiteral(
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" "
               "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/word/document.xml\" ContentType=\"%1document.main+xml\"/>"
               "<Override PartName=\"/word/styles.xml\" ContentType=\"%1styles+xml\"/>%2</Types>")
               .arg(main, types)},
      {QStringLiteral("_rels/.rels"),
       XML_HEAD +
           QStringLiteral("<Relationships "
                          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\"%1officeDocument\" "
                          "Target=\"word/document.xml\"/></Relationships>")
               .arg(rel)},
      {QStringLiteral("word/_rels/document.xml.rels"),
       XML_HEAD +
           QStringLiteral("<Relationships "
                          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\"%1styles\" Target=\"styles.xml\"/>"
                          "%2</Relationships>")
               .arg(rel, rels)},
  };
}

// The position in the list decides the level: entry 0 becomes Heading1 with outline level 0, entry
// 1 Heading2 with outline level 1. An empty list yields the Normal style alone.
QString plainStyles(int bodyHalfPoints, const std::vector<int> &headingHalfPoints) {
  QString headings;
  for (size_t i = 0; i < headingHalfPoints.size(); ++i) {
    headings += QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Heading%1\">"
                               "<w:name w:val=\"heading %1\"/><w:basedOn w:val=\"Normal\"/>"
                               "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>"
                               "<w:spacing w:before=\"240\"/><w:outlineLvl w:val=\"%2\"/></w:pPr>"
                               "<w:rPr><w:b/><w:sz w:val=\"%3\"/></w:rPr></w:style>")
                    .arg(i + 1)
                    .arg(i)
                    .arg(headingHalfPoints[i]);
  }
  // Sizes are in half-points, so a body of 11 points is passed as 22. With the "auto" rule, line
  // spacing counts in 240ths of a line: 264 is 1.1 lines. The 160 after a paragraph is in
  // twentieths of a point, 8 points.
  return XML_HEAD +
         QStringLiteral("<w:styles "
                        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                        "<w:docDefaults><w:rPrDefault><w:rPr>"
                        "<w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Calibri\"/>"
                        "<w:sz w:val=\"%1\"/><w:lang w:val=\"it-IT\"/></w:rPr></w:rPrDefault>"
                        "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"264\" "
                        "w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
                        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
                        "<w:name w:val=\"Normal\"/><w:qFormat/></w:style>%2</w:styles>")
             .arg(bodyHalfPoints)
             .arg(headings);
}

namespace {

// One line of the text as the half-open range [s, e), its newline excluded. Both run pointers are
// null together, when none of its characters belongs to a run; they point into the model's items
// and do not own them.
struct Line {
  int s = 0, e = 0;
  const TextRun *g = nullptr;  // run of the first character that has one
  const TextRun *gl = nullptr; // run of the last such character
};

struct Paragraph {
  // Pointers into the vector given to paragraphsOf, which must outlive the paragraph and not be
  // resized.
  std::vector<const Line *> lines;
  // Height of the first line's first run, or the median when that line has no run.
  double fh = 0;
};

// Text sizes in half-points, the unit of w:sz.
int halfPoints(double fh) { return static_cast<int>(std::lround(fh * 2)); }

// Headings are the paragraphs clearly larger than the body.
bool isHeading(double fh, double median) { return fh > 1.2 * median; }

// The three largest sizes among the headings are levels 1 to 3, smaller ones level 3 too.
// Returns the sizes by level.
std::vector<int> headingSizes(const std::vector<Paragraph> &paras, double median) {
  std::vector<int> sizes;
  for (const Paragraph &p : paras) {
    if (isHeading(p.fh, median)) {
      sizes.push_back(halfPoints(p.fh));
    }
  }
  // Sorting first is what lets unique remove all repeats, since it only drops neighbours.
  // Half-point sizes 28, 36, 28, 48, 24 become 48, 36, 28, 24 and are then cut to 48, 36, 28.
  std::sort(sizes.begin(), sizes.end(), std::greater<>());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  if (sizes.size() > 3) {
    sizes.resize(3);
  }
  return sizes;
}

// Counts the listed sizes that are at least as large as this one. With 48, 36, 28, a height of 18
// points is 36 half-points and gives level 2; 12 points is 24 and gives level 3. The lower bound
// of 1 keeps the style name valid even with an empty list.
int headingLevel(const std::vector<int> &sizes, double fh) {
  int level = 0;
  for (int s : sizes) {
    if (halfPoints(fh) <= s) {
      ++level;
    }
  }
  return std::max(level, 1);
}

struct Face {
  bool bold = false, italic = false;
  friend bool operator==(const Face &, const Face &) = default;
};

// What a stretch of a running header or footer line stands for.
enum class Field { None, Page, Pages };

// A stretch of a line in one face.
struct Stretch {
  int s = 0, e = 0;
  Face face;
  bool known = false; // the face is that of a run, not the default
  Field field = Field::None;
};

// The page numbers of a line, as (start, end) in the text.
std::vector<std::pair<int, int>> numbersIn(const DocumentModel &pdf, int s, int e) {
  std::vector<std::pair<int, int>> out;
  for (const RoleRange &r : pdf.roles) {
    // Takes ranges that overlap the line and clips them to it. They come out in the order of the
    // model's roles; stretchesOf walks them as ascending.
    if (r.role == TextRole::PageNumber && r.s < e && r.e > s) {
      out.emplace_back(std::max(r.s, s), std::min(r.e, e));
    }
  }
  return out;
}

// The line cut where its runs' faces change; characters without a run (the spaces between runs)
// go with the stretch before them. With `fields`, its page numbers are stretches of their own:
// the first the page's number, a second the page count.
std::vector<Stretch> stretchesOf(const DocumentModel &pdf, const Line &line, bool fields = false) {
  const PdfContent &c = *pdf.pdf;
  std::vector<Stretch> out;
  const std::vector<std::pair<int, int>> numbers =
      fields ? numbersIn(pdf, line.s, line.e) : std::vector<std::pair<int, int>>{};
  // The text between numbers goes through this function again without `fields`, so the recursion
  // is one level deep. For "Page 3 of 12" with numbers at 5–6 and 10–12, the stretches are 0–5,
  // 5–6 as the page, 6–10, and 10–12 as the page count; the rest, 12–12, is empty and adds
  // nothing.
  for (size_t n = 0; n < numbers.size(); ++n) {
    const auto [ns, ne] = numbers[n];
    std::vector<Stretch> before = stretchesOf(pdf, {n ? numbers[n - 1].second : line.s, ns});
    out.insert(out.end(), before.begin(), before.end());
    out.push_back({ns, ne, {}, false, n == 0 ? Field::Page : Field::Pages});
  }
  if (!numbers.empty()) {
    std::vector<Stretch> rest = stretchesOf(pdf, {numbers.back().second, line.e});
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  }
  for (int k = line.s; k < line.e; ++k) {
    // A character beyond the end of cItem, or with an index outside the items, counts as having no
    // run.
    const int item = static_cast<size_t>(k) < c.cItem.size() ? c.cItem[static_cast<size_t>(k)] : -1;
    std::optional<Face> face;
    if (item >= 0 && static_cast<size_t>(item) < c.items.size()) {
      const TextRun &r = c.items[static_cast<size_t>(item)];
      face = Face{r.bold, r.italic};
    }
    // A new stretch needs two known faces that differ. A character without a run never opens one,
    // except at the start of the line.
    if (out.empty() || (face && out.back().known && *face != out.back().face)) {
      out.push_back({k, k + 1, face.value_or(Face{}), face.has_value()});
      continue;
    }
    Stretch &open = out.back();
    open.e = k + 1;
    // A line that starts with characters without a run opens with the default face; the first real
    // run then gives its face to the whole stretch, so those characters do not become a run of
    // their own.
    if (face && !open.known) {
      open.face = *face;
      open.known = true;
    }
  }
  return out;
}

// The leftmost start and rightmost end of the text on one page, against which paragraphsOf judges
// whether a line is full.
struct Edges {
  double left = 0, right = 0;
};

std::vector<Line> linesOf(const DocumentModel &pdf) {
  const PdfContent &c = *pdf.pdf;
  const QString &text = pdf.text;
  std::vector<Line> out;
  int start = 0;
  // Runs one step past the last character so that a final line without a newline is closed too.
  // Blank lines are dropped, but the offsets of the others still refer to the full text.
  for (int i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text.at(i) != QLatin1Char('\n')) {
      continue;
    }
    Line line{start, i, nullptr, nullptr};
    bool blank = true;
    for (int k = start; k < i; ++k) {
      blank = blank && isTokenSpace(text.at(k).unicode());
      const int item =
          static_cast<size_t>(k) < c.cItem.size() ? c.cItem[static_cast<size_t>(k)] : -1;
      if (item >= 0 && static_cast<size_t>(item) < c.items.size()) {
        // Overwritten at each character that has a run, so it ends as the last one, while `g`
        // keeps the first.
        line.gl = &c.items[static_cast<size_t>(item)];
        if (!line.g) {
          line.g = line.gl;
        }
      }
    }
    if (!blank) {
      out.push_back(line);
    }
    start = i + 1;
  }
  return out;
}

// Lines without a run have no position and are skipped, so a page holding only such lines has no
// entry.
std::map<int, Edges> edgesOf(const std::vector<Line> &lines) {
  std::map<int, Edges> out;
  for (const Line &l : lines) {
    if (!l.g) {
      continue;
    }
    auto [it, added] = out.try_emplace(l.g->page, Edges{l.g->x, l.gl->x + l.gl->w});
    if (!added) {
      it->second.left = std::min(it->second.left, l.g->x);
      it->second.right = std::max(it->second.right, l.gl->x + l.gl->w);
    }
  }
  return out;
}

// With an even count this takes the upper of the two middle values: 10 and 12 give 12. Without any
// run to measure, 11 points stands in, so later comparisons have a usable body size.
double medianHeight(const std::vector<Line> &lines) {
  std::vector<double> fh;
  for (const Line &l : lines) {
    if (l.g) {
      fh.push_back(l.g->fh);
    }
  }
  if (fh.empty()) {
    return 11;
  }
  std::sort(fh.begin(), fh.end());
  return fh[fh.size() / 2];
}

std::vector<Paragraph> paragraphsOf(const std::vector<Line> &lines, double median) {
  const std::map<int, Edges> edges = edgesOf(lines);
  std::vector<Paragraph> out;
  const Line *prev = nullptr;
  for (const Line &line : lines) {
    // The test for an empty result must come first: on the first line `prev` is still null. A
    // missing run on either side, a height change of more than one point or a change of rotation
    // starts a new paragraph.
    bool open = out.empty() || !line.g || !prev->g || std::abs(line.g->fh - prev->g->fh) > 1 ||
                line.g->rotated != prev->g->rotated;
    // Baselines grow down the page. A negative step means the text went back up, as at the top of
    // a next column; a step over 1.6 times the larger height is a gap, over 16 points for 10-point
    // text. Across pages the distance means nothing, so a paragraph may continue there.
    if (!open && line.g->page == prev->g->page) {
      const double step = line.g->base - prev->g->base;
      open = step < 0 || step > 1.6 * std::max(line.g->fh, prev->g->fh);
    }
    if (!open) {
      const Edges &e = edges.at(prev->g->page);
      // A previous line that stops well short of the right edge ended its paragraph. With text
      // from 70 to 520 the limit is 520 − 67.5 = 452.5, so a line ending at 440 closes it and one
      // ending at 500 does not.
      open = prev->gl->x + prev->gl->w < e.right - (e.right - e.left) * 0.15;
    }
    if (open) {
      out.push_back({{}, line.g ? line.g->fh : median});
    }
    out.back().lines.push_back(&line);
    prev = &line;
  }
  return out;
}

// How a line's runs are written.
struct LineLook {
  double fh = 0, median = 0; // of its paragraph, of the body
  bool heading = false;
  bool last = false; // of its paragraph: no joining space after it
};

// One run per stretch of the line, each w:t a piece; a page number as a field (not a piece)
// showing the number the PDF had.
void appendLine(pugi::xml_node p, const DocumentModel &pdf, const std::vector<Stretch> &stretches,
                const LineLook &look, std::vector<MarkPiece> &pieces) {
  // Differences of up to one point from the body are taken as noise and leave the size to the
  // style.
  const bool sized = std::abs(look.fh - look.median) > 1;
  for (const Stretch &st : stretches) {
    pugi::xml_node holder = p;
    if (st.field != Field::None) {
      holder = p.append_child("w:fldSimple");
      holder.append_attribute("w:instr").set_value(st.field == Field::Page ? " PAGE "
                                                                           : " NUMPAGES ");
    }
    pugi::xml_node r = holder.append_child("w:r");
    // Headings are bold by their style, also where the PDF's font does not tell its weight.
    const bool bold = look.heading || st.face.bold;
    if (sized || bold || st.face.italic) {
      pugi::xml_node rPr = r.append_child("w:rPr");
      if (bold) {
        rPr.append_child("w:b");
      }
      if (st.face.italic) {
        rPr.append_child("w:i");
      }
      if (sized) {
        rPr.append_child("w:sz").append_attribute("w:val").set_value(halfPoints(look.fh));
      }
    }
    // Lines of a paragraph are joined by a space in place of the newline between them, so only the
    // last stretch of a line that has a successor gets one.
    const bool end = &st == &stretches.back() && !look.last;
    pugi::xml_node t = r.append_child("w:t");
    t.append_attribute("xml:space").set_value("preserve");
    QString text = xmlSafe(pdf.text.mid(st.s, st.e - st.s));
    if (end) {
      text += QLatin1Char(' ');
    }
    t.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
    if (st.field == Field::None) {
      // The joining space stands for the newline, so the piece extends one character over it: a
      // line at 0–20 gives a piece ending at 21, and the next line starts at 21.
      pieces.push_back({t, st.s, st.e + (end ? 1 : 0)});
    }
  }
}

} // namespace

PlainDocument plainDocx(const DocumentModel &pdf) {
  if (!pdf.pdf) {
    throw std::runtime_error("plainDocx needs a PDF model");
  }
  PlainDocument out;
  out.doc = xml(QStringLiteral("<w:document xmlns:w=\"%1\"><w:body/></w:document>")
                    .arg(QString::fromLatin1(W)));
  pugi::xml_node body = out.doc->document_element().first_child();

  const std::vector<Line> all = linesOf(pdf);
  // Running headers and footers, as the reading found them (their page numbers), go into the
  // header and footer when the text begins or ends with them, so that the text keeps its order.
  const auto running = [&](const Line &l, bool top) {
    // A running line must hold a page number and have its baseline in the wanted half of its page:
    // on a page 842 high, a baseline of 40 is at the top and 800 at the bottom.
    return l.g && !numbersIn(pdf, l.s, l.e).empty() &&
           static_cast<size_t>(l.g->page) < pdf.pdf->pages.size() &&
           (l.g->base < pdf.pdf->pages[static_cast<size_t>(l.g->page)].h / 2) == top;
  };
  size_t bodyStart = 0, bodyEnd = all.size();
  // Stops at the first line that does not qualify, so running lines further inside the text remain
  // in the body. The footer loop below cannot go past `bodyStart`, so no line is used twice.
  while (bodyStart < bodyEnd && running(all[bodyStart], true)) {
    ++bodyStart;
  }
  while (bodyEnd > bodyStart && running(all[bodyEnd - 1], false)) {
    --bodyEnd;
  }
  // The paragraphs hold pointers into this copy, so it must not change while they are in use.
  const std::vector<Line> lines(all.begin() + static_cast<std::ptrdiff_t>(bodyStart),
                                all.begin() + static_cast<std::ptrdiff_t>(bodyEnd));
  // Running lines would distort the body size, so they count only when the text has nothing else.
  const double median = medianHeight(lines.empty() ? all : lines);
  const std::vector<Paragraph> paras = paragraphsOf(lines, median);
  const std::vector<int> headings = headingSizes(paras, median);
  out.styles = plainStyles(halfPoints(median), headings);

  const auto furniture = [&](const char *root, size_t from, size_t to) {
    XmlDoc part;
    // An empty range returns a null document, which is how plainParts and the section properties
    // below know there is no such part.
    if (from < to) {
      part =
          xml(QStringLiteral("<w:%1 xmlns:w=\"%2\"/>").arg(QLatin1String(root), QLatin1String(W)));
      for (size_t i = from; i < to; ++i) {
        // The run is certain to exist here, since `running` accepts only lines that have one.
        const Line &line = all[i];
        appendLine(part->document_element().append_child("w:p"), pdf, stretchesOf(pdf, line, true),
                   {line.g->fh, median, false, true}, out.pieces);
      }
    }
    return part;
  };
  out.header = furniture("hdr", 0, bodyStart);

  // A page break where each page of the PDF ends, inside a paragraph that goes on past it.
  const auto pageBreak = [](pugi::xml_node p) {
    p.append_child("w:r").append_child("w:br").append_attribute("w:type").set_value("page");
  };
  const Line *previous = nullptr;
  pugi::xml_node previousPara;
  for (const Paragraph &para : paras) {
    pugi::xml_node p = body.append_child("w:p");
    const bool heading = isHeading(para.fh, median);
    if (heading) {
      // Added before the runs because w:pPr has to be the first child of its paragraph.
      p.append_child("w:pPr")
          .append_child("w:pStyle")
          .append_attribute("w:val")
          .set_value(QStringLiteral("Heading%1")
                         .arg(headingLevel(headings, para.fh))
                         .toUtf8()
                         .constData());
    }
    for (size_t i = 0; i < para.lines.size(); ++i) {
      const Line &line = *para.lines[i];
      // When a new paragraph starts on a later page, the break ends the paragraph before it; when
      // the page changes within a paragraph, it goes between its lines. `previous` is null on the
      // very first line, so `previousPara` is set by the time it is used.
      if (previous && previous->g && line.g && line.g->page > previous->g->page) {
        pageBreak(i == 0 ? previousPara : p);
      }
      previous = &line;
      appendLine(p, pdf, stretchesOf(pdf, line),
                 {para.fh, median, heading, i + 1 == para.lines.size()}, out.pieces);
    }
    previousPara = p;
  }
  out.footer = furniture("ftr", bodyEnd, all.size());

  // The section properties close the body and so are added after the paragraphs; within them the
  // references come before size and margins, as the schema orders them.
  pugi::xml_node sect = body.append_child("w:sectPr");
  // The r prefix is used only by the r:id attributes of the references, so it is declared only
  // when one is written.
  if (out.header || out.footer) {
    out.doc->document_element().append_attribute("xmlns:r").set_value(RNS);
  }
  for (const auto &[part, kind, id] : {std::tuple{&out.header, "w:headerReference", "rIdH"},
                                       std::tuple{&out.footer, "w:footerReference", "rIdF"}}) {
    if (*part) {
      pugi::xml_node ref = sect.append_child(kind);
      ref.append_attribute("w:type").set_value("default");
      ref.append_attribute("r:id").set_value(id);
    }
  }
  // A PDF model without pages falls back to A4 in points.
  const PdfPage first = pdf.pdf->pages.empty() ? PdfPage{595.28, 841.89} : pdf.pdf->pages.front();
  pugi::xml_node size = sect.append_child("w:pgSz");
  // Word measures pages in twentieths of a point: 595.28 × 20 = 11905.6, rounded to 11906.
  size.append_attribute("w:w").set_value(static_cast<long long>(std::lround(first.w * 20)));
  size.append_attribute("w:h").set_value(static_cast<long long>(std::lround(first.h * 20)));
  pugi::xml_node mar = sect.append_child("w:pgMar");
  for (const char *side : {"w:top", "w:right", "w:bottom", "w:left"}) {
    // 1134 twentieths are 56.7 points, about 2 cm, on every side whatever margins the PDF had.
    mar.append_attribute(side).set_value(1134);
  }
  mar.append_attribute("w:header").set_value(708);
  mar.append_attribute("w:footer").set_value(708);
  mar.append_attribute("w:gutter").set_value(0);
  return out;
}

} // namespace tessaro
