#include "pdfhelper/page_visuals_p.h"

#include <QLoggingCategory>

#include <algorithm>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(lcVisuals, "tessaro.pdf.visuals")

constexpr double MIN_VISIBLE = 2; // points, both ways

Rect normalised(fz_rect r) {
  return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}

// The annotation's own /Rect in page space: MuPDF may move the rectangle of an annotation it
// makes an appearance for, and the file's rectangle is what both versions are compared by.
fz_rect fileRect(fz_context *ctx, pdf_annot *a, fz_matrix pageCtm) {
  return fz_transform_rect(pdf_dict_get_rect(ctx, pdf_annot_obj(ctx, a), PDF_NAME(Rect)), pageCtm);
}

VisualItem item(int pageIndex, const QString &kind, fz_rect bounds) {
  VisualItem v;
  v.kind = kind;
  v.page = pageIndex;
  v.r = normalised(bounds);
  v.visible = v.r.width() > MIN_VISIBLE && v.r.height() > MIN_VISIBLE;
  return v;
}

void annotations(fz_context *ctx, pdf_page *page, fz_matrix pageCtm, int pageIndex,
                 std::vector<VisualItem> &out) {
  pdf_annot *a = nullptr;
  mupdf::call(ctx, [&] { a = pdf_first_annot(ctx, page); });
  while (a) {
    const char *subtype = nullptr;
    const char *contents = nullptr;
    fz_rect bounds{};
    mupdf::call(ctx, [&] {
      subtype = pdf_dict_get_name(ctx, pdf_annot_obj(ctx, a), PDF_NAME(Subtype));
      contents = pdf_annot_contents(ctx, a);
      bounds = fileRect(ctx, a, pageCtm);
    });
    const QString kind = QString::fromUtf8(subtype ? subtype : "");
    if (kind != u"Link" && kind != u"Popup" && kind != u"Widget") {
      VisualItem v = item(pageIndex, kind, bounds);
      v.text = QString::fromUtf8(contents ? contents : "");
      out.push_back(std::move(v));
    }
    mupdf::call(ctx, [&] { a = pdf_next_annot(ctx, a); });
  }
}

void signatureWidgets(fz_context *ctx, pdf_page *page, fz_matrix pageCtm, int pageIndex,
                      std::vector<VisualItem> &out) {
  pdf_annot *w = nullptr;
  mupdf::call(ctx, [&] { w = pdf_first_widget(ctx, page); });
  while (w) {
    int isSig = 0;
    fz_rect bounds{};
    char *name = nullptr;
    const char *contents = nullptr;
    mupdf::call(ctx, [&] {
      isSig = pdf_widget_type(ctx, w) == PDF_WIDGET_TYPE_SIGNATURE;
      if (isSig) {
        bounds = fileRect(ctx, w, pageCtm);
        contents = pdf_annot_contents(ctx, w);
        name = pdf_field_name(ctx, pdf_annot_obj(ctx, w));
      }
    });
    if (isSig) {
      VisualItem v = item(pageIndex, QStringLiteral("sig"), bounds);
      v.field = QString::fromUtf8(name ? name : "");
      v.text = QString::fromUtf8(contents ? contents : "");
      fz_free(ctx, name);
      out.push_back(std::move(v));
    }
    mupdf::call(ctx, [&] { w = pdf_next_widget(ctx, w); });
  }
}

} // namespace

std::vector<VisualItem> pageVisuals(fz_context *ctx, fz_page *page, int pageIndex,
                                    const std::vector<Rect> &pictures) {
  std::vector<VisualItem> out;
  try {
    pdf_page *pp = nullptr;
    fz_matrix ctm = fz_identity;
    mupdf::call(ctx, [&] {
      pp = pdf_page_from_fz_page(ctx, page);
      if (pp) {
        pdf_page_transform(ctx, pp, nullptr, &ctm);
      }
    });
    if (pp) {
      annotations(ctx, pp, ctm, pageIndex, out);
      signatureWidgets(ctx, pp, ctm, pageIndex, out);
    }
  } catch (const mupdf::Error &e) {
    qCInfo(lcVisuals) << "page" << pageIndex + 1 << "annotations:" << e.what();
    return out;
  }
  for (const Rect &r : pictures) {
    VisualItem v;
    v.kind = QStringLiteral("img");
    v.page = pageIndex;
    v.r = r;
    out.push_back(std::move(v));
  }
  return out;
}

} // namespace tessaro
