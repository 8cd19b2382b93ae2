#include "pdfhelper/ocr_reader.h"

#include "core/limits.h"

#include <QLoggingCategory>
#include <QStringList>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(lcOcr, "tessaro.pdf.ocr", QtWarningMsg)

// Below this, a page is taken as lying straight: turning it would only soften the letters.
constexpr float MIN_SKEW_DEGREES = 0.15f;
// Lines compared pairwise to tell columns; a page with more keeps Tesseract's order.
constexpr size_t MAX_ORDERED_LINES = 2'000;
// Two lines whose heights overlap by more than this share of the lower one stand side by side.
constexpr double SIDE_BY_SIDE = 0.5;
// Grey levels darker than this count as ink when the page's orientation and skew are measured.
constexpr int INK_THRESHOLD = 150;

struct PixDeleter {
  void operator()(Pix *p) const { pixDestroy(&p); }
};
using OwnedPix = std::unique_ptr<Pix, PixDeleter>;

OwnedPix greyOf(const PdfPagePixels &pixels) {
  OwnedPix pix(pixCreate(pixels.width, pixels.height, 8));
  if (!pix) {
    throw std::bad_alloc();
  }
  l_uint32 *data = pixGetData(pix.get());
  const int wpl = pixGetWpl(pix.get());
  const auto *rgb = reinterpret_cast<const unsigned char *>(pixels.rgb.constData());
  for (int y = 0; y < pixels.height; ++y) {
    const unsigned char *row = rgb + static_cast<qsizetype>(y) * pixels.stride;
    l_uint32 *line = data + static_cast<qsizetype>(y) * wpl;
    for (int x = 0; x < pixels.width; ++x) {
      const int grey = (row[3 * x] * 77 + row[3 * x + 1] * 150 + row[3 * x + 2] * 29) >> 8;
      SET_DATA_BYTE(line, x, grey);
    }
  }
  return pix;
}

// How the image Tesseract reads was made from the drawn page: turned by quarter turns clockwise,
// then by `angle` radians clockwise about its centre. Maps points back onto the drawn page.
struct Straightening {
  int quads = 0;
  double angle = 0;
  double w = 0, h = 0;   // the drawn page, in pixels
  double cx = 0, cy = 0; // the centre of the turned image

  std::array<double, 2> toDrawn(double x, double y) const {
    const double c = std::cos(-angle), s = std::sin(-angle);
    const double dx = x - cx, dy = y - cy;
    const double u = cx + c * dx - s * dy, v = cy + s * dx + c * dy;
    switch (quads) {
    case 1:
      return {v, h - u};
    case 2:
      return {w - u, h - v};
    case 3:
      return {w - v, u};
    default:
      return {u, v};
    }
  }
};

// Quarter turns that bring the text of a binary page upright, from the shapes of its letters'
// ascenders and descenders; 0 when the page holds too little text to tell.
int uprightQuads(Pix *binary) {
  // Leptonica reads letter shapes best at about 150 dpi.
  const OwnedPix reduced(pixReduceRankBinaryCascade(binary, 1, 0, 0, 0));
  l_float32 up = 0, left = 0;
  l_int32 orient = L_TEXT_ORIENT_UNKNOWN;
  if (!reduced || pixOrientDetect(reduced.get(), &up, &left, 0, 0) != 0 ||
      makeOrientDecision(up, left, 0, 0, &orient, 0) != 0) {
    return 0;
  }
  switch (orient) {
  case L_TEXT_ORIENT_LEFT:
    return 1;
  case L_TEXT_ORIENT_DOWN:
    return 2;
  case L_TEXT_ORIENT_RIGHT:
    return 3;
  default:
    return 0;
  }
}

