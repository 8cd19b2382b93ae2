#include "pdfhelper/text_device_p.h"

#include "core/limits.h"
#include "core/symbol_chars.h"
#include "pdfhelper/pdf_document.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace tessaro {
namespace {

constexpr double GAP = 0.12;           // a gap wider than this many ems cuts a run
constexpr double MAX_TRACKING = 0.5;   // ems: the widest letter spacing a run's gaps allow for
constexpr double EM_PER_ADVANCE = 1.5; // a typical glyph advances about two thirds of an em
constexpr double SAME_BASE = 0.01;     // points
constexpr double NEW_LINE = 0.5;       // baseline moves beyond this many font heights
constexpr double MIN_PICTURE = 14;     // points, both ways
constexpr double LEVEL = 0.02; // a baseline that rises more than this per unit along it is turned

struct Glyph {
  const fz_font *font;
  int gid, ucs;
  float x, y;
  friend bool operator==(const Glyph &, const Glyph &) = default;
};

// The frame a span's text runs in: upright, or turned to run along (dx, dy). Points go into it
// and back out.
struct Frame {
  double dx = 1, dy = 0; // the unit vector of its direction
  bool turned() const { return dx != 1 || dy != 0; }
  fz_point into(double x, double y) const {
    return turned()
               ? fz_point{static_cast<float>(x * dx + y * dy), static_cast<float>(-x * dy + y * dx)}
               : fz_point{static_cast<float>(x), static_cast<float>(y)};
  }
  fz_point out(double u, double v) const {
    return {static_cast<float>(u * dx - v * dy), static_cast<float>(u * dy + v * dx)};
  }
  friend bool operator==(const Frame &, const Frame &) = default;
};

// The face of a font as its style flags or its name tell it ("Arial-BoldItalicMT").
struct Face {
  bool bold = false, italic = false;
};

Face faceOf(fz_context *ctx, fz_font *font) {
  Face face;
  const char *name = nullptr;
  mupdf::call(ctx, [&] {
    face.bold = fz_font_is_bold(ctx, font) != 0;
    face.italic = fz_font_is_italic(ctx, font) != 0;
    name = fz_font_name(ctx, font);
  });
  const QByteArray lower = QByteArray(name ? name : "").toLower();
  const auto has = [&](const char *word) { return lower.contains(word); };
  face.bold = face.bold || has("bold") || has("black") || has("heavy");
  face.italic = face.italic || has("italic") || has("oblique");
  return face;
}

// Thrown inside the collector when the page's text reaches its limit.
struct PageTextFull {};

// Characters of one glyph: its code units, from `begin` in the open run's text to the next
// cluster's, share its advance.
struct Cluster {
  double left = 0, right = 0;
  qsizetype begin = 0;
};

// What the page asks of one font: the advances of its glyphs by glyph id (NaN where not asked
// yet) and its face.
struct FontFacts {
  fz_font *font = nullptr;
  std::vector<float> adv;
  Face face;
};

class Collector {
public:
  Collector(fz_context *ctx, int page, bool wantText)
      : m_ctx(ctx), m_page(page), m_wantText(wantText) {}
  Collector(const Collector &) = delete;
  Collector &operator=(const Collector &) = delete;
  ~Collector() {
    for (const FontFacts &f : m_fonts) {
      fz_drop_font(m_ctx, f.font);
    }
  }

