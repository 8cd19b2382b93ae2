/*
 * Paints a planned job on a paged device: the header and rows of pages first, then the list of
 * changes on sheets of its own. SheetPainter opens the device in its constructor, and run() then
 * does all the drawing and closes it. Drawing code works in layout pixels from the corner of the
 * sheet box, because startSheet sets scale, margins and clip anew for every sheet. PDF pages are
 * either drawn as images through the `pdfImage` hook or recorded as placements, which run()
 * returns for the caller to fill.
 */
#include "print/print_paint.h"

#include "print/print_fit.h"
#include "print/print_text.h"
#include "views/page_painter.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <algorithm>
#include <stdexcept>

namespace tessaro {
namespace {

// PDF placements are in points: 96 layout pixels make 72 points.
constexpr double POINTS_PER_PX = 72.0 / 96.0;
constexpr double CAPTION_PX = 10;
constexpr double DOT = 7;
constexpr double NOTE_PAD_TOP = 2, NOTE_PAD_RIGHT = 5, NOTE_PAD_BOTTOM = 3, NOTE_PAD_LEFT = 5;
constexpr double NOTE_BAR = 2;
constexpr double HEADER_FONT = 11, HEADER_PAD = 3 * MM;
constexpr double LIST_FONT = 12, LIST_HEADING = 26, ITEM_PAD_Y = 7, ITEM_PAD_X = 2;

QColor rgba(QRgb c) { return QColor::fromRgba(c); }

QColor withAlpha(QColor c, double a) {
  c.setAlphaF(static_cast<float>(a));
  return c;
}

QColor sideColor(const PageStyle &style, int side) {
  return side == 0 ? style.oldColor : style.newColor;
}

// Sized in pixels, so the painter's scale alone adapts text to the device. The cast drops
// fractions; the sizes passed here, 10 and 26, have none.
QFont uiFont(double px, int weight = 400) {
  QFont f;
  f.setFamilies({QStringLiteral("Instrument Sans"), QStringLiteral("Liberation Sans"),
                 QStringLiteral("DejaVu Sans")});
  f.setPixelSize(static_cast<int>(px));
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

void drawText(QPainter &p, QTextDocument &doc, QPointF at) {
  p.save();
  p.translate(at);
  QAbstractTextDocumentLayout::PaintContext ctx;
  // The palette gives the colour of text whose HTML sets none.
  ctx.palette.setColor(QPalette::Text, rgba(PRINT_TEXT));
  doc.documentLayout()->draw(&p, ctx);
  p.restore();
}

// Measured with the font drawCaption uses, so the room set aside in drawRow matches what is drawn.
double captionHeight() { return QFontMetricsF(uiFont(CAPTION_PX)).height(); }

void drawCaption(QPainter &p, const QString &text, QPointF at, QColor dot) {
  const double h = captionHeight();
  p.setPen(Qt::NoPen);
  p.setBrush(dot);
  p.drawEllipse(QRectF(at.x(), at.y() + (h - DOT) / 2, DOT, DOT));
  p.setFont(uiFont(CAPTION_PX));
  p.setPen(rgba(PRINT_MUTED));
  // 2000 is wider than the widest sheet box (277 mm, about 1047 pixels), so a long caption stays
  // on one line and is cut by the sheet's clip.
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

// The notes column beside a page of W × H (scaled) at `origin`, with the link lines.
void drawNotes(QPainter &p, const std::vector<RedlineNote> &notes, QPointF origin, double z,
               double W, double H, const PageStyle &style) {
  std::vector<double> ys;
  for (const RedlineNote &n : notes) {
    ys.push_back(n.at.y());
  }
  // Each try lays the notes out at one size; the last try's layouts are the ones drawn.
  std::vector<Note> laid(notes.size());
  double laidAt = -1;
  const NotesPlacement placed = placeNotes(ys, z, H, [&](size_t i, double fontPx) {
    // A new size empties all layouts at once, and -1 forces this on the first call. placeNotes
    // returns right after trying a size, so `laid` then holds the very layouts its tops were
    // computed from.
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
    // Covers all but the last 4 pixels, so the union has square corners on the left, beside the
    // bar, and round ones on the right. As one path, the faint tint is not laid twice where the
    // shapes overlap.
    square.addRect(box.adjusted(0, 0, -4, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(style.oldColor, 0.06));
    p.drawPath(shape.united(square));
    p.setBrush(style.oldColor);
    p.drawRect(QRectF(box.left(), box.top(), NOTE_BAR, box.height()));
    drawText(p, *n.doc, QPointF(box.left() + NOTE_BAR + NOTE_PAD_LEFT, box.top() + NOTE_PAD_TOP));
  }
  QPen link(withAlpha(style.oldColor, 0.8), 0.6);
  // Dash lengths count in pen widths, so dividing by 0.6 gives dashes of 2 pixels and gaps of 1.5.
  link.setDashPattern({2 / 0.6, 1.5 / 0.6});
  p.setPen(link);
  // Without this the bent link lines would be filled as triangles, since drawPath also fills open
  // paths.
  p.setBrush(Qt::NoBrush);
  for (size_t i = 0; i < notes.size(); ++i) {
    // Note points are zoom-1 page pixels while this painter is only moved to the page's corner,
    // hence the factor. The line runs level to just past the page's edge, then slants to the note.
    const QPointF from = notes[i].at * z;
    QPainterPath path(from);
    path.lineTo(W + 2, from.y());
    path.lineTo(x0, placed.tops[i] + 6);
    p.drawPath(path);
  }
  p.restore();
}

class SheetPainter {
public:
  SheetPainter(QPagedPaintDevice &device, const PrintJob &job, const PrintSource &source,
               const PaintHooks &hooks)
      : m_device(device), m_job(job), m_source(source), m_hooks(hooks),
        m_style(PageStyle::printing()), m_sheet(sheetSize(job.layout)) {
    QPageLayout page(QPageSize(QPageSize::A4),
                     job.layout == PrintLayout::Both ? QPageLayout::Landscape
                                                     : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
    // Puts the origin at the corner of the paper; startSheet adds the margins itself, and drawPage
    // counts on that when it computes placements.
    page.setMode(QPageLayout::FullPageMode);
    // Set before begin(), so that it already holds for the first sheet.
    if (!m_device.setPageLayout(page)) {
      throw std::runtime_error("the paper cannot be set");
    }
    if (!m_painter.begin(&m_device)) {
      throw std::runtime_error("the output cannot be opened for drawing");
    }
    // 1 for a device at 96 dpi, 6.25 for a printer at 600.
    m_devicePerPx = m_device.logicalDpiX() / 96.0;
  }

  std::vector<PdfPlacement> run() {
    for (size_t k = 0; k < m_job.sheets.size(); ++k) {
      startSheet();
      // The header takes height from the first row only, so the first sheet's pages can come out
      // smaller than later ones.
      double top = 0;
      if (k == 0) {
        top = drawHeader();
      }
      drawRow(static_cast<int>(k), m_job.sheets[k], top);
    }
    drawList();
    // Undoes the save() of the last startSheet, whose state stays open until the next sheet or
    // this point.
    m_painter.restore();
    if (!m_painter.end()) {
      throw std::runtime_error("the output could not be finished");
    }
    // Moves the result out, so run() is good for one call per object.
    return std::move(m_placements);
  }

private:
  void startSheet() {
    // begin() has already opened the first page, so newPage() is called from the second sheet on.
    // The old state is restored first, or the scales and margins of the sheets would pile up.
    if (m_sheets > 0) {
      m_painter.restore();
      if (!m_device.newPage()) {
        throw std::runtime_error("no new sheet");
      }
    }
    ++m_sheets;
    m_painter.save();
    m_painter.scale(m_devicePerPx, m_devicePerPx);
    // After the scale, so the margins are in layout pixels too.
    m_painter.translate(SHEET_MARGIN, SHEET_MARGIN);
    m_painter.setClipRect(QRectF(QPointF(0, 0), m_sheet));
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                             QPainter::SmoothPixmapTransform);
  }

  double drawHeader() {
    auto doc = printText(printHeaderHtml(m_source, m_job.layout), m_sheet.width(), HEADER_FONT);
    drawText(m_painter, *doc, QPointF(0, 0));
    const double ruleY = doc->size().height() + HEADER_PAD;
    m_painter.setPen(QPen(rgba(PRINT_RULE), 1));
    m_painter.drawLine(QPointF(0, ruleY), QPointF(m_sheet.width(), ruleY));
    // The y at which the first row of pages starts.
    return ruleY + HEADER_GAP;
  }

  void drawRow(int k, const PrintSheet &sheet, double top) {
    const double rowH = m_sheet.height() - top;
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
      if (!slot.page) {
        continue; // an empty slot keeps its share of the row
      }
      const double W = slot.page->size.width() * fit.z, H = slot.page->size.height() * fit.z;
      const double columnW = W + (slot.hasNotes ? WRAP_GAP + NOTES_WIDTH : 0);
      const double slotX = static_cast<double>(j) * (fit.slotW + SLOT_GAP);
      // Page and notes column are centred in the slot as one block.
      QPointF at(slotX + (fit.slotW - columnW) / 2, top);
      if (!slot.caption.isEmpty()) {
        drawCaption(m_painter, slot.caption, at, sideColor(m_style, slot.side));
        // The same sum that fitPrintPages took off the row's height, so the page still ends inside
        // the sheet.
        at.ry() += needs[j].captionH + CAPTION_GAP;
      }
      drawPage(k, slot, at, fit.z);
      if (slot.hasNotes) {
        drawNotes(m_painter, slot.notes, at, fit.z, W, H, m_style);
      }
      // The frame comes last, over the edge of the painted page.
      m_painter.setPen(QPen(rgba(PRINT_RULE), 0.5));
      m_painter.setBrush(Qt::NoBrush);
      m_painter.drawRect(QRectF(at, QSizeF(W, H)));
    }
  }

  void drawPage(int k, const PrintSlot &slot, QPointF at, double z) {
    const PagePlan &page = *slot.page;
    const RenderedSide &side = *m_job.pages[static_cast<size_t>(slot.side)];
    QImage image;
    if (page.pdfPage >= 0) {
      const PdfContent &pdf = *side.model->pdf;
      if (m_hooks.pdfImage) {
        // Zoom times device scale gives about one image pixel per device pixel.
        image = m_hooks.pdfImage(pdf, page.pdfPage, z * m_devicePerPx);
      } else {
        const QRectF box(at, page.size * z);
        // `k` is also the page index in the output, because each row takes one sheet and the list
        // follows them all. `at` counts from the sheet box and the placement from the paper's
        // corner, so the margin is added: a page at (0, 0) lands at 37.8 × 0.75 = 28.35 points.
        m_placements.push_back(
            {k, slot.side, page.pdfPage,
             QRectF((box.topLeft() + QPointF(SHEET_MARGIN, SHEET_MARGIN)) * POINTS_PER_PX,
                    box.size() * POINTS_PER_PX)});
      }
    }
    m_painter.save();
    m_painter.translate(at);
    // paintPage works in zoom-1 page pixels; this scale brings them to the sheet.
    m_painter.scale(z, z);
    // No image is passed for Word pages, for PDF pages recorded as placements, or when the hook
    // returned a null one.
    paintPage(m_painter, page, m_style, MarkState{}, QRectF(QPointF(0, 0), page.size),
              image.isNull() ? nullptr : &image);
    m_painter.restore();
    if (page.pdfPage >= 0 && m_hooks.progress) {
      m_hooks.progress(++m_pdfDone, m_job.pdfPages);
    }
  }

  void drawList() {
    // The list starts on a fresh sheet, and its heading is printed even if there are no items.
    startSheet();
    QFont heading = uiFont(LIST_HEADING);
    heading.setFamilies({QStringLiteral("Instrument Serif"), QStringLiteral("Liberation Serif"),
                         QStringLiteral("DejaVu Serif")});
    m_painter.setFont(heading);
    m_painter.setPen(rgba(PRINT_TEXT));
    const double headH = QFontMetricsF(heading).height();
    m_painter.drawText(QRectF(0, 0, m_sheet.width(), headH), Qt::AlignLeft | Qt::AlignVCenter,
                       printListHeading());
    double y = headH + HEADER_GAP;
    const double width = m_sheet.width() - 2 * ITEM_PAD_X;
    for (const QString &html : printListItemsHtml(m_source)) {
      auto doc = printText(html, width, LIST_FONT);
      // Text, padding above and below, and 1 pixel for the rule, which is drawn half a pixel above
      // the item's end so that it fills that pixel: a text 20 high takes 35.
      const double h = doc->size().height() + 2 * ITEM_PAD_Y + 1;
      // Checked before anything of the item is drawn. On a portrait sheet, about 1043 pixels high,
      // an item of 60 at y = 1000 moves on; later sheets carry no heading, so y restarts at 0.
      if (y + h > m_sheet.height() && y > 0) {
        startSheet(); // an item is never split across sheets
        y = 0;
      }
      drawText(m_painter, *doc, QPointF(ITEM_PAD_X, y + ITEM_PAD_Y));
      m_painter.setPen(QPen(rgba(PRINT_ITEM_RULE), 1));
      m_painter.drawLine(QPointF(0, y + h - 0.5), QPointF(m_sheet.width(), y + h - 0.5));
      y += h;
    }
  }

  // The device, job, source and hooks are held by reference and must outlive the painter;
  // paintComparison uses it as a temporary within one call.
  QPagedPaintDevice &m_device;
  const PrintJob &m_job;
  const PrintSource &m_source;
  const PaintHooks &m_hooks;
  PageStyle m_style;
  QSizeF m_sheet;
  // If drawing throws, its destructor ends the painting while the caller's device still exists.
  QPainter m_painter;
  double m_devicePerPx = 1;
  // Sheets started so far, the list's included; 0 tells startSheet that there is no state to
  // restore.
  int m_sheets = 0;
  int m_pdfDone = 0;
  std::vector<PdfPlacement> m_placements;
};

} // namespace

std::vector<PdfPlacement> paintComparison(QPagedPaintDevice &device, const PrintJob &job,
                                          const PrintSource &source, const PaintHooks &hooks) {
  return SheetPainter(device, job, source, hooks).run();
}

} // namespace tessaro
