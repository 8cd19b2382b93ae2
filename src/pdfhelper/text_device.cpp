#include "pdfhelper/text_device_p.h"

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

// Characters of one glyph: its code units share its advance.
struct Cluster {
  double left = 0, right = 0;
  QString units;
};

class Collector {
public:
  explicit Collector(int page) : m_page(page) {}

  void text(fz_context *ctx, const fz_text *text, fz_matrix ctm) {
    // Filled-and-stroked or filled-and-clipped text comes twice: take it once.
    std::vector<Glyph> call;
    for (const fz_text_span *s = text->head; s; s = s->next) {
      for (int i = 0; i < s->len; ++i) {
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
  }

  void picture(fz_matrix ctm) {
    const fz_rect r = fz_transform_rect(fz_unit_rect, ctm);
    if (r.x1 - r.x0 > MIN_PICTURE && r.y1 - r.y0 > MIN_PICTURE) {
      m_content.pictures.push_back({r.x0, r.y0, r.x1, r.y1});
    }
  }

  PageContent finish() {
    close(false);
    return std::move(m_content);
  }

private:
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

  static void appendUcs(QString &units, int ucs) {
    if (ucs < 0) {
      return;
    }
    const char32_t c = static_cast<char32_t>(ucs);
    units += QString::fromUcs4(&c, 1);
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
  PageContent m_content;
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
template <typename F> void guarded(fz_context *ctx, F &&f) {
  bool failed = false;
  try {
    f();
  } catch (...) {
    failed = true;
  }
  if (failed) {
    fz_throw(ctx, FZ_ERROR_GENERIC, "collecting the page content failed");
  }
}

void onText(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm) {
  guarded(ctx, [&] { collector(dev).text(ctx, text, ctm); });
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
void fillImage(fz_context *ctx, fz_device *dev, fz_image *, fz_matrix ctm, float, fz_color_params) {
  guarded(ctx, [&] { collector(dev).picture(ctm); });
}
void fillImageMask(fz_context *ctx, fz_device *dev, fz_image *, fz_matrix ctm, fz_colorspace *,
                   const float *, float, fz_color_params) {
  guarded(ctx, [&] { collector(dev).picture(ctm); });
}

} // namespace

PageContent readPageContent(fz_context *ctx, fz_page *page, int pageIndex) {
  Collector out(pageIndex);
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
  fz_cookie cookie = {};
  mupdf::call(ctx, [&] {
    fz_run_page_contents(ctx, page, &dev->super, fz_identity, &cookie);
    fz_close_device(ctx, &dev->super);
  });
  return out.finish();
}

} // namespace tessaro