  void text(fz_context *ctx, const fz_text *text, fz_matrix ctm) {
    if (!m_wantText) {
      return;
    }
    if (m_units >= limits::PDF_MAX_PAGE_TEXT_UNITS ||
        m_content.runs.size() >= static_cast<size_t>(limits::PDF_MAX_PAGE_RUNS)) {
      m_content.cut = true;
      throw PageTextFull{};
    }
    // One call holds at most the glyphs the page has room for, so a single huge text object
    // cannot outgrow the limit before it is checked.
    const size_t room = static_cast<size_t>(limits::PDF_MAX_PAGE_TEXT_UNITS - m_units) + 1;
    // Filled-and-stroked or filled-and-clipped text comes twice: take it once.
    std::vector<Glyph> call;
    for (const fz_text_span *s = text->head; s && call.size() < room; s = s->next) {
      for (int i = 0; i < s->len && call.size() < room; ++i) {
        const fz_point p = fz_transform_point_xy(s->items[i].x, s->items[i].y, ctm);
        call.push_back({s->font, s->items[i].gid, s->items[i].ucs, p.x, p.y});
      }
    }
    if (call == m_lastCall) {
      return;
    }
    m_lastCall = std::move(call);
    size_t g = 0;
    for (const fz_text_span *s = text->head; s; s = s->next) {
      span(ctx, s, ctm, g);
    }
    if (m_units > limits::PDF_MAX_PAGE_TEXT_UNITS) {
      m_content.cut = true;
      throw PageTextFull{};
    }
  }

  void picture(fz_context *ctx, fz_image *image, fz_matrix ctm) {
    const fz_rect r = fz_transform_rect(fz_unit_rect, ctm);
    if (r.x1 - r.x0 > MIN_PICTURE && r.y1 - r.y0 > MIN_PICTURE) {
      m_content.pictures.push_back({{r.x0, r.y0, r.x1, r.y1}, digest(ctx, image)});
    }
  }

  PageContent finish() {
    close(false);
    return std::move(m_content);
  }

  bool cut() const { return m_content.cut; }

private:
  // The picture's data as the file stores it, with its size in pixels; 0 when MuPDF holds it
  // decoded only. One image drawn on many pages is hashed once per page.
  quint64 digest(fz_context *ctx, fz_image *image) {
    if (const auto it = m_digests.constFind(image); it != m_digests.constEnd()) {
      return *it;
    }
    quint64 d = 0;
    fz_compressed_buffer *cb = nullptr;
    mupdf::call(ctx, [&] { cb = fz_compressed_image_buffer(ctx, image); });
    if (cb && cb->buffer) {
      unsigned char *data = nullptr;
      const size_t n = fz_buffer_storage(ctx, cb->buffer, &data);
      const size_t seed = qHash(qint64(image->w) << 32 | image->h);
      d = qHashBits(data, n, seed) | 1; // never 0, which means unknown
    }
    m_digests.insert(image, d);
    return d;
  }

  void span(fz_context *ctx, const fz_text_span *s, fz_matrix ctm, size_t &g) {
    fz_matrix trm = s->trm;
    trm.e = trm.f = 0;
    const fz_matrix m = fz_concat(trm, ctm);
    double fh = std::hypot(m.c, m.d);
    if (fh == 0) {
      fh = 1;
    }
    const double scaleX = std::hypot(m.a, m.b);
    // Page space has y downwards: upright text runs along +x. Turned text is cut into runs in
    // its own frame, where it runs along +x in its turn.
    const bool turned = m.a <= 0 || std::abs(m.b) > LEVEL * m.a;
    m_spanFrame = turned ? Frame{m.a / scaleX, m.b / scaleX} : Frame{};
    for (int i = 0; i < s->len; ++i, ++g) {
      if (g >= m_lastCall.size()) {
        m_content.cut = true;
        throw PageTextFull{};
      }
      const fz_text_item &it = s->items[i];
      const fz_point gl = m_spanFrame.into(m_lastCall[g].x, m_lastCall[g].y);
      if (it.gid < 0) {
        // A further character of the glyph before (a ligature).
        if (m_open && !m_clusters.empty()) {
          appendUcs(it.ucs);
        } else if (it.ucs >= 0) {
          startOrContinue(ctx, s->font, fh, gl.x, gl.y);
          m_clusters.push_back({gl.x, gl.x, m_runText.size()});
          appendUcs(it.ucs);
        }
        continue;
      }
      const double right = gl.x + advance(ctx, s->font, it.gid, s->wmode) * scaleX;
      if (it.ucs < 0 && m_open && !m_clusters.empty() && sameRun(s->font, fh, gl.x, gl.y)) {
        // A further glyph of the character before.
        m_clusters.back().right = std::max(m_clusters.back().right, right);
        m_end = m_clusters.back().right;
        m_lastX = gl.x;
        continue;
      }
      if (startOrContinue(ctx, s->font, fh, gl.x, gl.y) && !m_clusters.empty()) {
        m_gapSum += std::max(0.0, gl.x - m_end);
        ++m_gaps;
      }
      m_clusters.push_back({gl.x, right, m_runText.size()});
      appendUcs(it.ucs);
      m_end = right;
      m_lastX = gl.x;
    }
  }

