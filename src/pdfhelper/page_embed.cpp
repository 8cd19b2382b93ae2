/*
 * Builds a finished PDF from a request that holds a PDF of sheets, source PDFs and a list of
 * placements. embedPages opens the files, checks the placements, then for each one turns the
 * source page into a form with pageForm, collects its annotations with pageAnnots and appends
 * drawing operators to the contents of the sheet. One graft map per source is shared by its
 * placements, so an object used by several pages is copied once. Bookmarks and links follow the
 * placing, and writing to memory comes last.
 */
#include "pdfhelper/page_embed.h"

#include "pdf/page_embed_request.h"
#include "pdfhelper/mupdf_p.h"
#include "pdfhelper/sheet_navigation.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace tessaro {
namespace {

using PdfDoc = mupdf::Handle<pdf_document, pdf_drop_document>;
using Buffer = mupdf::Handle<fz_buffer, fz_drop_buffer>;

fz_context *checkedContext() {
  fz_context *ctx = mupdf::threadContext();
  if (!ctx) {
    throw std::runtime_error("MuPDF could not start");
  }
  return ctx;
}

// fz_open_memory reads the bytes in place, so `bytes` must outlive the returned document.
// embedPages meets this by declaring `request`, which owns them, before the handles.
PdfDoc openPdf(fz_context *ctx, const QByteArray &bytes) {
  pdf_document *doc = nullptr;
  mupdf::call(ctx, [&] {
    fz_stream *stm = fz_open_memory(ctx, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                    static_cast<size_t>(bytes.size()));
    fz_try(ctx) { doc = pdf_open_document_with_stream(ctx, stm); }
    fz_always(ctx) { fz_drop_stream(ctx, stm); }
    fz_catch(ctx) { fz_rethrow(ctx); }
  });
  return PdfDoc(ctx, doc);
}

// The page tree of a document held as a map while pages are placed: without it, each lookup by
// number walks the tree, and placing every page of a file of 20,000 pages took minutes. Placing
// changes pages, never the tree.
class PageMap {
public:
  PageMap(fz_context *ctx, pdf_document *doc) : m_ctx(ctx), m_doc(doc) {
    mupdf::call(ctx, [&] { pdf_load_page_tree(ctx, doc); });
  }
  PageMap(const PageMap &) = delete;
  PageMap &operator=(const PageMap &) = delete;
  ~PageMap() { pdf_drop_page_tree(m_ctx, m_doc); }

private:
  fz_context *m_ctx;
  pdf_document *m_doc;
};

int pageCount(fz_context *ctx, pdf_document *doc) {
  int n = 0;
  mupdf::call(ctx, [&] { n = pdf_count_pages(ctx, doc); });
  return n;
}

// The page's content streams as one buffer.
void appendContents(fz_context *ctx, fz_buffer *out, pdf_obj *contents) {
  // Contents may be one stream or an array of them, read in order through recursion. Anything
  // else, such as no contents, adds nothing and leaves the form blank.
  if (pdf_is_array(ctx, contents)) {
    const int n = pdf_array_len(ctx, contents);
    for (int i = 0; i < n; ++i) {
      appendContents(ctx, out, pdf_array_get(ctx, contents, i));
    }
  } else if (pdf_is_stream(ctx, contents)) {
    fz_buffer *part = pdf_load_stream(ctx, contents);
    fz_try(ctx) {
      fz_append_buffer(ctx, out, part);
      // Without the line break, the last token of one part could run into the first of the next,
      // `Q` and `q` reading as `Qq`.
      fz_append_byte(ctx, out, '\n');
    }
    fz_always(ctx) { fz_drop_buffer(ctx, part); }
    fz_catch(ctx) { fz_rethrow(ctx); }
  }
}

// Page `page` of `src` as a form object of `dst`, its resources grafted through `map`; `ctm`
// receives the page's transform from its PDF space to page space (points, top left, rotated).
pdf_obj *pageForm(fz_context *ctx, pdf_document *dst, pdf_document *src, int page,
                  pdf_graft_map *map, fz_matrix *ctm, fz_rect *bounds) {
  pdf_obj *pageObj = pdf_lookup_page_obj(ctx, src, page);
  fz_rect box;
  pdf_page_obj_transform(ctx, pageObj, &box, ctm);
  *bounds = fz_transform_rect(box, *ctm);
  fz_buffer *content = fz_new_buffer(ctx, 1024);
  pdf_obj *res = nullptr;
  pdf_obj *form = nullptr;
  fz_try(ctx) {
    appendContents(ctx, content, pdf_dict_get(ctx, pageObj, PDF_NAME(Contents)));
    pdf_obj *srcRes = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
    res = srcRes ? pdf_graft_mapped_object(ctx, map, srcRes) : pdf_new_dict(ctx, dst, 0);
    // The page box becomes the form's bounding box, which clips the drawing to it. The returned
    // reference belongs to the caller.
    form = pdf_new_xobject(ctx, dst, box, fz_identity, res, content);
  }
  fz_always(ctx) {
    fz_drop_buffer(ctx, content);
    pdf_drop_obj(ctx, res);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return form;
}

// The annotations a page shows, with the appearance each one draws, as the window draws them:
// every annotation not hidden, at most MAX_ANNOTS a page.
constexpr int MAX_ANNOTS = 256;
struct PageAnnots {
  int count = 0;
  pdf_obj *form[MAX_ANNOTS];
  fz_matrix at[MAX_ANNOTS]; // the appearance's space to the page's PDF space
};

// The normal appearance of `annot`: its one stream, or the stream of its current state.
pdf_obj *normalAppearance(fz_context *ctx, pdf_obj *annot) {
  pdf_obj *n = pdf_dict_getp(ctx, annot, "AP/N");
  // pdf_is_dict also holds for a stream, so the second test singles out a plain dictionary of
  // states. With AS set to /On, the stream under AP/N/On is taken.
  if (pdf_is_dict(ctx, n) && !pdf_is_stream(ctx, n)) {
    n = pdf_dict_get(ctx, n, pdf_dict_get(ctx, annot, PDF_NAME(AS)));
  }
  return pdf_is_stream(ctx, n) ? n : nullptr;
}

void pageAnnots(fz_context *ctx, pdf_obj *pageObj, pdf_graft_map *map, PageAnnots *out) {
  constexpr int HIDDEN = 2, NO_VIEW = 32;
  pdf_obj *annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
  const int n = pdf_array_len(ctx, annots);
  for (int i = 0; i < n && out->count < MAX_ANNOTS; ++i) {
    pdf_obj *annot = pdf_array_get(ctx, annots, i);
    pdf_obj *ap = normalAppearance(ctx, annot);
    if (!ap || (pdf_dict_get_int(ctx, annot, PDF_NAME(F)) & (HIDDEN | NO_VIEW)) != 0) {
      continue;
    }
    // The appearance's box, through its own matrix, is fitted to the annotation's rectangle.
    const fz_rect rect = pdf_dict_get_rect(ctx, annot, PDF_NAME(Rect));
    const fz_rect box = fz_transform_rect(pdf_dict_get_rect(ctx, ap, PDF_NAME(BBox)),
                                          pdf_dict_get_matrix(ctx, ap, PDF_NAME(Matrix)));
    // An empty box would make the divisions below divide by zero.
    if (fz_is_empty_rect(rect) || fz_is_empty_rect(box)) {
      continue;
    }
    // Scale and shift carry the box onto the rectangle: with box x 0 to 50 and rect x 100 to 200,
    // sx is 2 and the shift 100, so 50 lands on 200. The appearance's Matrix is left out of `at`,
    // because drawing the form applies it by itself.
    const float sx = (rect.x1 - rect.x0) / (box.x1 - box.x0);
    const float sy = (rect.y1 - rect.y0) / (box.y1 - box.y0);
    out->at[out->count] =
        fz_make_matrix(sx, 0, 0, sy, rect.x0 - box.x0 * sx, rect.y0 - box.y0 * sy);
    out->form[out->count] = pdf_graft_mapped_object(ctx, map, ap);
    ++out->count;
  }
}

} // namespace

QByteArray embedPages(const QByteArray &payload,
                      const std::function<void(int done, int total)> &progress) {
  const auto request = decodeEmbedRequest(payload);
  if (!request) {
    throw std::runtime_error("malformed embed request");
  }
  fz_context *ctx = checkedContext();
  PdfDoc out = openPdf(ctx, request->sheets);
  std::vector<PdfDoc> sources;
  std::vector<int> counts;
  for (const QByteArray &bytes : request->sources) {
    sources.push_back(openPdf(ctx, bytes));
    counts.push_back(pageCount(ctx, sources.back().get()));
  }
  const int sheets = pageCount(ctx, out.get());
  // Declared after the documents, so that when an exception unwinds, the maps drop their page
  // trees while the documents are still open.
  std::vector<std::unique_ptr<PageMap>> pageMaps;
  pageMaps.push_back(std::make_unique<PageMap>(ctx, out.get()));
  for (const PdfDoc &source : sources) {
    pageMaps.push_back(std::make_unique<PageMap>(ctx, source.get()));
  }
  // The placements are checked before the first sheet is changed, and the loop below indexes
  // `sources` and `maps` without further tests. Pages count from 0, so a source of 3 pages takes 0
  // to 2.
  for (const PagePlacement &p : request->placements) {
    if (p.sheet < 0 || p.sheet >= sheets || p.source < 0 ||
        p.source >= static_cast<int>(sources.size()) || p.page < 0 ||
        p.page >= counts[static_cast<size_t>(p.source)] || !p.rect.isValid()) {
      throw std::runtime_error("embed request places a page that does not exist");
    }
  }
  pdf_document *dst = out.get();
  std::vector<pdf_graft_map *> maps(sources.size(), nullptr);
  fz_buffer *written = nullptr;
  auto annotsHolder = std::make_unique<PageAnnots>(); // large: kept off the stack
  PageAnnots &annots = *annotsHolder;
  const auto dropMaps = [&] {
    for (pdf_graft_map *m : maps) {
      pdf_drop_graft_map(ctx, m);
    }
  };
  try {
    mupdf::call(ctx, [&] {
      for (size_t i = 0; i < sources.size(); ++i) {
        maps[i] = pdf_new_graft_map(ctx, dst);
      }
      pdf_obj *multiply = pdf_new_dict(ctx, dst, 2);
      pdf_dict_put(ctx, multiply, PDF_NAME(Type), PDF_NAME(ExtGState));
      pdf_dict_put(ctx, multiply, PDF_NAME(BM), PDF_NAME(Multiply));
      pdf_obj *multiplyRef = pdf_add_object_drop(ctx, dst, multiply);
      int n = 0;
      const int total = static_cast<int>(request->placements.size());
      for (const PagePlacement &p : request->placements) {
        fz_matrix ctm;
        fz_rect bounds;
        pdf_obj *form = pageForm(ctx, dst, sources[static_cast<size_t>(p.source)].get(), p.page,
                                 maps[static_cast<size_t>(p.source)], &ctm, &bounds);
        pdf_obj *sourcePage =
            pdf_lookup_page_obj(ctx, sources[static_cast<size_t>(p.source)].get(), p.page);
        annots.count = 0;
        pageAnnots(ctx, sourcePage, maps[static_cast<size_t>(p.source)], &annots);
        fz_rect clip;
        fz_matrix unused;
        pdf_page_obj_transform(ctx, sourcePage, &clip, &unused);
        pdf_obj *sheet = pdf_lookup_page_obj(ctx, dst, p.sheet);
        fz_matrix sheetCtm;
        fz_rect sheetBox;
        pdf_page_obj_transform(ctx, sheet, &sheetBox, &sheetCtm);
        // Source PDF space -> source page space -> the slot on the sheet -> sheet PDF space.
        const float w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
        // Take an unrotated source and sheet of 595 by 842 and a slot at (50, 60) sized 297.5 by
        // 421. The source's top-left corner (0, 842) becomes (0, 0) in page space, stays there at
        // scale 0.5, moves to (50, 60) on the sheet and ends at (50, 782) in the sheet's PDF
        // space, where y runs upwards.
        fz_matrix m = fz_concat(ctm, fz_translate(-bounds.x0, -bounds.y0));
        m = fz_concat(m, fz_scale(static_cast<float>(p.rect.width()) / w,
                                  static_cast<float>(p.rect.height()) / h));
        m = fz_concat(m,
                      fz_translate(static_cast<float>(p.rect.x()), static_cast<float>(p.rect.y())));
        m = fz_concat(m, fz_invert_matrix(sheetCtm));

        // The sheet's own resources, copied so that pages sharing them stay as they were.
        pdf_obj *oldRes = pdf_dict_get_inheritable(ctx, sheet, PDF_NAME(Resources));
        // pdf_copy_dict copies one level, so XObject and ExtGState are copied in turn before names
        // are added; otherwise the new names would reach other sheets sharing them. The _drop
        // calls hand ownership to the parent, and the raw pointers stay usable while it holds
        // them.
        pdf_obj *res = oldRes ? pdf_copy_dict(ctx, oldRes) : pdf_new_dict(ctx, dst, 2);
        pdf_dict_put_drop(ctx, sheet, PDF_NAME(Resources), res);
        pdf_obj *xobjects = pdf_dict_get(ctx, res, PDF_NAME(XObject));
        xobjects = xobjects ? pdf_copy_dict(ctx, xobjects) : pdf_new_dict(ctx, dst, 1);
        pdf_dict_put_drop(ctx, res, PDF_NAME(XObject), xobjects);
        pdf_obj *states = pdf_dict_get(ctx, res, PDF_NAME(ExtGState));
        states = states ? pdf_copy_dict(ctx, states) : pdf_new_dict(ctx, dst, 1);
        pdf_dict_put_drop(ctx, res, PDF_NAME(ExtGState), states);
        char name[32];
        // `n` runs over the whole request, so two pages placed on one sheet get different names,
        // such as TessaroPage0 and TessaroPage1.
        fz_snprintf(name, sizeof name, "TessaroPage%d", n++);
        pdf_dict_puts_drop(ctx, xobjects, name, form);
        pdf_dict_puts(ctx, states, "TessaroMultiply", multiplyRef);

        // The sheet's drawing kept whole in q/Q, the page drawn over it.
        fz_buffer *before =
            fz_new_buffer_from_shared_data(ctx, reinterpret_cast<const unsigned char *>("q\n"), 2);
        fz_buffer *after = fz_new_buffer(ctx, 128);
        // The Q closes the q put in front of the old contents and undoes any transform or clip
        // they left, so the page is placed from the sheet's initial state. A second placement on
        // the sheet wraps the result of the first in the same way.
        fz_append_string(ctx, after, "\nQ\nq ");
        if (!p.clip.isEmpty()) {
          // Only a band of the page shows on this sheet.
          const fz_rect band = fz_transform_rect(
              fz_make_rect(static_cast<float>(p.clip.left()), static_cast<float>(p.clip.top()),
                           static_cast<float>(p.clip.right()), static_cast<float>(p.clip.bottom())),
              fz_invert_matrix(sheetCtm));
          // Written before `cm`, so the numbers are in the sheet's PDF space. On an unrotated
          // sheet 842 high, a clip from (50, 100) to (300, 300) gives `50 542 250 200 re`.
          fz_append_printf(ctx, after, "%g %g %g %g re W n ", band.x0, band.y0, band.x1 - band.x0,
                           band.y1 - band.y0);
        }
        // The transform and blend state last until the closing Q, so the box and annotations that
        // follow are given in the source page's PDF space and are multiplied too.
        fz_append_printf(ctx, after, "/TessaroMultiply gs %g %g %g %g %g %g cm /%s Do\n", m.a,
                         m.b, m.c, m.d, m.e, m.f, name);
        // The annotations over the page, inside its box.
        fz_append_printf(ctx, after, "%g %g %g %g re W n\n", clip.x0, clip.y0, clip.x1 - clip.x0,
                         clip.y1 - clip.y0);
        for (int a = 0; a < annots.count; ++a) {
          char annotName[48];
          fz_snprintf(annotName, sizeof annotName, "%sAnnot%d", name, a);
          pdf_dict_puts_drop(ctx, xobjects, annotName, annots.form[a]);
          annots.form[a] = nullptr;
          const fz_matrix &t = annots.at[a];
          fz_append_printf(ctx, after, "q %g %g %g %g %g %g cm /%s Do Q\n", t.a, t.b, t.c, t.d, t.e,
                           t.f, annotName);
        }
        fz_append_string(ctx, after, "Q\n");
        pdf_obj *contents = pdf_new_array(ctx, dst, 3);
        pdf_array_push_drop(ctx, contents, pdf_add_stream(ctx, dst, before, nullptr, 0));
        pdf_obj *old = pdf_dict_get(ctx, sheet, PDF_NAME(Contents));
        if (pdf_is_array(ctx, old)) {
          for (int i = 0; i < pdf_array_len(ctx, old); ++i) {
            pdf_array_push(ctx, contents, pdf_array_get(ctx, old, i));
          }
        } else if (old) {
          pdf_array_push(ctx, contents, old);
        }
        pdf_array_push_drop(ctx, contents, pdf_add_stream(ctx, dst, after, nullptr, 0));
        fz_drop_buffer(ctx, before);
        fz_drop_buffer(ctx, after);
        pdf_dict_put_drop(ctx, sheet, PDF_NAME(Contents), contents);
        // `n` was already raised for this page, so the first call reports 1 of `total`.
        if (progress) {
          progress(n, total);
        }
      }
      pdf_drop_obj(ctx, multiplyRef);
    });
    // The bookmarks and links find their sheets on their own.
    pageMaps.clear();
    // Runs after the placing and before the write, so that its changes to `dst` are saved.
    addNavigation(ctx, dst, *request);
    mupdf::call(ctx, [&] {
      pdf_write_options opts = pdf_default_write_options;
      opts.do_compress = 1;
      opts.do_compress_images = 1;
      opts.do_compress_fonts = 1;
      opts.do_garbage = 1;
      written = fz_new_buffer(ctx, static_cast<size_t>(request->sheets.size()) + 65536);
      fz_output *o = fz_new_output_with_buffer(ctx, written);
      fz_try(ctx) {
        pdf_write_document(ctx, dst, o, &opts);
        fz_close_output(ctx, o);
      }
      fz_always(ctx) { fz_drop_output(ctx, o); }
      fz_catch(ctx) { fz_rethrow(ctx); }
    });
  } catch (...) {
    dropMaps();
    if (written) {
      fz_drop_buffer(ctx, written);
    }
    throw;
  }
  dropMaps();
  Buffer keep(ctx, written);
  unsigned char *data = nullptr;
  const size_t size = fz_buffer_storage(ctx, written, &data);
  // The constructor copies the data, so `keep` can release the buffer on return.
  return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

} // namespace tessaro
