#include "pdfhelper/text_device_p.h"

#include "core/limits.h"
#include "pdfhelper/pdf_document.h"

#include <QHash>

#include <cmath>
#include <exception>

namespace tessaro {
namespace {

constexpr double GAP = 0.12;       // a gap wider than this many font heights cuts a run
constexpr double SAME_BASE = 0.01; // points
constexpr double NEW_LINE = 0.5;   // baseline moves beyond this many font heights
constexpr double MIN_PICTURE = 14; // points, both ways

struct Glyph {
  const fz_font *font;
  int gid, ucs;
  float x, y;
  friend bool operator==(const Glyph &, const Glyph &) = default;
};

// Thrown inside the collector when the page's text reaches its limit.
struct PageTextFull {};

// Characters of one glyph: its code units share its advance.
struct Cluster {
  double left = 0, right = 0;
  QString units;
};

class Collector {
public:
  Collector(int page, bool wantText) : m_page(page), m_wantText(wantText) {}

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
    for (int i = 0; i < s->len; ++i, ++g) {
      if (g >= m_lastCall.size()) {
        m_content.cut = true;
        throw PageTextFull{};
      }
      const fz_text_item &it = s->items[i];
      const Glyph &gl = m_lastCall[g];
      if (it.gid < 0) {
        // A further character of the glyph before (a ligature).
        if (m_open && !m_clusters.empty()) {
          appendUcs(m_clusters.back().units, it.ucs);
        } else if (it.ucs >= 0) {
          startOrContinue(ctx, s->font, fh, gl.x, gl.y);
          m_clusters.push_back({gl.x, gl.x, {}});
          appendUcs(m_clusters.back().units, it.ucs);
        }
        continue;
      }
      float adv = 0;
      mupdf::call(ctx, [&] { adv = fz_advance_glyph(ctx, s->font, it.gid, s->wmode); });
      const double right = gl.x + adv * scaleX;
      if (it.ucs < 0 && m_open && !m_clusters.empty() && sameRun(s->font, fh, gl.x, gl.y)) {
        // A further glyph of the character before.
        m_clusters.back().right = std::max(m_clusters.back().right, right);
        m_end = m_clusters.back().right;
        m_lastX = gl.x;
        continue;
      }
      startOrContinue(ctx, s->font, fh, gl.x, gl.y);
      m_clusters.push_back({gl.x, right, {}});
      appendUcs(m_clusters.back().units, it.ucs);
      m_end = right;
      m_lastX = gl.x;
    }
  }

  void appendUcs(QString &units, int ucs) {
    if (ucs < 0) {
      return;
    }
    const char32_t c = static_cast<char32_t>(ucs);
    const QString unit = QString::fromUcs4(&c, 1);
    units += unit;
    m_units += static_cast<int>(unit.size());
  }

  bool sameRun(const fz_font *font, double fh, double x, double y) const {
    return font == m_font && std::abs(fh - m_fh) <= SAME_BASE * fh &&
           std::abs(y - m_base) <= SAME_BASE && x >= m_lastX && x - m_end <= GAP * m_fh;
  }

  void startOrContinue(fz_context *ctx, fz_font *font, double fh, double x, double y) {
    if (m_open && sameRun(font, fh, x, y)) {
      return;
    }
    if (m_open) {
      const bool newLine = std::abs(y - m_base) > NEW_LINE * std::max(fh, m_fh) || x < m_x;
      close(newLine);
    }
    m_open = true;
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
    double right = m_x;
    for (const Cluster &c : m_clusters) {
      const qsizetype n = c.units.size();
      for (qsizetype k = 0; k < n; ++k) {
        t.xs.push_back(static_cast<float>(c.left + (c.right - c.left) * k / n));
      }
      r.str += c.units;
      right = std::max(right, c.right);
    }
    m_clusters.clear();
    if (r.str.isEmpty()) {
      return;
    }
    t.xs.push_back(static_cast<float>(right));
    t.w = right - m_x;
    m_content.runs.push_back(std::move(r));
  }

  int m_page;
  bool m_wantText;
  PageContent m_content;
  int m_units = 0; // code units collected
  QHash<const fz_image *, quint64> m_digests;
  std::vector<Glyph> m_lastCall;
  std::vector<Cluster> m_clusters;
  bool m_open = false;
  const fz_font *m_font = nullptr;
  double m_fh = 0, m_base = 0, m_x = 0, m_end = 0, m_lastX = 0;
  double m_ascent = 0.8, m_descent = -0.2;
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
void fillImageMask(fz_context *ctx, fz_device *dev, fz_image *image, fz_matrix ctm,
                   fz_colorspace *, const float *, float, fz_color_params) {
  guarded(ctx, dev, [&] { collector(dev).picture(ctx, image, ctm); });
}

} // namespace

PageContent readPageContent(fz_context *ctx, fz_page *page, int pageIndex, fz_cookie &cookie,
                            bool wantText) {
  Collector out(pageIndex, wantText);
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