  // The font's facts for the page, the font held so that no other takes its address.
  FontFacts &facts(fz_context *ctx, fz_font *font) {
    auto it = std::find_if(m_fonts.begin(), m_fonts.end(),
                           [&](const FontFacts &f) { return f.font == font; });
    if (it == m_fonts.end()) {
      const Face face = faceOf(ctx, font);
      it = m_fonts.insert(m_fonts.end(), {fz_keep_font(ctx, font), {}, face});
    }
    return *it;
  }

  // MuPDF asks FreeType under a lock that every thread shares, once per glyph: each font's
  // advances are kept for the page instead.
  float advance(fz_context *ctx, fz_font *font, int gid, int wmode) {
    constexpr int MAX_GID = 65'535;
    if (wmode != 0 || gid > MAX_GID) {
      float adv = 0;
      mupdf::call(ctx, [&] { adv = fz_advance_glyph(ctx, font, gid, wmode); });
      return adv;
    }
    std::vector<float> &adv = facts(ctx, font).adv;
    const auto at = static_cast<size_t>(gid);
    if (adv.size() <= at) {
      adv.resize(at + 1, std::numeric_limits<float>::quiet_NaN());
    }
    if (std::isnan(adv[at])) {
      float a = 0;
      mupdf::call(ctx, [&] { a = fz_advance_glyph(ctx, font, gid, 0); });
      adv[at] = a;
    }
    return adv[at];
  }

  void appendUcs(int ucs) {
    if (ucs < 0) {
      return;
    }
    const auto c = static_cast<char32_t>(ucs);
    if (c < 0x10000) {
      const auto unit = static_cast<char16_t>(c);
      m_runText += QChar(symbolFontChar(unit).value_or(unit));
      m_units += 1;
    } else if (c <= 0x10ffff) {
      m_runText += QChar(QChar::highSurrogate(c));
      m_runText += QChar(QChar::lowSurrogate(c));
      m_units += 2;
    } else {
      m_runText += QChar(QChar::ReplacementCharacter);
      m_units += 1;
    }
  }

  bool sameRun(const fz_font *font, double fh, double x, double y) const {
    return font == m_font && m_spanFrame == m_frame && std::abs(fh - m_fh) <= SAME_BASE * fh &&
           std::abs(y - m_base) <= SAME_BASE && x >= m_lastX &&
           x - m_end <= GAP * em() + tracking();
  }

  // The letter spacing of the open run, as its own gaps show it once it has a few: a word set
  // spaced out, or kerned wide, is not cut where one gap is a little wider than the others.
  double tracking() const {
    return m_gaps < 2 ? 0 : std::clamp(m_gapSum / m_gaps, 0.0, MAX_TRACKING * m_fh);
  }

  // The em the open run's gaps are measured in: its font height, or more when its glyphs are
  // much wider than tall (stretched text, as the text layers of scanned pages place it).
  double em() const {
    const double advance =
        m_clusters.empty() ? 0 : (m_end - m_x) / static_cast<double>(m_clusters.size());
    return std::max(m_fh, EM_PER_ADVANCE * advance);
  }

