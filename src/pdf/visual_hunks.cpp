/*
 * Adds to a text comparison what its tokens cannot show: visual items found on one side only, and
 * notes on signatures and on how the PDFs were read. Items of the two documents are paired first;
 * each visible one left over becomes a hunk, placed by the token that follows it and mapped
 * through the segments to the other side. Signatures that got no hunk are then reported as notes,
 * which is why the notes come after the hunks. The segments and both token lists must be filled
 * beforehand, and earlier notes are replaced.
 */
#include "pdf/visual_hunks.h"

#include "core/hunks.h"
#include "core/strings.h"
#include "pdf/pdf_model.h"
#include "pdf/pdf_signatures.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tessaro {
namespace {

// The kind alone is not enough: the functions below dereference `m.pdf` only after this test.
bool isPdf(const DocumentModel &m) { return m.kind == DocKind::Pdf && m.pdf; }

struct Size {
  double w, h;
};

// A PDF item is measured by its rectangle on the page, any other by its own w and h.
Size sizeOf(const DocumentModel &m, const VisualItem &v) {
  return isPdf(m) ? Size{v.r.width(), v.r.height()} : Size{v.w, v.h};
}

// Shared area divided by the area covered by either, from 0 to 1. Two 10 by 10 squares shifted by
// 5 along one axis give 50 / 150, a third. Both overlaps must be positive, since two negative ones
// would multiply to a positive area; two empty rectangles give 0 instead of a division by zero.
double iou(const Rect &a, const Rect &b) {
  const double iw = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  const double ih = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  const double inter = iw > 0 && ih > 0 ? iw * ih : 0;
  const double uni = a.width() * a.height() + b.width() * b.height() - inter;
  return uni > 0 ? inter / uni : 0;
}

// The tolerance is a quarter of the larger value but at least 8: 100 and 76 are near (24 against
// 25), 100 and 74 are not, and 10 and 17 still are.
bool near(double x, double y) { return std::abs(x - y) <= std::max(8.0, 0.25 * std::max(x, y)); }

// paired[j] for the new version's items; returns the original's unpaired flags the same way.
struct Pairing {
  std::vector<bool> a, b;
};

// The digest of a PDF picture's data; 0 when unknown.
quint64 digestOf(const DocumentModel &m, size_t i) {
  return isPdf(m) && i < m.pdf->digests.size() ? m.pdf->digests[i] : 0;
}

// Greedy, in the order of the original's items: each takes the best partner still free, and a
// partner once taken is not given up for a later, better match. The order of `vis` can therefore
// affect the result.
Pairing pairItems(const DocumentModel &ma, const DocumentModel &mb) {
  Pairing p{std::vector<bool>(ma.vis.size()), std::vector<bool>(mb.vis.size())};
  const bool bothPdf = isPdf(ma) && isPdf(mb);
  for (size_t i = 0; i < ma.vis.size(); ++i) {
    const VisualItem &x = ma.vis[i];
    const Size sx = sizeOf(ma, x);
    std::optional<size_t> choice;
    double best = 0;
    for (size_t j = 0; j < mb.vis.size(); ++j) {
      const VisualItem &y = mb.vis[j];
      if (p.b[j] || y.kind != x.kind || y.subtype != x.subtype) {
        continue;
      }
      const Size sy = sizeOf(mb, y);
      // Unless both sides are PDFs there are no common pages to compare, so the first free item of
      // the same kind and similar size is taken.
      if (!bothPdf) {
        if (near(sx.w, sy.w) && near(sx.h, sy.h)) {
          choice = j;
          break;
        }
        continue;
      }
      const bool bothSig = x.sig && y.sig;
      // Different signatures never pair, even at the same place and size.
      if (bothSig && x.sig->key != y.sig->key) {
        continue;
      }
      const bool sameSize = std::abs(sx.w - sy.w) < 6 && std::abs(sx.h - sy.h) < 6;
      // The same picture data at the same size is the same picture wherever it went; a picture
      // of the same size that moved down its page with the text is paired at least as readily
      // as one that moved to another page. Other kinds keep the overlap rule on one page.
      const bool picture = x.kind == VisualKind::Image;
      const quint64 dx = digestOf(ma, i), dy = digestOf(mb, j);
      // Signatures with equal keys start at 2 and so pair wherever they are. A picture with the
      // same data and size on another page scores 1 + 0.3; one with other data but the same size
      // on the same page gets at least 0.3, just enough to pair.
      double score = bothSig ? 2 : 0;
      if (sameSize && dx != 0 && dx == dy) {
        score += 1;
      }
      if (x.page == y.page) {
        score += picture && sameSize ? std::max(iou(x.r, y.r), 0.3) : iou(x.r, y.r);
      } else if (sameSize) {
        score += 0.3;
      }
      // The strict comparison leaves a tie with the earlier item.
      if (score > best && (bothSig || score >= 0.3)) {
        best = score;
        choice = j;
      }
    }
    if (choice) {
      p.a[i] = true;
      p.b[*choice] = true;
    }
  }
  return p;
}

// The first token at or after the item in its own text.
int tokenPosition(const DocumentModel &m, const VisualItem &v) {
  const TokenList &tk = m.tk;
  if (!isPdf(m)) {
    // The binary search relies on token starts in ascending order.
    return static_cast<int>(std::lower_bound(tk.s.begin(), tk.s.end(), v.pos) - tk.s.begin());
  }
  const PdfContent &c = *m.pdf;
  for (int t = 0; t < tk.n; ++t) {
    const int32_t at = tk.s[t];
    if (at < 0 || static_cast<size_t>(at) >= c.cItem.size()) {
      continue;
    }
    // Separators have run -1 and no place on a page, so they are passed over.
    const int32_t run = c.cItem[at];
    if (run < 0 || static_cast<size_t>(run) >= c.items.size()) {
      continue;
    }
    const TextRun &r = c.items[run];
    // Takes the first token on a later page, or on the item's page with its run's top at or below
    // the item's upper edge; y grows downwards here. If there is none, the item goes after the
    // last token.
    if (r.page > v.page || (r.page == v.page && r.top >= v.r.y0)) {
      return t;
    }
  }
  return tk.n;
}

// Token t of side `from` (0 or 1) on the other side, through the segments.
int mapToken(const std::vector<Segment> &segs, int from, int t, int otherCount) {
  // With an equal segment of a 10 to 20 and b 14 to 24, token 13 of a maps to 17. In a changed
  // segment every token maps to the start of the other side's range.
  for (const Segment &s : segs) {
    const int f0 = from == 0 ? s.a0 : s.b0;
    const int f1 = from == 0 ? s.a1 : s.b1;
    const int o0 = from == 0 ? s.b0 : s.a0;
    // The second test catches a segment that is empty on this side and lies exactly at t, so the
    // item lands before the text inserted there.
    if (t < f1 || (f0 == f1 && f0 == t)) {
      return s.eq ? o0 + std::max(0, t - f0) : o0;
    }
  }
  return otherCount;
}

// A point is 1/72 inch: 144 points make 5.08 cm before formatting.
QString cm(double points) { return fmtOneDecimal(points / 72 * 2.54); }

struct Description {
  QString label, detail;
};

// The first case that fits wins: signature details, then the item's text cut to 160 characters,
// then a picture's alternative text and size. A signature item without `sig` falls through to the
// later cases.
Description describe(const DocumentModel &m, const VisualItem &v) {
  Description d{visLabel(visualKindName(v.kind, v.subtype)), {}};
  if (v.kind == VisualKind::Signature && v.sig) {
    const QString name =
        v.sig->name.isEmpty() ? tx(QStringLiteral("signer not stated")) : v.sig->name;
    d.label = tx(QStringLiteral("Digital signature by {name}"), {{QStringLiteral("name"), name}});
    QStringList parts;
    if (v.sig->date) {
      parts << fmtDate(*v.sig->date);
    }
    if (!v.sig->ca.isEmpty()) {
      parts << tx(QStringLiteral("certificate from {ca}"), {{QStringLiteral("ca"), v.sig->ca}});
    }
    d.detail = parts.join(QStringLiteral(" · "));
  } else if (!v.text.isEmpty()) {
    d.detail = v.text.left(160);
  } else if (v.kind == VisualKind::Image) {
    const Size s = sizeOf(m, v);
    QStringList parts;
    if (!v.alt.isEmpty()) {
      parts << v.alt;
    }
    parts << cm(s.w) + QStringLiteral(" × ") + cm(s.h) + QStringLiteral(" cm");
    d.detail = parts.join(QStringLiteral(" · "));
  }
  return d;
}

constexpr int LISTED_PAGES = 10; // more page numbers in one note end in "…"

QString pageList(const std::vector<int> &pages) {
  QStringList numbers;
  for (size_t i = 0; i < pages.size() && i < static_cast<size_t>(LISTED_PAGES); ++i) {
    // Pages are stored from 0 and shown from 1: {0, 4} reads "1, 5". With 12 pages the first ten
    // are listed, followed by "…".
    numbers << QString::number(pages[i] + 1);
  }
  QString list = numbers.join(QStringLiteral(", "));
  if (pages.size() > static_cast<size_t>(LISTED_PAGES)) {
    list += QStringLiteral("…");
  }
  return list;
}

// What reading the side's PDF had to mend or leave out, in its side's colour.
void addReadingNotes(std::vector<ChangeNote> &notes, const DocumentModel &m, NoteClass cls) {
  if (!isPdf(m)) {
    return;
  }
  const PdfReadNotes &n = m.pdf->notes;
  // Texts without a {pages} placeholder are given an empty string.
  auto note = [&](const char *text, const QString &pages) {
    notes.push_back({cls, tx(QString::fromUtf8(text), {{QStringLiteral("pages"), pages}})});
  };
  if (!n.scannedPages.empty()) {
    note("Text recognised from a scan: check the differences on the pages.", {});
  }
  if (!n.unreadScanPages.empty()) {
    note("Pages whose text couldn’t be recognised: {pages}.", pageList(n.unreadScanPages));
  }
  if (n.repaired) {
    note("The PDF was damaged and has been repaired: check that its text is complete.", {});
  }
  if (!n.slowPages.empty()) {
    note("Pages left out because they took too long to read: {pages}.", pageList(n.slowPages));
  }
  if (!n.cutPages.empty()) {
    note("Pages whose text was cut because it is too long: {pages}.", pageList(n.cutPages));
  }
  if (n.textCutAt) {
    note("The PDF has more text than can be compared: the text from page {pages} on was left out.",
         QString::number(*n.textCutAt + 1));
  }
  if (!n.partPages.empty()) {
    note("Pages read only in part because an unreadable object was left out: {pages}.", pageList(n.partPages));
  }
}

std::vector<PdfSignature> sigsOf(const DocumentModel &m) {
  return isPdf(m) ? m.pdf->sigs : std::vector<PdfSignature>{};
}

} // namespace

