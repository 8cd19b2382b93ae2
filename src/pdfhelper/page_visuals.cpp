/*
 * Collects what is visible on a page besides its text into one list: annotations, then signature
 * fields, then the pictures handed in by the caller. pageVisuals finds the page's transform and
 * passes it to annotations and signatureWidgets, which both walk their lists through
 * eachAnnotation and append to the same vector. MuPDF errors are logged and clear the `complete`
 * flag instead of reaching the caller.
 */
#include "pdfhelper/page_visuals_p.h"

#include <QLoggingCategory>

#include <algorithm>

namespace tessaro {
namespace {

// The threshold is warning, so the info messages below stay silent unless logging rules turn them
// on.
Q_LOGGING_CATEGORY(lcVisuals, "tessaro.pdf.visuals", QtWarningMsg)

constexpr double MIN_VISIBLE = 2; // points, both ways

Rect normalised(fz_rect r) {
  return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}

// The annotation's own /Rect in page space: MuPDF may move the rectangle of an annotation it
// makes an appearance for, and the file's rectangle is what both versions are compared by.
fz_rect fileRect(fz_context *ctx, pdf_annot *a, fz_matrix pageCtm) {
  return fz_transform_rect(pdf_dict_get_rect(ctx, pdf_annot_obj(ctx, a), PDF_NAME(Rect)), pageCtm);
}

// Both sides must exceed MIN_VISIBLE: a mark 100 points wide and 1.5 high is listed, but not as
// visible.
VisualItem item(int pageIndex, VisualKind kind, fz_rect bounds) {
  VisualItem v;
  v.kind = kind;
  v.page = pageIndex;
  v.r = normalised(bounds);
  v.visible = v.r.width() > MIN_VISIBLE && v.r.height() > MIN_VISIBLE;
  return v;
}

// Reads one kind of annotation after the other; an annotation whose entries cannot be read is
// passed over, and a list that cannot be followed further ends there. Returns whether all were
// read.
template <typename First, typename Next, typename ReadOne>
bool eachAnnotation(fz_context *ctx, int pageIndex, const char *what, First first, Next next,
                    ReadOne readOne) {
  bool complete = true;
  pdf_annot *a = nullptr;
  try {
    mupdf::call(ctx, [&] { a = first(); });
    while (a) {
      try {
        readOne(a);
      } catch (const mupdf::Error &e) {
        qCInfo(lcVisuals) << "page" << pageIndex + 1 << what << e.what();
        complete = false;
      }
      // Stepping goes on after a failed read, so one unreadable annotation among five still leaves
      // four items. An error in the step itself lands in the outer catch and ends the walk.
      mupdf::call(ctx, [&] { a = next(a); });
    }
  } catch (const mupdf::Error &e) {
    qCInfo(lcVisuals) << "page" << pageIndex + 1 << what << e.what();
    complete = false;
  }
  return complete;
}

bool annotations(fz_context *ctx, pdf_page *page, fz_matrix pageCtm, int pageIndex,
                 std::vector<VisualItem> &out) {
  return eachAnnotation(
      ctx, pageIndex, "annotation", [&] { return pdf_first_annot(ctx, page); },
      [&](pdf_annot *a) { return pdf_next_annot(ctx, a); },
      [&](pdf_annot *a) {
        const char *subtype = nullptr;
        const char *contents = nullptr;
        fz_rect bounds{};
        // Plain C values alone are set in here: a MuPDF error leaves by a long jump that runs no
        // destructors, so the strings are built afterwards.
        mupdf::call(ctx, [&] {
          subtype = pdf_dict_get_name(ctx, pdf_annot_obj(ctx, a), PDF_NAME(Subtype));
          contents = pdf_annot_contents(ctx, a);
          bounds = fileRect(ctx, a, pageCtm);
        });
        const QString kind = QString::fromUtf8(subtype ? subtype : "");
        if (kind != u"Link" && kind != u"Popup" && kind != u"Widget") {
          VisualItem v = item(pageIndex, visualKindFromName(kind), bounds);
          // The general kind says little, so the file's own subtype name is kept beside it.
          if (v.kind == VisualKind::Annotation) {
            v.subtype = kind;
          }
          v.text = QString::fromUtf8(contents ? contents : "");
          out.push_back(std::move(v));
        }
      });
}

bool signatureWidgets(fz_context *ctx, pdf_page *page, fz_matrix pageCtm, int pageIndex,
                      std::vector<VisualItem> &out) {
  return eachAnnotation(
      ctx, pageIndex, "signature field", [&] { return pdf_first_widget(ctx, page); },
      [&](pdf_annot *w) { return pdf_next_widget(ctx, w); },
      [&](pdf_annot *w) {
        int isSig = 0;
        fz_rect bounds{};
        char *name = nullptr;
        const char *contents = nullptr;
        mupdf::call(ctx, [&] {
          isSig = pdf_widget_type(ctx, w) == PDF_WIDGET_TYPE_SIGNATURE;
          if (isSig) {
            bounds = fileRect(ctx, w, pageCtm);
            contents = pdf_annot_contents(ctx, w);
            // Read last because it allocates: an error in the calls before it leaves nothing to
            // free.
            name = pdf_field_name(ctx, pdf_annot_obj(ctx, w));
          }
        });
        if (isSig) {
          VisualItem v = item(pageIndex, VisualKind::Signature, bounds);
          v.field = QString::fromUtf8(name ? name : "");
          v.text = QString::fromUtf8(contents ? contents : "");
          fz_free(ctx, name);
          out.push_back(std::move(v));
        }
      });
}

} // namespace

PageVisuals pageVisuals(fz_context *ctx, fz_page *page, int pageIndex,
                        const std::vector<PagePicture> &pictures) {
  PageVisuals out;
  pdf_page *pp = nullptr;
  fz_matrix ctm = fz_identity;
  try {
    mupdf::call(ctx, [&] {
      pp = pdf_page_from_fz_page(ctx, page);
      if (pp) {
        pdf_page_transform(ctx, pp, nullptr, &ctm);
      }
    });
  } catch (const mupdf::Error &e) {
    qCInfo(lcVisuals) << "page" << pageIndex + 1 << "transform:" << e.what();
    // Without the transform the rectangles could not be put into page space, so annotations and
    // fields are skipped and the pictures still reported.
    pp = nullptr;
    out.complete = false;
  }
  if (pp) {
    // Each kind on its own: a bad annotation costs neither the fields nor the pictures.
    out.complete &= annotations(ctx, pp, ctm, pageIndex, out.items);
    // `&=` does not short-circuit, so the fields are read even when the annotations were
    // incomplete.
    out.complete &= signatureWidgets(ctx, pp, ctm, pageIndex, out.items);
  }
  for (const PagePicture &p : pictures) {
    VisualItem v;
    v.kind = VisualKind::Image;
    v.page = pageIndex;
    v.r = p.r;
    out.items.push_back(std::move(v));
    out.digests.push_back(p.digest);
  }
  // Pads the front so that both vectors share their indices: three annotations and two pictures
  // turn digests [a, b] into [0, 0, 0, a, b].
  out.digests.insert(out.digests.begin(), out.items.size() - pictures.size(), 0);
  return out;
}

} // namespace tessaro
