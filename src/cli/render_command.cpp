// `tessaro-cli render LEFT RIGHT --out DIR`: both sides' pages drawn as the window draws them,
// as PNG files with their marks, and where every mark box stands in DIR/render.json.
#include "cli/commands.h"

#include "cli/compare_report.h"
#include "cli/json_writer.h"
#include "cli/options.h"
#include "cli/readers.h"
#include "cli/render_folder.h"
#include "core/parallel.h"
#include "core/run.h"
#include "views/page_painter.h"
#include "pdf/pdf_model.h"
#include "views/page_images.h"
#include "views/png_pages.h"
#include "views/render_pass.h"
#include "views/word_lines.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <future>

namespace tessaro::cli {
namespace {

// The refusal in parseOptions spells these bounds out as text, so the two must change together.
constexpr double MIN_ZOOM = 0.1, MAX_ZOOM = 8;

struct RenderOptions {
  QString left, right, out;
  double zoom = 1;
  std::array<RevisionMode, 2> modes;
  std::optional<QString> ocr;
};

RenderOptions parseOptions(const QStringList &args) {
  const Arguments a = parseArguments(
      args, withOcr({{},
                     {QStringLiteral("--out"), QStringLiteral("--zoom"), MODE_OPTIONS[0],
                      MODE_OPTIONS[1]}}));
  RenderOptions o;
  o.out = a.value(QStringLiteral("--out")).value_or(QString());
  if (a.files.size() != 2 || o.out.isEmpty()) {
    throw UserError(QStringLiteral("Servono due file e una cartella: tessaro-cli render ORIGINALE "
                                   "NUOVO --out CARTELLA.") +
                    SEE_HELP);
  }
  if (const auto zoom = a.value(QStringLiteral("--zoom"))) {
    bool ok = false;
    o.zoom = zoom->toDouble(&ok);
    if (!ok || !(o.zoom >= MIN_ZOOM && o.zoom <= MAX_ZOOM)) {
      throw UserError(QStringLiteral("--zoom vuole un numero tra 0.1 e 8.") + SEE_HELP);
    }
  }
  o.left = a.files[0];
  o.right = a.files[1];
  o.modes = sideModes(a);
  o.ocr = ocrLanguages(a);
  return o;
}

struct DrawnPage {
  QSize size;   // of the PNG file
  double scale; // the zoom, or less for a page too large to draw whole at it
};
struct DrawnSide {
  RenderedSide side;
  std::vector<DrawnPage> pages;
};

// Rounds up so that a fraction of a pixel at the edge is kept: a width of 595.3 at zoom 1.5 is
// 892.95, so 893 pixels. The minimum of 1 keeps an empty page from giving a null image, which
// could not be painted or saved.
QSize pixelSize(const PagePlan &page, double zoom) {
  return {std::max(1, static_cast<int>(std::ceil(page.size.width() * zoom))),
          std::max(1, static_cast<int>(std::ceil(page.size.height() * zoom)))};
}

// Lays the side out and draws its pages on the calling thread (layout and drawing stay on one
// thread, as in the window's worker); `pages` encodes them into `sub` of the new render meanwhile.
DrawnSide drawSide(const std::array<Side, 2> &sides, int i, const ComparisonResult &result,
                   const RenderFolder &folder, const QString &sub, double zoom,
                   PngPageWriter &pages) {
  DrawnSide out;
  out.side = renderSide(sides, i, result);
  const PdfContent *pdf = sides[static_cast<size_t>(i)].model.pdf.get();
  PageStyle style = PageStyle::screen(false);
  style.paperShadow = Qt::transparent; // each PNG is the page alone
  folder.makeFolder(sub);
  for (const PagePlan &page : out.side.pages) {
    const double scale = drawableScale(page.size, zoom);
    const QSize px = pixelSize(page, scale);
    QImage img(px, QImage::Format_RGB32);
    img.fill(Qt::white);
    // A PDF page's image is drawn by the helper at the PNG's own resolution.
    const QImage pdfImage =
        pdf != nullptr && page.pdfPage >= 0 ? drawPageImage(*pdf, page.pdfPage, scale) : QImage();
    QPainter painter(&img);
    painter.scale(scale, scale);
    paintPage(painter, page, style, MarkState{}, QRectF(QPointF(0, 0), page.size),
              pdfImage.isNull() ? nullptr : &pdfImage);
    painter.end();
    pages.write(std::move(img),
                folder.target(QStringLiteral("%1/page-%2.png").arg(sub).arg(page.number, 4, 10, QLatin1Char('0'))));
    out.pages.push_back({px, scale});
  }
  return out;
}

void writeSide(JsonWriter &json, const DrawnSide &d) {
  json.beginObject().field("kind", docKindName(d.side.kind)).key("pages").beginArray();
  for (const DrawnPage &p : d.pages) {
    json.beginObject().field("w", p.size.width()).field("h", p.size.height()).endObject();
  }
  json.endArray().key("marks").beginArray();
  const QString &text = d.side.model->text;
  for (size_t k = 0; k < d.side.pages.size(); ++k) {
    const PagePlan &page = d.side.pages[k];
    const double zoom = d.pages[k].scale;
    for (const MarkBox &m : page.marks) {
      if (!m.live || m.redline) {
        continue; // the quiet copies of a header or footer are drawn, never located
      }
      const QRectF r = m.rect;
      json.beginObject().field("h", m.h).field("cls", markClassName(m.cls));
      json.field("kind", markKindName(m.kind)).field("page", page.number);
      json.key("rect").beginArray().value(r.left() * zoom).value(r.top() * zoom);
      json.value(r.right() * zoom).value(r.bottom() * zoom).endArray();
      json.field("text", m.kind == MarkKind::Mark ? text.mid(m.s, m.e - m.s) : QString());
      json.endObject();
    }
  }
  json.endArray();
  if (d.side.word) {
    // Every laid-out line of a Word side, for checks of where lines break.
    json.key("lines").beginArray();
    for (const PageLine &l : wordLines(d.side)) {
      const double zoom = d.pages[static_cast<size_t>(l.page)].scale;
      const QRectF &r = l.rect;
      json.beginObject().field("page", d.side.pages[static_cast<size_t>(l.page)].number);
      json.key("rect").beginArray().value(r.left() * zoom).value(r.top() * zoom);
      json.value(r.right() * zoom).value(r.bottom() * zoom).endArray();
      json.field("text", l.text).endObject();
    }
    json.endArray();
  }
  json.endObject();
}

} // namespace

int renderCommand(const QStringList &args) {
  const RenderOptions o = parseOptions(args);
  RenderFolder folder(o.out, {o.left, o.right});
  const auto [sides, result] = compareFiles({o.left, o.right, o.modes, false, {}, {}, o.ocr});
  const QStringList names{QStringLiteral("left"), QStringLiteral("right")};
  PngPageWriter pages(usableCores());
  std::array<std::future<DrawnSide>, 2> work;
  for (int i = 0; i < 2; ++i) {
    work[static_cast<size_t>(i)] =
        std::async(std::launch::async, drawSide, std::cref(sides), i, std::cref(result),
                   std::cref(folder), names[i], o.zoom, std::ref(pages));
  }
  const std::array<DrawnSide, 2> drawn{work[0].get(), work[1].get()};
  pages.finish();
  const QString index = QStringLiteral("render.json");
  // Streamed to the file: the index of a long render runs to tens of megabytes.
  folder.writeFile(index, [&](FILE *stream) {
    JsonWriter json(stream);
    json.beginObject().field("zoom", o.zoom).key("hunks").beginArray();
    for (const Hunk &h : result.hunks) {
      writeHunk(json, sides, h);
    }
    json.endArray();
    for (size_t i = 0; i < 2; ++i) {
      json.key(i == 0 ? "left" : "right");
      writeSide(json, drawn[i]);
    }
    json.endObject();
  });
  folder.commit(names, index);
  return result.hunks.empty() && result.notes.empty() ? EXIT_SAME : EXIT_DIFFERENT;
}

} // namespace tessaro::cli
