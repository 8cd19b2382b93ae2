#include "print/print_paint.h"

#include "core/strings.h"
#include "pdf/pdf_model.h"
#include "print/pdf_text_layer.h"
#include "print/print_fit.h"
#include "print/print_text.h"
#include "views/page_painter.h"
#include "views/paint_kit.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace tessaro {
namespace {

constexpr double POINTS_PER_PX = 72.0 / 96.0;
constexpr double CAPTION_PX = 10;
constexpr double DOT = 7;
constexpr double NOTE_PAD_TOP = 2, NOTE_PAD_RIGHT = 5, NOTE_PAD_BOTTOM = 3, NOTE_PAD_LEFT = 5;
constexpr double NOTE_BAR = 2;
constexpr double LEADER_WIDTH = 0.5;
// A leader line crosses the page in the white space above its mark's line, at least this high
// when there is no line above; runs that start this far right of the mark are in other columns.
constexpr double LEADER_RISE = 1.5, LEADER_COLUMN = 24;
constexpr double GLYPH_INSET = 0.12; // the share of a run's box above and below its glyphs
constexpr double HEADER_FONT = 11, HEADER_PAD = 3 * MM;
constexpr double LIST_FONT = 12, LIST_HEADING = 26, ITEM_PAD_Y = 7, ITEM_PAD_X = 2;
constexpr double RUNNING_FONT = 9;
constexpr double SPOT_LIFT = 12; // a bookmark opens this far above its mark
// A page that fits its sheet at this share of the width-filling scale is not cut into bands.
constexpr double WHOLE_PAGE_SHARE = 0.8;
// A page goes on below another only where this share of the sheet is left for it.
constexpr double MIN_PIECE_SHARE = 0.25;
constexpr double PIECE_GAP = 4 * MM; // between two pages stacked on a sheet

QColor rgba(QRgb c) { return QColor::fromRgba(c); }

void drawText(QPainter &p, QTextDocument &doc, QPointF at) {
  p.save();
  p.translate(at);
  QAbstractTextDocumentLayout::PaintContext ctx;
  // The palette gives the colour of text whose HTML sets none.
  ctx.palette.setColor(QPalette::Text, rgba(PRINT_TEXT));
  doc.documentLayout()->draw(&p, ctx);
  p.restore();
}

double captionHeight() { return QFontMetricsF(pageLabelFont(CAPTION_PX)).height(); }

void drawCaption(QPainter &p, const QString &text, QPointF at, QColor dot) {
  const double h = captionHeight();
  p.setPen(Qt::NoPen);
  p.setBrush(dot);
  p.drawEllipse(QRectF(at.x(), at.y() + (h - DOT) / 2, DOT, DOT));
  p.setFont(pageLabelFont(CAPTION_PX));
  p.setPen(rgba(PRINT_MUTED));
  p.drawText(QRectF(at.x() + DOT + 5, at.y(), 2000, h), Qt::AlignLeft | Qt::AlignVCenter, text);
}

struct Note {
  std::unique_ptr<QTextDocument> doc;
  double h = 0;
};

Note layoutNote(const RedlineNote &note, double fontPx) {
  Note n;
  // The text gets the column less bar and side padding: 189 - 2 - 5 - 5, about 177 pixels.
  // drawNotes must use the same paddings when it draws.
  n.doc = printText(noteHtml(note, fontPx), NOTES_WIDTH - NOTE_BAR - NOTE_PAD_LEFT - NOTE_PAD_RIGHT,
                    fontPx);
  n.h = n.doc->size().height() + NOTE_PAD_TOP + NOTE_PAD_BOTTOM;
  return n;
}

// The text runs of every page of a PDF side as boxes in page pixels, for cutting pages between
// lines and leading notes between them.
std::vector<std::vector<QRectF>> pdfRuns(const PdfContent &pdf) {
  std::vector<std::vector<QRectF>> runs(pdf.pages.size());
  for (const TextRun &run : pdf.items) {
    if (run.page >= 0 && static_cast<size_t>(run.page) < runs.size() && run.h > 0) {
      runs[static_cast<size_t>(run.page)].push_back(
          QRectF(run.x * PX, run.top * PX, std::max(0.0, run.w) * PX, run.h * PX));
    }
  }
  return runs;
}

// Where the glyphs of each run are: its box less the top and bottom of the ascent and descent
// that the letters seldom fill, so that lines set solid still have a place to be cut between.
std::vector<PageBand> glyphBands(const std::vector<QRectF> &runs) {
  std::vector<PageBand> lines;
  lines.reserve(runs.size());
  for (const QRectF &r : runs) {
    lines.push_back({r.top() + r.height() * GLYPH_INSET, r.bottom() - r.height() * GLYPH_INSET});
  }
  return lines;
}

// The height above the mark at `mark` where a leader line crosses the page from the mark to the
// page's right edge: in the white space between the mark's line and the line above it, where it
// crosses the fewest glyphs of text further right (another column's lines), the middle first.
double crossingAbove(const std::vector<QRectF> &runs, QPointF mark) {
  double above = std::max(0.0, mark.y() - 2 * LEADER_RISE); // the bottom of the line above
  for (const QRectF &r : runs) {
    if (r.left() < mark.x() + LEADER_COLUMN && r.right() > mark.x() && r.bottom() <= mark.y() + 1 &&
        r.bottom() > above) {
      above = r.bottom();
    }
  }
  above = std::min(above, mark.y());
  std::vector<PageBand> glyphs; // the middle of each run further right, where its glyphs are
  for (const QRectF &r : runs) {
    const double inset = r.height() * GLYPH_INSET;
    if (r.left() >= mark.x() + LEADER_COLUMN && r.top() + inset < mark.y() &&
        r.bottom() - inset > above) {
      glyphs.push_back({r.top() + inset, r.bottom() - inset});
    }
  }
  const double middle = (above + mark.y()) / 2, half = (mark.y() - above) / 2;
  double best = middle;
  size_t fewest = SIZE_MAX;
  for (double d = 0; d <= half && fewest > 0; d += 0.25) {
    for (const double y : {middle + d, middle - d}) {
      const size_t crossed =
          static_cast<size_t>(std::count_if(glyphs.begin(), glyphs.end(), [y](const PageBand &b) {
            return y > b.top && y < b.bottom;
          }));
      if (crossed < fewest) {
        fewest = crossed;
        best = y;
      }
    }
  }
  return best;
}

// The notes column beside a page band of W × H (scaled) at `origin`, with the leader lines: from
// the note across the gap to the page's edge, then in the white space between two text lines to
// above the mark, and down onto it.
void drawNotes(QPainter &p, const std::vector<RedlineNote> &notes, QPointF origin, double z,
               double W, double H, const PageBand &band, const std::vector<QRectF> &runs,
               const PageStyle &style) {
  std::vector<double> ys;
  for (const RedlineNote &n : notes) {
    ys.push_back(n.at.y() - band.top);
  }
  // Each try lays the notes out at one size; the last try's layouts are the ones drawn.
  std::vector<Note> laid(notes.size());
  double laidAt = -1;
  const NotesPlacement placed = placeNotes(ys, z, H, [&](size_t i, double fontPx) {
    if (fontPx != laidAt) {
      laidAt = fontPx;
      for (Note &n : laid) {
        n = Note{};
      }
    }
    if (!laid[i].doc) {
      laid[i] = layoutNote(notes[i], fontPx);
    }
    return laid[i].h;
  });
  const double x0 = W + WRAP_GAP;
  p.save();
  p.translate(origin);
  for (size_t i = 0; i < notes.size(); ++i) {
    const Note &n = laid[i];
    const QRectF box(x0, placed.tops[i], NOTES_WIDTH, n.h);
    QPainterPath shape;
    shape.addRoundedRect(box, 3, 3);
    QPainterPath square;
    square.addRect(box.adjusted(0, 0, -4, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(style.oldColor, 0.06));
    p.drawPath(shape.united(square));
    p.setBrush(style.oldColor);
    p.drawRect(QRectF(box.left(), box.top(), NOTE_BAR, box.height()));
    drawText(p, *n.doc, QPointF(box.left() + NOTE_BAR + NOTE_PAD_LEFT, box.top() + NOTE_PAD_TOP));
  }
  p.setPen(QPen(withAlpha(style.oldColor, 0.8), LEADER_WIDTH));
  p.setBrush(Qt::NoBrush);
  for (size_t i = 0; i < notes.size(); ++i) {
    const QPointF mark((notes[i].at.x()) * z, (notes[i].at.y() - band.top) * z);
    const double across = (crossingAbove(runs, notes[i].at) - band.top) * z;
    QPainterPath path(QPointF(x0, placed.tops[i] + 6));
    path.lineTo(W + WRAP_GAP / 2, placed.tops[i] + 6);
    path.lineTo(W + WRAP_GAP / 2, across);
    path.lineTo(mark.x(), across);
    path.lineTo(mark);
    p.drawPath(path);
  }
  p.restore();
}

// A band of a page with margin notes, at its height on the sheet.
struct Piece {
  const PrintSlot *slot = nullptr;
  PageBand band;
  double z = 1;
  double y = 0; // top on the sheet box
};

// One sheet of pages as drawn: a row of the job's slots, or pages with margin notes one below the
// other, a page taller than the sheet cut into bands that go on across sheets.
struct DrawnSheet {
  const PrintSheet *sheet = nullptr;
  std::vector<Piece> pieces;
};

// Where a page (or a band of it) stands on the sheets, for the bookmarks to find it.
struct PagePlace {
  int sheet = 0;
  QPointF origin; // the page's top left on the sheet box, layout pixels
  double z = 1;
  PageBand band;
};

struct ListEntry {
  std::unique_ptr<QTextDocument> doc;
  int sheet = 0; // counted from the list's first sheet
  double y = 0, h = 0;
};

class SheetPainter {
public:
  SheetPainter(QPagedPaintDevice &device, const PrintJob &job, const PrintSource &source,
               const PaintHooks &hooks)
      : m_device(device), m_job(job), m_source(source), m_hooks(hooks),
        m_style(PageStyle::printing()), m_sheet(sheetSize(job.landscape)),
        m_contentH(m_sheet.height() - RUNNING_SPACE) {
    QPageLayout page(QPageSize(QPageSize::A4),
                     job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
    page.setMode(QPageLayout::FullPageMode);
    if (!m_device.setPageLayout(page)) {
      throw std::runtime_error("the paper cannot be set");
    }
    if (!m_painter.begin(&m_device)) {
      throw std::runtime_error("the output cannot be opened for drawing");
    }
    m_devicePerPx = m_device.logicalDpiX() / 96.0;
    const RenderedSide &revised = *m_job.pages[1];
    if (job.layout == PrintLayout::Redline && revised.kind == DocKind::Pdf && revised.model &&
        revised.model->pdf) {
      m_runs = pdfRuns(*revised.model->pdf);
    }
  }

  PaintedSheets run() {
    m_header = printText(printHeaderHtml(m_source, m_job.layout), m_sheet.width(), HEADER_FONT);
    m_headerH = m_header->size().height() + HEADER_PAD + HEADER_GAP;
    const std::vector<DrawnSheet> drawn = drawnSheets();
    m_items = printListItems(m_source);
    const std::vector<ListEntry> list = layoutList();
    m_total = static_cast<int>(drawn.size()) + (list.empty() ? 1 : list.back().sheet + 1);
    for (size_t k = 0; k < drawn.size(); ++k) {
      startSheet();
      double top = 0;
      if (k == 0) {
        top = drawHeader();
      }
      drawSheet(static_cast<int>(k), drawn[k], top);
    }
    drawList(list);
    m_painter.restore();
    if (!m_painter.end()) {
      throw std::runtime_error("the output could not be finished");
    }
    m_out.sheets = m_sheets;
    return std::move(m_out);
  }

private:
  bool banded(const PrintSlot &slot) const { return slot.hasNotes && slot.page; }

  // The job's sheets; pages with margin notes scaled to the width beside their notes and stacked,
  // a page that no sheet holds whole begun in the space left and cut into bands between lines.
  std::vector<DrawnSheet> drawnSheets() const {
    std::vector<DrawnSheet> out;
    DrawnSheet stack;
    double y = m_headerH;
    const auto next = [&] {
      if (!stack.pieces.empty()) {
        out.push_back(std::move(stack));
      }
      stack = {};
      y = 0;
    };
    for (const PrintSheet &sheet : m_job.sheets) {
      const PrintSlot &slot = sheet.row.front();
      if (sheet.row.size() != 1 || !banded(slot)) {
        next();
        out.push_back({&sheet, {}});
        continue;
      }
      const QSizeF page = slot.page->size;
      const double widthZ =
          std::min(MAX_PRINT_ZOOM, (m_sheet.width() - WRAP_GAP - NOTES_WIDTH) / page.width()) *
          FIT_SHRINK;
      const double wholeZ = m_contentH / page.height() * FIT_SHRINK;
      const double z = wholeZ >= widthZ * WHOLE_PAGE_SHARE ? std::min(widthZ, wholeZ) : widthZ;
      const double left = m_contentH - y;
      const double height = page.height() * z;
      if (!stack.pieces.empty() &&
          (left < m_contentH * MIN_PIECE_SHARE || (height <= m_contentH && height > left))) {
        next(); // a page that fits a sheet is never cut
      }
      const std::vector<PageBand> bands =
          pageBands(page.height(), (m_contentH - y) / z, m_contentH / z, cutBlockers(slot));
      for (size_t i = 0; i < bands.size(); ++i) {
        if (i > 0) {
          next();
        }
        stack.pieces.push_back({&slot, bands[i], z, y});
        y += (bands[i].bottom - bands[i].top) * z + PIECE_GAP;
      }
    }
    next();
    return out;
  }

  // What a cut across the page must not go through: the glyphs of its text and its marks.
  std::vector<PageBand> cutBlockers(const PrintSlot &slot) const {
    std::vector<PageBand> out = glyphBands(runsOf(slot));
    for (const MarkBox &m : slot.page->marks) {
      out.push_back({m.rect.top(), m.rect.bottom()});
    }
    return out;
  }

  const std::vector<QRectF> &runsOf(const PrintSlot &slot) const {
    static const std::vector<QRectF> none;
    const int page = slot.page ? slot.page->pdfPage : -1;
    return page >= 0 && static_cast<size_t>(page) < m_runs.size() ? m_runs[page] : none;
  }

  void startSheet() {
    if (m_sheets > 0) {
      m_painter.restore();
      if (!m_device.newPage()) {
        throw std::runtime_error("no new sheet");
      }
    }
    ++m_sheets;
    m_painter.save();
    m_painter.scale(m_devicePerPx, m_devicePerPx);
    m_painter.translate(SHEET_MARGIN, SHEET_MARGIN);
    m_painter.setClipRect(QRectF(QPointF(0, 0), m_sheet));
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                             QPainter::SmoothPixmapTransform);
    drawRunningLine();
  }

  // At the foot of every sheet: both files, the layout, and the sheet's number.
  void drawRunningLine() {
    const QFont font = pageLabelFont(RUNNING_FONT);
    const QFontMetricsF metrics(font);
    const double y = m_sheet.height() - metrics.height();
    const double nameW = m_sheet.width() * 0.22;
    QStringList files;
    for (int i = 0; i < 2; ++i) {
      files << QStringLiteral("%1 %2").arg(
          sideName(i), metrics.elidedText(m_source.sides[static_cast<size_t>(i)]->file.name,
                                          Qt::ElideMiddle, nameW));
    }
    const QRectF line(0, y, m_sheet.width(), metrics.height());
    m_painter.setPen(QPen(rgba(PRINT_RULE), 0.5));
    m_painter.drawLine(QPointF(0, y - 3), QPointF(m_sheet.width(), y - 3));
    m_painter.setFont(font);
    m_painter.setPen(rgba(PRINT_MUTED));
    m_painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                       files.join(QStringLiteral("  ·  ")));
    m_painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, layoutName(m_job.layout));
    m_painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                       tx(QStringLiteral("Sheet {n} of {total}"),
                          {{"n", QString::number(m_sheets)}, {"total", QString::number(m_total)}}));
  }

  double drawHeader() {
    drawText(m_painter, *m_header, QPointF(0, 0));
    const double ruleY = m_header->size().height() + HEADER_PAD;
    m_painter.setPen(QPen(rgba(PRINT_RULE), 1));
    m_painter.drawLine(QPointF(0, ruleY), QPointF(m_sheet.width(), ruleY));
    return m_headerH;
  }

  void drawSheet(int k, const DrawnSheet &drawn, double top) {
    if (!drawn.sheet) {
      for (const Piece &piece : drawn.pieces) {
        const PrintSlot &slot = *piece.slot;
        const double W = slot.page->size.width() * piece.z;
        const double x = (m_sheet.width() - (W + WRAP_GAP + NOTES_WIDTH)) / 2;
        drawPlaced(k, slot, QPointF(x, piece.y), piece.z, piece.band);
      }
      return;
    }
    const PrintSheet &sheet = *drawn.sheet;
    const double rowH = m_contentH - top;
    std::vector<SlotNeeds> needs;
    for (const PrintSlot &slot : sheet.row) {
      SlotNeeds n;
      if (slot.page) {
        n.page = slot.page->size;
      }
      n.captionH = slot.caption.isEmpty() ? 0 : captionHeight();
      n.notes = slot.hasNotes;
      needs.push_back(n);
    }
    const SheetFit fit = fitPrintPages(m_sheet.width(), rowH, needs);
    for (size_t j = 0; j < sheet.row.size(); ++j) {
      const PrintSlot &slot = sheet.row[j];
      const double slotX = static_cast<double>(j) * (fit.slotW + SLOT_GAP);
      if (!slot.page) {
        // An empty slot keeps its share of the row, and says why it is empty.
        if (!slot.caption.isEmpty()) {
          drawCaption(m_painter, slot.caption, QPointF(slotX, top), sideColor(m_style, slot.side));
        }
        continue;
      }
      const double columnW =
          slot.page->size.width() * fit.z + (slot.hasNotes ? WRAP_GAP + NOTES_WIDTH : 0);
      QPointF at(slotX + (fit.slotW - columnW) / 2, top);
      if (!slot.caption.isEmpty()) {
        drawCaption(m_painter, slot.caption, at, sideColor(m_style, slot.side));
        at.ry() += needs[j].captionH + CAPTION_GAP;
      }
      drawPlaced(k, slot, at, fit.z, PageBand{0, slot.page->size.height()});
    }
  }

  // A page, or a band of it, with its top left at `at`: the page, its notes and its outline.
  void drawPlaced(int k, const PrintSlot &slot, QPointF at, double z, const PageBand &band) {
    const double W = slot.page->size.width() * z, H = (band.bottom - band.top) * z;
    m_places[{slot.side, slot.pageIndex}].push_back({k, at, z, band});
    drawPage(k, slot, at, z, band);
    if (slot.hasNotes) {
      std::vector<RedlineNote> notes;
      const bool last = band.bottom >= slot.page->size.height();
      for (const RedlineNote &n : slot.notes) {
        if (n.at.y() >= band.top && (n.at.y() < band.bottom || last)) {
          notes.push_back(n);
        }
      }
      drawNotes(m_painter, notes, at, z, W, H, band, runsOf(slot), m_style);
    }
    m_painter.setPen(QPen(rgba(PRINT_RULE), 0.5));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(at, QSizeF(W, H)));
  }

  void drawPage(int k, const PrintSlot &slot, QPointF at, double z, const PageBand &band) {
    const PagePlan &page = *slot.page;
    const RenderedSide &side = *m_job.pages[static_cast<size_t>(slot.side)];
    const bool whole = band.top <= 0 && band.bottom >= page.size.height();
    const QPointF pageAt(at.x(), at.y() - band.top * z);
    const QRectF shown(at, QSizeF(page.size.width() * z, (band.bottom - band.top) * z));
    QImage image;
    if (page.pdfPage >= 0) {
      const PdfContent &pdf = *side.model->pdf;
      if (m_hooks.pdfImage) {
        image = m_hooks.pdfImage(pdf, page.pdfPage, z * m_devicePerPx);
      } else {
        const auto toPoints = [](const QRectF &r) {
          return QRectF((r.topLeft() + QPointF(SHEET_MARGIN, SHEET_MARGIN)) * POINTS_PER_PX,
                        r.size() * POINTS_PER_PX);
        };
        m_out.placements.push_back({k, slot.side, page.pdfPage,
                                    toPoints(QRectF(pageAt, page.size * z)),
                                    whole ? QRectF() : toPoints(shown)});
      }
    }
    m_painter.save();
    m_painter.setClipRect(shown, Qt::IntersectClip);
    m_painter.translate(pageAt);
    m_painter.scale(z, z);
    const QRectF exposed(0, band.top, page.size.width(), band.bottom - band.top);
    if (page.word && m_hooks.searchableText) {
      const PdfWordPage word = pdfWordPage(page.word, band.top, band.bottom, m_fonts);
      PagePlan shownPage = page;
      shownPage.word = word.content;
      paintPage(m_painter, shownPage, m_style, MarkState{}, exposed, nullptr);
      paintOutlinedLines(m_painter, word, m_fonts);
    } else {
      paintPage(m_painter, page, m_style, MarkState{}, exposed, image.isNull() ? nullptr : &image);
    }
    m_painter.restore();
    if (page.pdfPage >= 0 && m_hooks.progress && band.bottom >= page.size.height()) {
      m_hooks.progress(++m_pdfDone, m_job.pdfPages);
    }
  }

  QFont headingFont() const {
    QFont heading = pageLabelFont(LIST_HEADING);
    heading.setFamilies({QStringLiteral("Instrument Serif"), QStringLiteral("Liberation Serif"),
                         QStringLiteral("DejaVu Serif")});
    return heading;
  }

  // The list's entries laid out on their sheets ahead, so that every running line can count the
  // sheets; an entry is never split across sheets.
  std::vector<ListEntry> layoutList() const {
    std::vector<ListEntry> out;
    const double width = m_sheet.width() - 2 * ITEM_PAD_X;
    int sheet = 0;
    double y = QFontMetricsF(headingFont()).height() + HEADER_GAP;
    for (const PrintListItem &item : m_items) {
      ListEntry e;
      e.doc = printText(item.html, width, LIST_FONT);
      e.h = e.doc->size().height() + 2 * ITEM_PAD_Y + 1;
      if (y + e.h > m_contentH && y > 0) {
        ++sheet;
        y = 0;
      }
      e.sheet = sheet;
      e.y = y;
      y += e.h;
      out.push_back(std::move(e));
    }
    return out;
  }

  void drawList(const std::vector<ListEntry> &list) {
    startSheet();
    const int first = m_sheets - 1;
    const QFont heading = headingFont();
    m_painter.setFont(heading);
    m_painter.setPen(rgba(PRINT_TEXT));
    m_painter.drawText(QRectF(0, 0, m_sheet.width(), QFontMetricsF(heading).height()),
                       Qt::AlignLeft | Qt::AlignVCenter, printListHeading());
    for (size_t i = 0; i < list.size(); ++i) {
      const ListEntry &e = list[i];
      while (m_sheets - 1 < first + e.sheet) {
        startSheet();
      }
      drawText(m_painter, *e.doc, QPointF(ITEM_PAD_X, e.y + ITEM_PAD_Y));
      m_painter.setPen(QPen(rgba(PRINT_ITEM_RULE), 1));
      m_painter.drawLine(QPointF(0, e.y + e.h - 0.5), QPointF(m_sheet.width(), e.y + e.h - 0.5));
      const PrintListItem &item = m_items[i];
      if (item.title.isEmpty()) {
        continue;
      }
      const SheetSpot entry{first + e.sheet, (SHEET_MARGIN + e.y) * POINTS_PER_PX};
      const std::optional<SheetSpot> to = changeSpot(item);
      m_out.outline.push_back({item.title, to.value_or(entry)});
      if (to) {
        const QRectF rect(QPointF(SHEET_MARGIN, SHEET_MARGIN + e.y),
                          QSizeF(m_sheet.width(), e.h));
        m_out.links.push_back(
            {entry.sheet, QRectF(rect.topLeft() * POINTS_PER_PX, rect.size() * POINTS_PER_PX),
             *to});
      }
    }
  }

  // Where a change shows on the printed pages: on the new version first when both are printed.
  std::optional<SheetSpot> changeSpot(const PrintListItem &item) const {
    std::vector<int> sides = printedSides(m_job.layout);
    std::reverse(sides.begin(), sides.end());
    for (int side : sides) {
      const int id = item.hunk[static_cast<size_t>(side)];
      const RenderedSide &pages = *m_job.pages[static_cast<size_t>(side)];
      const auto number = pages.hunkPage.find(id);
      if (number == pages.hunkPage.end()) {
        continue;
      }
      const int index = number->second - 1;
      const auto places = m_places.find({side, index});
      if (places == m_places.end() || index < 0 ||
          static_cast<size_t>(index) >= pages.pages.size()) {
        continue;
      }
      double y = 0;
      for (const MarkBox &m : pages.pages[static_cast<size_t>(index)].marks) {
        if (m.h == id && m.live) {
          y = m.rect.top();
          break;
        }
      }
      const PagePlace *place = &places->second.front();
      for (const PagePlace &p : places->second) {
        if (y >= p.band.top) {
          place = &p;
        }
      }
      const double top = place->origin.y() + (y - place->band.top) * place->z - SPOT_LIFT;
      return SheetSpot{place->sheet, (SHEET_MARGIN + std::max(0.0, top)) * POINTS_PER_PX};
    }
    return std::nullopt;
  }

  QPagedPaintDevice &m_device;
  const PrintJob &m_job;
  const PrintSource &m_source;
  const PaintHooks &m_hooks;
  PdfFonts m_fonts;
  PageStyle m_style;
  QSizeF m_sheet;
  double m_contentH; // the sheet less its running line
  QPainter m_painter;
  double m_devicePerPx = 1;
  int m_sheets = 0;
  int m_total = 0;
  int m_pdfDone = 0;
  std::unique_ptr<QTextDocument> m_header;
  double m_headerH = 0; // with the rule and the gap below it
  std::vector<std::vector<QRectF>> m_runs; // a PDF new version's text runs, page by page
  std::vector<PrintListItem> m_items;
  std::map<std::pair<int, int>, std::vector<PagePlace>> m_places; // (side, page index)
  PaintedSheets m_out;
};

} // namespace

PaintedSheets paintComparison(QPagedPaintDevice &device, const PrintJob &job,
                              const PrintSource &source, const PaintHooks &hooks) {
  return SheetPainter(device, job, source, hooks).run();
}

} // namespace tessaro