// A kind missing from the table is labelled as an annotation.
QString visLabel(const QString &kind) {
  for (const VisLabel &l : VIS_LABEL) {
    if (kind == QStringView(l.kind)) {
      return tx(QString::fromUtf16(l.label));
    }
  }
  return tx(QStringLiteral("Annotation"));
}

void addVisualHunks(ComparisonResult &result, const DocumentModel &a, const DocumentModel &b) {
  const Pairing paired = pairItems(a, b);
  const std::array<const DocumentModel *, 2> models = {&a, &b};
  const std::array<const std::vector<bool> *, 2> pairedOf = {&paired.a, &paired.b};
  // Keys of signatures that have a hunk of their own, so that the notes below do not report them
  // again.
  QSet<QString> shown;
  std::vector<Hunk> hunks = std::move(result.hunks);
  for (int side = 0; side < 2; ++side) {
    const DocumentModel &m = *models[side];
    const DocumentModel &other = *models[1 - side];
    for (size_t i = 0; i < m.vis.size(); ++i) {
      const VisualItem &v = m.vis[i];
      // A hidden item gets no hunk; if it is a signature, its key stays out of `shown` and a note
      // can still report it.
      if ((*pairedOf[side])[i] || !v.visible) {
        continue;
      }
      const int t = tokenPosition(m, v);
      const int o = mapToken(result.segs, side, t, other.tk.n);
      Hunk h;
      h.id = static_cast<int>(hunks.size());
      h.type = side == 0 ? HunkType::Del : HunkType::Add;
      // Both ranges are empty: the hunk marks a point between tokens and covers no text on either
      // side.
      h.a0 = h.a1 = side == 0 ? t : o;
      h.b0 = h.b1 = side == 0 ? o : t;
      const Description d = describe(m, v);
      VisualChange vc;
      vc.side = side;
      // In a PDF the item is found again by page and rectangle, elsewhere by its `vi`.
      if (isPdf(m)) {
        vc.page = v.page;
        vc.r = v.r;
      } else {
        vc.vi = v.vi;
      }
      vc.label = d.label;
      vc.detail = d.detail;
      h.vis = vc;
      hunks.push_back(std::move(h));
      if (v.sig) {
        shown.insert(v.sig->key);
      }
    }
  }

  const std::vector<PdfSignature> sa = sigsOf(a), sb = sigsOf(b);
  auto keys = [](const std::vector<PdfSignature> &sigs) {
    QSet<QString> k;
    for (const PdfSignature &s : sigs) {
      k.insert(s.key);
    }
    return k;
  };
  const QSet<QString> ka = keys(sa), kb = keys(sb);
  result.notes.clear();
  for (const PdfSignature &s : sb) {
    // A signature gets a note only if the other side lacks its key and no hunk shows it.
    if (!ka.contains(s.key) && !shown.contains(s.key)) {
      result.notes.push_back(
          {NoteClass::New, tx(QStringLiteral("Digital signature added: {sig}"),
                                     {{QStringLiteral("sig"), sigLine(s)}})});
    }
  }
  for (const PdfSignature &s : sa) {
    if (!kb.contains(s.key) && !shown.contains(s.key)) {
      result.notes.push_back(
          {NoteClass::Old, tx(QStringLiteral("Digital signature removed: {sig}"),
                                     {{QStringLiteral("sig"), sigLine(s)}})});
    }
  }

  addReadingNotes(result.notes, a, NoteClass::Old);
  addReadingNotes(result.notes, b, NoteClass::New);

  // The visual hunks were appended behind the existing ones, so the list has to be put in order
  // before it goes back.
  orderHunks(hunks);
  result.hunks = std::move(hunks);
}

} // namespace tessaro
