#include "pdfhelper/text_model.h"

#include "core/limits.h"
#include "pdfhelper/reading_order.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

namespace tessaro {
namespace {

constexpr double HEADER_ZONE = 0.14; // fraction of the page height from the top
constexpr double FOOTER_ZONE = 0.86;
constexpr double NEW_LINE = 0.5;   // baselines further apart than this many font heights
constexpr double SPACE_GAP = 0.12; // a gap wider than this many ems between runs is a space

// 0 header, 1 body, 2 footer.
int zoneOf(const RawRun &r, double pageHeight) {
  if (r.g.top < HEADER_ZONE * pageHeight) {
    return 0;
  }
  if (r.g.top + r.g.h > FOOTER_ZONE * pageHeight) {
    return 2;
  }
  return 1;
}

// Digits runs become "#", white space goes.
QString lineKey(QChar zone, const QString &joined) {
  QString key(zone);
  bool inDigits = false;
  for (const QChar c : joined) {
    if (c >= u'0' && c <= u'9') {
      if (!inDigits) {
        key += u'#';
      }
      inDigits = true;
      continue;
    }
    inDigits = false;
    if (!c.isSpace()) {
      key += c;
    }
  }
  return key;
}

bool endsInSpace(const QString &s) { return !s.isEmpty() && s.back().isSpace(); }

// A header or footer zone line closer than this many font heights to body text that it overlaps
// across (above a footer line, below a header line) continues the body: the last lines of a
// column, a footnote running on.
constexpr double BODY_GAP = 1.0;
// A typical glyph advances about two thirds of an em: glyphs much wider than their font height
// (stretched text, as in the text layers of scanned pages) measure their gaps in wider ems.
constexpr double EM_PER_ADVANCE = 1.5;

bool overlapsAcross(const TextRun &a, const TextRun &b) {
  return std::max(a.x, b.x) < std::min(a.x + a.w, b.x + b.w);
}

// The em that gaps next to a run are measured in: its font height, or more for wide glyphs.
double emOf(const RawRun &r) {
  const double advance = r.str.isEmpty() ? 0 : r.g.w / static_cast<double>(r.str.size());
  return std::max(r.g.fh, EM_PER_ADVANCE * advance);
}

// Zones of a page's runs in content order. Only lines that repeat as running lines, or stand
// apart from the body, are page furniture; body lines and blocks that merely reach into a zone
// (a column's last lines, a footnote that starts above the footer zone) stay in the body.
std::vector<int> zonesOf(const RawPage &page) {
  const size_t n = page.runs.size();
  std::vector<int> zone(n);
  for (size_t i = 0; i < n; ++i) {
    zone[i] = zoneOf(page.runs[i], page.size.h);
  }
  if (n > static_cast<size_t>(limits::PDF_MAX_ZONE_CHECK_RUNS)) {
    return zone; // each check looks at every body run
  }
  for (const int z : {2, 0}) {
    std::vector<size_t> candidates;
    for (size_t i = 0; i < n; ++i) {
      if (zone[i] == z && !page.runs[i].running) {
        candidates.push_back(i);
      }
    }
    // Nearest to the body first, so that a line kept in the body carries the next one with it.
    std::stable_sort(candidates.begin(), candidates.end(), [&](size_t a, size_t b) {
      const TextRun &x = page.runs[a].g, &y = page.runs[b].g;
      return z == 2 ? x.top < y.top : x.top + x.h > y.top + y.h;
    });
    for (const size_t i : candidates) {
      const TextRun &r = page.runs[i].g;
      for (size_t j = 0; j < n; ++j) {
        const TextRun &b = page.runs[j].g;
        if (zone[j] != 1 || !overlapsAcross(r, b)) {
          continue;
        }
        const double gap = z == 2 ? r.top - (b.top + b.h) : b.top - (r.top + r.h);
        const bool beyond = z == 2 ? b.top < r.top : b.top > r.top;
        if (beyond && gap <= BODY_GAP * std::max(r.fh, b.fh)) {
          zone[i] = 1;
          break;
        }
      }
    }
    // Text at the top or foot of a page with body text beside it, on its line, is body with
    // it: a list's bullet or number beside its item, the other cells of a table's row whose
    // first cell runs on below.
    for (const size_t i : candidates) {
      const TextRun &r = page.runs[i].g;
      for (size_t j = 0; j < n && zone[i] == z; ++j) {
        const TextRun &b = page.runs[j].g;
        if (zone[j] == 1 && std::abs(r.base - b.base) < NEW_LINE * std::max(r.fh, b.fh)) {
          zone[i] = 1;
        }
      }
    }
  }
  return zone;
}

constexpr int SHORT_LINE = 40; // code units: a one-page header or footer line that may be "1 of 1"

struct DigitGroup {
  qsizetype s = 0, e = 0; // in the line's joined text
  qint64 value = -1;      // -1 when too long to be a page number
};

// A number that opens a line and is followed by "." or ")" and more text labels a list item:
// it is never a page number.
bool isListLabel(const QString &joined, const DigitGroup &g) {
  qsizetype at = 0;
  while (at < g.s && joined[at].isSpace()) {
    ++at;
  }
  if (at != g.s || g.e >= joined.size() || (joined[g.e] != u'.' && joined[g.e] != u')')) {
    return false;
  }
  for (qsizetype k = g.e + 1; k < joined.size(); ++k) {
    if (joined[k].isLetterOrNumber()) {
      return true;
    }
  }
  return false;
}

// The maximal runs of the digits 0-9 of a line's joined text, as the line key counts them.
std::vector<DigitGroup> digitGroups(const QString &joined) {
  std::vector<DigitGroup> out;
  for (qsizetype i = 0; i < joined.size();) {
    if (joined[i] < u'0' || joined[i] > u'9') {
      ++i;
      continue;
    }
    DigitGroup g{i, i, 0};
    while (g.e < joined.size() && joined[g.e] >= u'0' && joined[g.e] <= u'9') {
      ++g.e;
    }
    g.value = g.e - g.s <= 9 ? joined.mid(g.s, g.e - g.s).toLongLong() : -1;
    out.push_back(g);
    i = g.e;
  }
  return out;
}

struct ZoneLine {
  int page = 0;
  int zone = 0;
  std::vector<RawRun *> runs;
  QString joined() const {
    QString j;
    for (const RawRun *r : runs) {
      j += r->str;
    }
    return j;
  }
};

// Marks the stretch [s, e) of a line's joined text as page number in the runs that hold it.
void markPageNumber(const ZoneLine &line, qsizetype s, qsizetype e) {
  qsizetype at = 0;
  for (RawRun *r : line.runs) {
    const qsizetype from = std::max(s, at), to = std::min(e, at + r->str.size());
    if (from < to) {
      r->pageNumbers.emplace_back(from - at, to - at);
    }
    at += r->str.size();
  }
}

// Which digit groups of a running line's copies are page numbers: the same offset from the page
// index on every copy, or the page count on every copy.
std::vector<bool> pageNumberGroups(const std::vector<const ZoneLine *> &lines, int pageCount) {
  const std::vector<DigitGroup> first = digitGroups(lines.front()->joined());
  std::vector<bool> is(first.size(), true);
  std::vector<bool> isCount(first.size(), true);
  for (const ZoneLine *l : lines) {
    const std::vector<DigitGroup> g = digitGroups(l->joined());
    for (size_t k = 0; k < first.size(); ++k) {
      const bool known = k < g.size() && g[k].value >= 0 && first[k].value >= 0;
      is[k] = is[k] && known && g[k].value - l->page == first[k].value - lines.front()->page;
      isCount[k] = isCount[k] && known && g[k].value == pageCount;
    }
  }
  for (size_t k = 0; k < is.size(); ++k) {
    is[k] = is[k] || isCount[k];
  }
  return is;
}

} // namespace

void markRunningLines(std::vector<RawPage> &pages) {
  const int pageCount = static_cast<int>(pages.size());
  std::vector<ZoneLine> lines;
  // Lines per page and zone, as a reader sees them: runs whose baselines lie within half a font
  // height join one line (a page number set in another font sits a fraction off the words
  // around it), each line's runs in content order.
  for (int p = 0; p < pageCount; ++p) {
    for (const int zone : {0, 2}) {
      std::vector<RawRun *> runs;
      for (RawRun &r : pages[p].runs) {
        if (zoneOf(r, pages[p].size.h) == zone) {
          runs.push_back(&r);
        }
      }
      std::stable_sort(runs.begin(), runs.end(),
                       [](const RawRun *a, const RawRun *b) { return a->g.base < b->g.base; });
      for (size_t i = 0; i < runs.size();) {
        size_t end = i + 1;
        double lineFh = runs[i]->g.fh;
        while (end < runs.size() &&
               runs[end]->g.base - runs[end - 1]->g.base <
                   NEW_LINE * std::max(runs[end]->g.fh, lineFh)) {
          lineFh = std::max(lineFh, runs[end]->g.fh);
          ++end;
        }
        ZoneLine line{p, zone, {runs.begin() + static_cast<std::ptrdiff_t>(i),
                                runs.begin() + static_cast<std::ptrdiff_t>(end)}};
        std::sort(line.runs.begin(), line.runs.end()); // runs lie in content order in memory
        lines.push_back(std::move(line));
        i = end;
      }
    }
  }
  if (pageCount == 1) {
    for (const ZoneLine &l : lines) {
      const QString joined = l.joined();
      const std::vector<DigitGroup> groups = digitGroups(joined);
      const bool pageOneOfOne = !groups.empty() && joined.size() <= SHORT_LINE &&
                                std::all_of(groups.begin(), groups.end(),
                                            [](const DigitGroup &g) { return g.value == 1; });
      for (const DigitGroup &g : pageOneOfOne ? groups : std::vector<DigitGroup>{}) {
        if (!isListLabel(joined, g)) {
          markPageNumber(l, g.s, g.e);
        }
      }
    }
    return;
  }
  QHash<QString, std::vector<const ZoneLine *>> groups;
  std::vector<QString> order; // keys in first-seen order, so that marking is deterministic
  for (const ZoneLine &l : lines) {
    const QString key = lineKey(l.zone == 0 ? u'h' : u'f', l.joined());
    auto &g = groups[key];
    if (g.empty()) {
      order.push_back(key);
    }
    g.push_back(&l);
  }
  for (const QString &key : order) {
    const std::vector<const ZoneLine *> &g = groups[key];
    QSet<int> distinct;
    for (const ZoneLine *l : g) {
      distinct.insert(l->page);
    }
    if (distinct.size() < 2 || distinct.size() < 0.5 * pageCount) {
      continue;
    }
    const int keep = g.front()->zone == 0 ? *std::min_element(distinct.begin(), distinct.end())
                                          : *std::max_element(distinct.begin(), distinct.end());
    const std::vector<bool> numbers = pageNumberGroups(g, pageCount);
    for (const ZoneLine *l : g) {
      for (RawRun *r : l->runs) {
        r->running = true;
        r->skip = l->page != keep;
      }
      if (l->page != keep) {
        continue;
      }
      const QString joined = l->joined();
      const std::vector<DigitGroup> digits = digitGroups(joined);
      for (size_t k = 0; k < digits.size() && k < numbers.size(); ++k) {
        if (numbers[k] && !isListLabel(joined, digits[k])) {
          markPageNumber(*l, digits[k].s, digits[k].e);
        }
      }
    }
  }
}

LinearText linearText(std::vector<RawPage> pages) {
  LinearText out;
  // The text and its maps grow to about the runs' length: growing them step by step would copy
  // them again and again.
  qsizetype units = 0;
  size_t runs = 0;
  for (const RawPage &page : pages) {
    runs += page.runs.size();
    for (const RawRun &r : page.runs) {
      units += r.str.size();
    }
  }
  const auto expected = units + static_cast<qsizetype>(2 * runs + pages.size()) + 1;
  out.text.reserve(expected);
  out.cItem.reserve(static_cast<size_t>(expected));
  out.cIdx.reserve(static_cast<size_t>(expected));
  out.items.reserve(runs);
  auto separator = [&](QChar c) {
    out.text += c;
    out.cItem.push_back(-1);
    out.cIdx.push_back(-1);
  };
  const RawRun *prev = nullptr;
  bool pendingEol = false;
  for (RawPage &page : pages) {
    std::array<std::vector<RawRun *>, 3> zones;
    const std::vector<int> zoneOfRun = zonesOf(page);
    for (size_t i = 0; i < page.runs.size(); ++i) {
      zones[static_cast<size_t>(zoneOfRun[i])].push_back(&page.runs[i]);
    }
    orderByLines(zones[0]);
    if (!page.recognised) {
      orderByBlocks(zones[1]);
    }
    orderByLines(zones[2]);
    for (const auto &zone : zones) {
      for (RawRun *r : zone) {
        if (r->skip) {
          continue;
        }
        if (prev) {
          const bool sameLine =
              r->g.page == prev->g.page &&
              std::abs(r->g.base - prev->g.base) < NEW_LINE * std::max(r->g.fh, prev->g.fh);
          // Right-to-left text, and the next column's part of a line, lie to the left.
          const double gap = r->g.x >= prev->g.x ? r->g.x - (prev->g.x + prev->g.w)
                                                 : prev->g.x - (r->g.x + r->g.w);
          const bool startsWithSpace = !r->str.isEmpty() && r->str.front().isSpace();
          if (!endsInSpace(out.text) && !startsWithSpace) {
            if (!sameLine || pendingEol) {
              separator(u'\n');
            } else if (gap > SPACE_GAP * std::max(emOf(*r), emOf(*prev))) {
              separator(u' ');
            }
          }
          if (r->g.page != prev->g.page && !endsInSpace(out.text)) {
            separator(u'\n');
          }
        }
        pendingEol = r->hasEOL;
        const auto index = static_cast<int32_t>(out.items.size());
        // Only the edges move out: the position, which the next run is measured against, stays.
        out.items.push_back(std::move(r->g));
        for (const auto &[ns, ne] : r->pageNumbers) {
          const int at = static_cast<int>(out.text.size());
          out.roles.push_back(
              {at + static_cast<int>(ns), at + static_cast<int>(ne), TextRole::PageNumber});
        }
        out.text += r->str;
        for (qsizetype k = 0; k < r->str.size(); ++k) {
          out.cItem.push_back(index);
          out.cIdx.push_back(static_cast<int32_t>(k));
        }
        prev = r;
      }
    }
  }
  if (!endsInSpace(out.text)) {
    separator(u'\n');
  }
  return out;
}

void dropRepeatedPictures(std::vector<VisualItem> &vis, std::vector<quint64> &digests) {
  digests.resize(vis.size());
  QSet<QString> seen;
  size_t kept = 0;
  for (size_t i = 0; i < vis.size(); ++i) {
    const VisualItem &v = vis[i];
    if (v.kind == VisualKind::Image) {
      auto round = [](double x) { return QString::number(std::floor(x + 0.5), 'f', 0); };
      const QString key =
          round(v.r.x0) + u',' + round(v.r.y0) + u',' + round(v.r.x1) + u',' + round(v.r.y1);
      if (seen.contains(key)) {
        continue;
      }
      seen.insert(key);
    }
    vis[kept] = std::move(vis[i]);
    digests[kept] = digests[i];
    ++kept;
  }
  vis.resize(kept);
  digests.resize(kept);
}

void attachSignatures(std::vector<VisualItem> &vis, const std::vector<PdfSignature> &sigs) {
  std::vector<PdfSignature> free = sigs;
  for (VisualItem &v : vis) {
    if (v.kind != VisualKind::Signature) {
      continue;
    }
    const auto it = std::find_if(free.begin(), free.end(), [&](const PdfSignature &s) {
      return !s.field.isEmpty() && s.field == v.field;
    });
    if (it != free.end()) {
      v.sig = *it;
      free.erase(it);
    }
  }
  for (VisualItem &v : vis) {
    if (v.kind == VisualKind::Signature && !v.sig && !free.empty()) {
      v.sig = free.front();
      free.erase(free.begin());
    }
  }
}

DocumentModel buildPdfModel(ReadPages read, std::vector<PdfSignature> sigs,
                            std::optional<QDateTime> modified) {
  std::vector<RawPage> &pages = read.pages;
  std::vector<VisualItem> &vis = read.vis;
  for (const int p : read.notes.scannedPages) {
    if (p >= 0 && static_cast<size_t>(p) < pages.size()) {
      pages[static_cast<size_t>(p)].recognised = true;
    }
  }
  markRunningLines(pages);
  auto content = std::make_shared<PdfContent>();
  content->pages.reserve(pages.size());
  for (const RawPage &p : pages) {
    content->pages.push_back(p.size);
  }
  LinearText lt = linearText(std::move(pages));
  read.digests.resize(vis.size());
  // Like running lines, repeated pictures are page furniture only when there are pages to repeat
  // them on.
  if (content->pages.size() > 1) {
    dropRepeatedPictures(vis, read.digests);
  }
  attachSignatures(vis, sigs);
  content->items = std::move(lt.items);
  content->cItem = std::move(lt.cItem);
  content->cIdx = std::move(lt.cIdx);
  content->sigs = std::move(sigs);
  content->digests = std::move(read.digests);
  content->notes = std::move(read.notes);
  DocumentModel m;
  m.kind = DocKind::Pdf;
  m.text = std::move(lt.text);
  m.roles = std::move(lt.roles);
  m.hints = 1;
  m.vis = std::move(vis);
  m.modified = modified;
  m.pdf = std::move(content);
  return m;
}

} // namespace tessaro