  // Whether the glyph continues the open run; otherwise it starts a new one.
  bool startOrContinue(fz_context *ctx, fz_font *font, double fh, double x, double y) {
    if (m_open && sameRun(font, fh, x, y)) {
      return true;
    }
    if (m_open) {
      const bool newLine =
          m_spanFrame != m_frame || std::abs(y - m_base) > NEW_LINE * std::max(fh, m_fh) || x < m_x;
      close(newLine);
    }
    m_open = true;
    m_frame = m_spanFrame;
    m_gapSum = 0;
    m_gaps = 0;
    m_font = font;
    m_fh = fh;
    m_base = y;
    m_x = x;
    m_end = x;
    m_lastX = x;
    float asc = 0, desc = 0;
    mupdf::call(ctx, [&] {
      asc = fz_font_ascender(ctx, font);
      desc = fz_font_descender(ctx, font);
    });
    m_ascent = asc != 0 ? asc : 0.8;
    m_descent = desc != 0 ? desc : -0.2;
    m_face = facts(ctx, font).face;
    return false;
  }

  void close(bool eol) {
    if (!m_open) {
      return;
    }
    m_open = false;
    RawRun r;
    r.hasEOL = eol;
    TextRun &t = r.g;
    t.page = m_page;
    t.x = m_x;
    t.base = m_base;
    t.fh = m_fh;
    t.top = m_base - m_fh * m_ascent;
    t.h = m_fh * (m_ascent - m_descent);
    t.bold = m_face.bold;
    t.italic = m_face.italic;
    t.rotated = m_frame.turned();
    double right = m_x;
    t.xs.reserve(static_cast<size_t>(m_runText.size()) + 1);
    for (size_t i = 0; i < m_clusters.size(); ++i) {
      const Cluster &c = m_clusters[i];
      const qsizetype end = i + 1 < m_clusters.size() ? m_clusters[i + 1].begin : m_runText.size();
      const qsizetype n = end - c.begin;
      for (qsizetype k = 0; k < n; ++k) {
        t.xs.push_back(static_cast<float>(c.left + (c.right - c.left) * k / n));
      }
      right = std::max(right, c.right);
    }
    // A copy of its own, so that the buffer keeps its room for the next run.
    r.str = QString(m_runText.constData(), m_runText.size());
    m_runText.resize(0);
    m_clusters.clear();
    if (r.str.isEmpty()) {
      return;
    }
    t.xs.push_back(static_cast<float>(right));
    t.w = right - m_x;
    if (m_frame.turned()) {
      toPage(t);
    }
    m_content.runs.push_back(std::move(r));
  }

  // A turned run measured in its frame becomes the box that holds it on the page, its characters
  // spread across the box's width in their order.
  void toPage(TextRun &t) const {
    const double bottom = t.top + t.h;
    const fz_point corners[] = {m_frame.out(t.x, t.top), m_frame.out(t.x + t.w, t.top),
                                m_frame.out(t.x, bottom), m_frame.out(t.x + t.w, bottom)};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const fz_point &c : corners) {
      x0 = std::min<double>(x0, c.x);
      x1 = std::max<double>(x1, c.x);
      y0 = std::min<double>(y0, c.y);
      y1 = std::max<double>(y1, c.y);
    }
    const double along = t.w > 0 ? t.w : 1;
    for (float &x : t.xs) {
      x = static_cast<float>(x0 + (x - t.x) / along * (x1 - x0));
    }
    t.x = x0;
    t.w = x1 - x0;
    t.top = y0;
    t.h = y1 - y0;
    t.base = y1;
  }

  fz_context *m_ctx;
  int m_page;
  bool m_wantText;
  QString m_runText; // the open run's code units
  std::vector<FontFacts> m_fonts;
  PageContent m_content;
  int m_units = 0; // code units collected
  QHash<const fz_image *, quint64> m_digests;
  std::vector<Glyph> m_lastCall;
  std::vector<Cluster> m_clusters;
  bool m_open = false;
  const fz_font *m_font = nullptr;
  double m_fh = 0, m_base = 0, m_x = 0, m_end = 0, m_lastX = 0;
  double m_gapSum = 0; // the open run's gaps between glyphs, negative ones as 0
  int m_gaps = 0;
  double m_ascent = 0.8, m_descent = -0.2;
  Frame m_frame;     // the open run's
  Frame m_spanFrame; // of the span being read
  Face m_face;       // the open run's font's
};