// The page as Tesseract should read it: upright and straight; `how` says how it was made.
OwnedPix straighten(OwnedPix grey, Straightening &how) {
  how.w = pixGetWidth(grey.get());
  how.h = pixGetHeight(grey.get());
  OwnedPix binary(pixConvertTo1(grey.get(), INK_THRESHOLD));
  if (!binary) {
    throw std::bad_alloc();
  }
  how.quads = uprightQuads(binary.get());
  if (how.quads != 0) {
    OwnedPix turned(pixRotateOrth(grey.get(), how.quads));
    OwnedPix turnedBinary(pixRotateOrth(binary.get(), how.quads));
    if (!turned || !turnedBinary) {
      throw std::bad_alloc();
    }
    grey = std::move(turned);
    binary = std::move(turnedBinary);
  }
  how.cx = pixGetWidth(grey.get()) / 2.0;
  how.cy = pixGetHeight(grey.get()) / 2.0;
  l_float32 degrees = 0, confidence = 0;
  if (pixFindSkew(binary.get(), &degrees, &confidence) == 0 &&
      std::abs(degrees) >= MIN_SKEW_DEGREES) {
    const float radians = degrees * static_cast<float>(M_PI / 180);
    OwnedPix straight(pixRotate(grey.get(), radians, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
    if (straight) {
      how.angle = radians;
      grey = std::move(straight);
    }
  }
  return grey;
}

struct Box {
  int l = 0, t = 0, r = 0, b = 0;
};

struct Symbol {
  QString text;
  Box box;
};

// A recognised word in the straightened image's pixels.
struct Word {
  std::vector<Symbol> symbols;
  Box box;
  Box line;        // the word's text line
  double base = 0; // the line's baseline below the word's middle
  float conf = 0;
  bool endsLine = false;
  int lineIndex = 0; // of the text line in Tesseract's order
};

QString textAt(const tesseract::ResultIterator &it, tesseract::PageIteratorLevel level) {
  const std::unique_ptr<char[]> utf8(it.GetUTF8Text(level));
  return utf8 ? QString::fromUtf8(utf8.get()) : QString();
}

Box boxAt(const tesseract::ResultIterator &it, tesseract::PageIteratorLevel level) {
  Box b;
  it.BoundingBox(level, &b.l, &b.t, &b.r, &b.b);
  return b;
}

std::vector<Word> wordsOf(tesseract::ResultIterator &it) {
  using tesseract::RIL_SYMBOL, tesseract::RIL_TEXTLINE, tesseract::RIL_WORD;
  std::vector<Word> words;
  it.Begin();
  if (it.Empty(RIL_SYMBOL)) {
    return words;
  }
  int lines = 0;
  do {
    if (it.IsAtBeginningOf(RIL_TEXTLINE)) {
      ++lines;
    }
    if (it.IsAtBeginningOf(RIL_WORD) || words.empty()) {
      Word w;
      w.lineIndex = lines;
      w.box = boxAt(it, RIL_WORD);
      w.line = boxAt(it, RIL_TEXTLINE);
      w.conf = it.Confidence(RIL_WORD);
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      w.base = w.line.b;
      if (it.Baseline(RIL_TEXTLINE, &x1, &y1, &x2, &y2)) {
        const double mid = (w.box.l + w.box.r) / 2.0;
        w.base = x2 != x1 ? y1 + (y2 - y1) * (mid - x1) / (x2 - x1) : y1;
      }
      words.push_back(std::move(w));
    }
    Word &w = words.back();
    const QString text = textAt(it, RIL_SYMBOL);
    if (!text.isEmpty()) {
      w.symbols.push_back({text, boxAt(it, RIL_SYMBOL)});
    }
    if (it.IsAtFinalElement(RIL_TEXTLINE, RIL_SYMBOL)) {
      w.endsLine = true;
    }
  } while (it.Next(RIL_SYMBOL));
  return words;
}

// The text model splits a page into header, body and footer zones (see HEADER_ZONE and
// FOOTER_ZONE in text_model.cpp) and keeps a zone's runs in the body when they lie close over or
// under body text. It looks at each run: a word at the end of a line near a zone's edge, above a
// shorter line, would be taken out of its line. So a line that reaches into a zone is one run,
// as a text layer gives it, its words joined by spaces at the height of its middle word.
constexpr std::array<double, 2> ZONE_EDGES = {0.14, 0.86};

bool reachesZone(const TextRun &g, double pageHeight) {
  return g.top < ZONE_EDGES[0] * pageHeight || g.top + g.h > ZONE_EDGES[1] * pageHeight;
}

RawRun joinLine(const std::vector<RawRun> &words) {
  const TextRun &middle = words[words.size() / 2].g;
  RawRun line;
  line.hasEOL = words.back().hasEOL;
  TextRun &g = line.g;
  g.page = middle.page;
  g.top = middle.top;
  g.base = middle.base;
  for (size_t i = 0; i < words.size(); ++i) {
    const RawRun &w = words[i];
    if (i > 0) {
      line.str += u' ';
      g.xs.push_back(std::max(g.xs.back(), words[i - 1].g.xs.back()));
    }
    line.str += w.str;
    for (auto x = w.g.xs.begin(); x + 1 != w.g.xs.end(); ++x) {
      g.xs.push_back(std::max(g.xs.empty() ? *x : g.xs.back(), *x));
    }
    g.h = std::max(g.h, w.g.h);
    g.unsure = g.unsure || w.g.unsure;
  }
  g.xs.push_back(std::max(g.xs.back(), words.back().g.xs.back()));
  g.x = g.xs.front();
  g.w = g.xs.back() - g.x;
  g.fh = g.h;
  return line;
}

// The runs of a page, a run a word, with each line that reaches into a zone joined.
std::vector<RawRun> joinZoneLines(std::vector<RawRun> words, const std::vector<int> &lineOf,
                                  double pageHeight) {
  std::vector<RawRun> out;
  out.reserve(words.size());
  for (size_t first = 0; first < words.size();) {
    size_t end = first;
    bool inZone = false;
    while (end < words.size() && lineOf[end] == lineOf[first]) {
      inZone = inZone || reachesZone(words[end].g, pageHeight);
      ++end;
    }
    const auto from = words.begin() + static_cast<std::ptrdiff_t>(first);
    const auto to = words.begin() + static_cast<std::ptrdiff_t>(end);
    if (inZone && end - first > 1) {
      out.push_back(joinLine(
          std::vector<RawRun>(std::make_move_iterator(from), std::make_move_iterator(to))));
    } else {
      out.insert(out.end(), std::make_move_iterator(from), std::make_move_iterator(to));
    }
    first = end;
  }
  return out;
}

// Dashes standing alone are told apart poorly on a scan, and the same separator would read
// differently from page to page: they are all read as the en dash that separates in Italian.
bool isDash(const QString &s) {
  return s.size() == 1 &&
         (s[0] == u'-' || s[0].category() == QChar::Punctuation_Dash || s[0] == QChar(0x2212));
}

// The words in reading order: Tesseract's order of its blocks may put a line that stands alone
// (a paragraph's last, a heading) before or after its place, so the lines of a page in one
// column go from top to bottom. A page whose lines stand side by side keeps Tesseract's order,
// which follows its columns.
void orderLines(std::vector<Word> &words) {
  struct Line {
    size_t first = 0, end = 0;
    Box box;
  };
  std::vector<Line> lines;
  for (size_t i = 0; i < words.size(); ++i) {
    if (lines.empty() || words[i].lineIndex != words[lines.back().first].lineIndex) {
      lines.push_back({i, i, words[i].line});
    }
    lines.back().end = i + 1;
  }
  if (lines.size() > MAX_ORDERED_LINES) {
    return;
  }
  for (size_t a = 0; a < lines.size(); ++a) {
    for (size_t b = a + 1; b < lines.size(); ++b) {
      const Box &x = lines[a].box, &y = lines[b].box;
      const int across = std::min(x.b, y.b) - std::max(x.t, y.t);
      const bool apart = x.r <= y.l || y.r <= x.l;
      if (apart && across > SIDE_BY_SIDE * std::min(x.b - x.t, y.b - y.t)) {
        return;
      }
    }
  }
  std::stable_sort(lines.begin(), lines.end(), [](const Line &x, const Line &y) {
    return x.box.t + x.box.b < y.box.t + y.box.b;
  });
  std::vector<Word> ordered;
  ordered.reserve(words.size());
  for (const Line &l : lines) {
    std::move(words.begin() + static_cast<std::ptrdiff_t>(l.first),
              words.begin() + static_cast<std::ptrdiff_t>(l.end), std::back_inserter(ordered));
  }
  words = std::move(ordered);
}

// A word as a run in page points: the drawing is `scale` pixels a point, its top left at (x0, y0).
RawRun runOf(const Word &w, const Straightening &how, double scale, double x0, double y0,
             int page) {
  RawRun run;
  run.hasEOL = w.endsLine;
  for (const Symbol &s : w.symbols) {
    run.str += s.text;
  }
  if (isDash(run.str)) {
    run.str = QString(QChar(0x2013));
  }
  TextRun &g = run.g;
  g.page = page;
  g.unsure = w.conf < OCR_UNSURE_CONFIDENCE;
  const auto point = [&](double px, double py) {
    const auto d = how.toDrawn(px, py);
    return std::array<double, 2>{d[0] / scale + x0, d[1] / scale + y0};
  };
  std::vector<double> edges; // left edge of each code unit, then the right edge, in pixels
  double left = 0, right = 0, top = 0, bottom = 0, base = 0;
  if (how.quads == 0) {
    // Straightened by a few degrees at most: the word moves back as a whole, upright, so its
    // letters keep their own edges.
    const double mx = (w.box.l + w.box.r) / 2.0, my = (w.line.t + w.line.b) / 2.0;
    const auto m = point(mx, my);
    const double dx = m[0] - mx / scale, dy = m[1] - my / scale;
    left = w.box.l / scale + dx;
    right = w.box.r / scale + dx;
    top = w.line.t / scale + dy;
    bottom = w.line.b / scale + dy;
    base = w.base / scale + dy;
    for (const Symbol &s : w.symbols) {
      const auto units = s.text.size();
      for (qsizetype k = 0; k < units; ++k) {
        const double share = static_cast<double>(k) / static_cast<double>(units);
        edges.push_back((s.box.l + share * (s.box.r - s.box.l)) / scale + dx);
      }
    }
  } else {
    // A page that lay on its side: the word stands across the page, and its letters share the
    // box it covers there.
    left = top = INFINITY;
    right = bottom = -INFINITY;
    for (const auto &[px, py] : {std::pair{w.box.l, w.line.t}, std::pair{w.box.r, w.line.t},
                                 std::pair{w.box.l, w.line.b}, std::pair{w.box.r, w.line.b}}) {
      const auto p = point(px, py);
      left = std::min(left, p[0]);
      right = std::max(right, p[0]);
      top = std::min(top, p[1]);
      bottom = std::max(bottom, p[1]);
    }
    base = bottom;
    const auto units = run.str.size();
    for (qsizetype k = 0; k < units; ++k) {
      edges.push_back(left + (right - left) * static_cast<double>(k) / static_cast<double>(units));
    }
  }
  edges.push_back(right);
  g.xs.reserve(edges.size());
  double last = left;
  for (const double e : edges) {
    last = std::clamp(e, last, std::max(last, right));
    g.xs.push_back(static_cast<float>(last));
  }
  g.x = g.xs.front();
  g.w = std::max(0.0, right - g.x);
  g.top = top;
  g.h = std::max(bottom - top, 1.0 / scale);
  g.fh = g.h;
  g.base = std::clamp(base, top, bottom);
  return run;
}

bool printable(const QString &s) {
  return std::any_of(s.begin(), s.end(), [](QChar c) { return !c.isSpace(); });
}

} // namespace

OcrReader::OcrReader(const QString &langs) : m_api(std::make_unique<tesseract::TessBaseAPI>()) {
  // Leptonica and Tesseract write their diagnostics to stderr, which is the user's terminal.
  setMsgSeverity(L_SEVERITY_NONE);
  m_api->SetVariable("debug_file", "/dev/null");
  // Tesseract goes on with the languages it could load: each one asked for must be there.
  const bool started =
      m_api->Init(nullptr, langs.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) == 0;
  std::vector<std::string> loaded;
  if (started) {
    m_api->GetLoadedLanguagesAsVector(&loaded);
  }
  for (const QString &lang : langs.split(u'+')) {
    if (std::find(loaded.begin(), loaded.end(), lang.toStdString()) == loaded.end()) {
      throw OcrLanguageMissing(lang);
    }
  }
  m_api->SetPageSegMode(tesseract::PSM_AUTO);
  // Scanned documents are dark on light: reading each doubtful line again inverted costs much
  // time for nothing.
  m_api->SetVariable("tessedit_do_invert", "0");
}

OcrReader::~OcrReader() { m_api->End(); }

RecognisedPage OcrReader::recognise(const PdfPagePixels &pixels, double scale, double x0, double y0,
                                    int page) {
  RecognisedPage out;
  if (pixels.width <= 0 || pixels.height <= 0) {
    return out;
  }
  Straightening how;
  const OwnedPix image = straighten(greyOf(pixels), how);
  m_api->SetImage(image.get());
  m_api->SetSourceResolution(static_cast<int>(std::lround(scale * 72)));
  tesseract::ETEXT_DESC monitor;
  monitor.set_deadline_msecs(limits::OCR_PAGE_BUDGET_MS);
  if (m_api->Recognize(&monitor) != 0) {
    qCInfo(lcOcr) << "page" << page + 1 << "was not recognised to the end";
    out.complete = false;
  }
  const std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
  if (it) {
    std::vector<Word> words = wordsOf(*it);
    orderLines(words);
    std::vector<int> lineOf; // beside out.runs
    for (const Word &w : words) {
      const bool kept = w.conf >= OCR_MIN_CONFIDENCE && !w.symbols.empty();
      RawRun run = kept ? runOf(w, how, scale, x0, y0, page) : RawRun{};
      if (kept && printable(run.str)) {
        out.runs.push_back(std::move(run));
        lineOf.push_back(w.lineIndex);
      } else if (w.endsLine && !out.runs.empty()) {
        out.runs.back().hasEOL = true;
      }
    }
    out.runs = joinZoneLines(std::move(out.runs), lineOf, pixels.height / scale);
  }
  m_api->Clear();
  return out;
}

} // namespace tessaro