struct TextDevice {
  fz_device super;
  Collector *out;
};

Collector &collector(fz_device *dev) { return *reinterpret_cast<TextDevice *>(dev)->out; }

// Device callbacks run inside MuPDF's fz_try frames: no C++ exception may leave them, so a
// failure is caught here and rethrown as a MuPDF error once nothing is left to unwind.
// The page's text limit stops the run the way a cookie's abort does.
template <typename F> void guarded(fz_context *ctx, fz_device *dev, F &&f) {
  bool failed = false;
  try {
    f();
  } catch (...) {
    failed = true;
  }
  if (failed && collector(dev).cut()) {
    fz_throw(ctx, FZ_ERROR_ABORT, "the page's text limit is reached");
  }
  if (failed) {
    fz_throw(ctx, FZ_ERROR_GENERIC, "collecting the page content failed");
  }
}

void onText(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm) {
  guarded(ctx, dev, [&] { collector(dev).text(ctx, text, ctm); });
}
void fillText(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm, fz_colorspace *,
              const float *, float, fz_color_params) {
  onText(ctx, dev, text, ctm);
}
void strokeText(fz_context *ctx, fz_device *dev, const fz_text *text, const fz_stroke_state *,
                fz_matrix ctm, fz_colorspace *, const float *, float, fz_color_params) {
  onText(ctx, dev, text, ctm);
}
void clipText(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm, fz_rect) {
  onText(ctx, dev, text, ctm);
}
void clipStrokeText(fz_context *ctx, fz_device *dev, const fz_text *text, const fz_stroke_state *,
                    fz_matrix ctm, fz_rect) {
  onText(ctx, dev, text, ctm);
}
void fillImage(fz_context *ctx, fz_device *dev, fz_image *image, fz_matrix ctm, float,
               fz_color_params) {
  guarded(ctx, dev, [&] { collector(dev).picture(ctx, image, ctm); });
}
void fillImageMask(fz_context *ctx, fz_device *dev, fz_image *image, fz_matrix ctm, fz_colorspace *,
                   const float *, float, fz_color_params) {
  guarded(ctx, dev, [&] { collector(dev).picture(ctx, image, ctm); });
}

} // namespace

PageContent readPageContent(fz_context *ctx, fz_page *page, int pageIndex, fz_cookie &cookie,
                            bool wantText) {
  Collector out(ctx, pageIndex, wantText);
  TextDevice *dev = nullptr;
  mupdf::call(ctx, [&] { dev = fz_new_derived_device(ctx, TextDevice); });
  const mupdf::Device owned(ctx, &dev->super);
  dev->out = &out;
  dev->super.fill_text = fillText;
  dev->super.stroke_text = strokeText;
  dev->super.clip_text = clipText;
  dev->super.clip_stroke_text = clipStrokeText;
  dev->super.ignore_text = onText;
  dev->super.fill_image = fillImage;
  dev->super.fill_image_mask = fillImageMask;
  mupdf::watchGivingUp(ctx);
  try {
    mupdf::call(ctx, [&] {
      fz_run_page_contents(ctx, page, &dev->super, fz_identity, &cookie);
      fz_close_device(ctx, &dev->super);
    });
  } catch (const mupdf::Error &e) {
    // Our own limits and the time budget stop a page by aborting; anything else MuPDF could
    // not get past loses the rest of the page.
    if (e.code() != FZ_ERROR_ABORT) {
      throw PdfOpenError(PdfStatus::Damaged);
    }
  }
  if (mupdf::gaveUp()) {
    throw PdfOpenError(PdfStatus::Damaged);
  }
  PageContent content = out.finish();
  content.timedOut = cookie.abort != 0;
  return content;
}

} // namespace tessaro
