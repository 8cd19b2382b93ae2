/*
 * Turns a request's titles, outline entries and link rectangles into PDF objects through MuPDF's
 * object calls. Text is first converted to byte arrays and the pages are counted; one guarded call
 * then writes the information dictionary, the outline and the link annotations, in that order.
 * Outline entries and links share the same two steps: the sheet's page object and inverse
 * transform are looked up, then a top measured downwards in points becomes a PDF height inside a
 * destination array. The page count taken at the start decides which targets are written.
 */
#include "pdfhelper/sheet_navigation.h"

#include "pdfhelper/mupdf_p.h"

#include <vector>

namespace tessaro {
namespace {

// A PDF date with the offset from UTC: D:20260305140700+01'00'.
QByteArray pdfDate(const QDateTime &time) {
  // Seconds to whole minutes. The sign is written separately from the absolute parts, so -1800 s
  // gives -00'30' and keeps its minus although the hours are 0.
  const int offset = time.offsetFromUtc() / 60;
  const int hours = std::abs(offset) / 60, minutes = std::abs(offset) % 60;
  return "D:" + time.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
         (offset < 0 ? "-" : "+") + QByteArray::number(hours).rightJustified(2, '0') + "'" +
         QByteArray::number(minutes).rightJustified(2, '0') + "'";
}

// [page /XYZ null top null]: the sheet at the spot, the zoom as the reader has it.
pdf_obj *destination(fz_context *ctx, pdf_document *doc, pdf_obj *page, float top) {
  // The caller owns the returned array and hands it on with pdf_dict_put_drop. The nulls leave the
  // reader's left position and zoom unchanged.
  pdf_obj *dest = pdf_new_array(ctx, doc, 5);
  pdf_array_push(ctx, dest, page);
  pdf_array_push(ctx, dest, PDF_NAME(XYZ));
  pdf_array_push(ctx, dest, PDF_NULL);
  pdf_array_push_real(ctx, dest, top);
  pdf_array_push(ctx, dest, PDF_NULL);
  return dest;
}

// The sheet's page object and its height, for turning tops into PDF space.
struct Sheet {
  // Borrowed from the document, so it is not dropped here.
  pdf_obj *page = nullptr;
  fz_matrix toPdf = fz_identity; // sheet space (points, top left) -> the page's PDF space
};

Sheet sheetAt(fz_context *ctx, pdf_document *doc, int index) {
  Sheet s;
  s.page = pdf_lookup_page_obj(ctx, doc, index);
  fz_rect box;
  fz_matrix ctm;
  pdf_page_obj_transform(ctx, s.page, &box, &ctm);
  // The page transform leads from PDF space to top-left space, so its inverse is needed. On an
  // unrotated page 842 points high with its origin at 0, a top of 100 becomes y = 742.
  s.toPdf = fz_invert_matrix(ctm);
  return s;
}

} // namespace

void addNavigation(fz_context *ctx, pdf_document *doc, const EmbedRequest &request) {
  // Everything with a destructor is made before MuPDF is called.
  const QByteArray title = request.info.title.toUtf8();
  const QByteArray subject = request.info.subject.toUtf8();
  const QByteArray creator = request.info.creator.toUtf8();
  // An invalid time gives an empty array, and CreationDate is then left out.
  const QByteArray created = request.info.created.isValid() ? pdfDate(request.info.created) : "";
  std::vector<QByteArray> titles;
  titles.reserve(request.outline.size());
  for (const OutlineEntry &e : request.outline) {
    // One title per entry, even for entries passed over later, so titles[i] still belongs to
    // outline[i].
    titles.push_back(e.title.toUtf8());
  }
  const int sheetCount = [&] {
    int n = 0;
    mupdf::call(ctx, [&] { n = pdf_count_pages(ctx, doc); });
    return n;
  }();
  const auto exists = [&](const SheetSpot &to) { return to.sheet >= 0 && to.sheet < sheetCount; };

  mupdf::call(ctx, [&] {
    pdf_obj *trailer = pdf_trailer(ctx, doc);
    pdf_obj *root = pdf_dict_get(ctx, trailer, PDF_NAME(Root));
    pdf_dict_del(ctx, root, PDF_NAME(Metadata));

    pdf_obj *info = pdf_add_new_dict(ctx, doc, 6);
    // The trailer takes over the reference; the pointer stays usable below because the trailer
    // holds the dictionary.
    pdf_dict_put_drop(ctx, trailer, PDF_NAME(Info), info);
    pdf_dict_put_text_string(ctx, info, PDF_NAME(Title), title.constData());
    pdf_dict_put_text_string(ctx, info, PDF_NAME(Subject), subject.constData());
    pdf_dict_put_text_string(ctx, info, PDF_NAME(Creator), creator.constData());
    pdf_dict_put_text_string(ctx, info, PDF_NAME(Producer), creator.constData());
    if (created.size() > 0) {
      pdf_dict_put_string(ctx, info, PDF_NAME(CreationDate), created.constData(),
                          static_cast<size_t>(created.size()));
    }

    // The outline: a flat list, items chained to their neighbours.
    pdf_dict_del(ctx, root, PDF_NAME(Outlines));
    pdf_obj *outlines = nullptr;
    pdf_obj *previous = nullptr;
    int count = 0;
    for (size_t i = 0; i < request.outline.size(); ++i) {
      const OutlineEntry &e = request.outline[i];
      if (!exists(e.to)) {
        continue;
      }
      // Made at the first entry whose sheet exists, so a document without any gets neither an
      // outline nor the page mode that opens its panel.
      if (!outlines) {
        outlines = pdf_add_new_dict(ctx, doc, 4);
        pdf_dict_put(ctx, outlines, PDF_NAME(Type), PDF_NAME(Outlines));
        pdf_dict_put_drop(ctx, root, PDF_NAME(Outlines), outlines);
        pdf_dict_put(ctx, root, PDF_NAME(PageMode), PDF_NAME(UseOutlines));
      }
      const Sheet sheet = sheetAt(ctx, doc, e.to.sheet);
      const fz_point top =
          fz_transform_point(fz_make_point(0, static_cast<float>(e.to.top)), sheet.toPdf);
      pdf_obj *item = pdf_add_new_dict(ctx, doc, 5);
      pdf_dict_put_text_string(ctx, item, PDF_NAME(Title), titles[i].constData());
      pdf_dict_put(ctx, item, PDF_NAME(Parent), outlines);
      pdf_dict_put_drop(ctx, item, PDF_NAME(Dest), destination(ctx, doc, sheet.page, top.y));
      if (previous) {
        pdf_dict_put(ctx, item, PDF_NAME(Prev), previous);
        pdf_dict_put(ctx, previous, PDF_NAME(Next), item);
      } else {
        pdf_dict_put(ctx, outlines, PDF_NAME(First), item);
      }
      pdf_dict_put(ctx, outlines, PDF_NAME(Last), item);
      ++count;
      // The item's own reference is kept for one more round, because the next item still has to
      // set Next on it. In the first round this drops null, which MuPDF allows.
      pdf_drop_obj(ctx, previous);
      previous = item;
    }
    pdf_drop_obj(ctx, previous);
    if (outlines) {
      // A positive count marks the outline as open; with no nesting it equals the number of items
      // written.
      pdf_dict_put_int(ctx, outlines, PDF_NAME(Count), count);
    }

    for (const SheetLink &l : request.links) {
      if (!exists(l.to) || l.sheet < 0 || l.sheet >= sheetCount) {
        continue;
      }
      // Each end uses its own sheet's transform, since the two sheets may differ in size.
      const Sheet from = sheetAt(ctx, doc, l.sheet);
      const Sheet to = sheetAt(ctx, doc, l.to.sheet);
      const fz_rect rect = fz_transform_rect(
          fz_make_rect(static_cast<float>(l.rect.left()), static_cast<float>(l.rect.top()),
                       static_cast<float>(l.rect.right()), static_cast<float>(l.rect.bottom())),
          from.toPdf);
      const fz_point top =
          fz_transform_point(fz_make_point(0, static_cast<float>(l.to.top)), to.toPdf);
      pdf_obj *link = pdf_add_new_dict(ctx, doc, 6);
      pdf_dict_put(ctx, link, PDF_NAME(Type), PDF_NAME(Annot));
      pdf_dict_put(ctx, link, PDF_NAME(Subtype), PDF_NAME(Link));
      pdf_dict_put_rect(ctx, link, PDF_NAME(Rect), rect);
      // Three zeros give a border of no width, so no frame is drawn round the link.
      pdf_obj *border = pdf_dict_put_array(ctx, link, PDF_NAME(Border), 3);
      for (int k = 0; k < 3; ++k) {
        pdf_array_push_int(ctx, border, 0);
      }
      pdf_dict_put_drop(ctx, link, PDF_NAME(Dest), destination(ctx, doc, to.page, top.y));
      pdf_dict_put(ctx, link, PDF_NAME(P), from.page);
      pdf_obj *annots = pdf_dict_get(ctx, from.page, PDF_NAME(Annots));
      // Annotations already on the page are kept, and a further link on the same sheet joins the
      // same array.
      if (!pdf_is_array(ctx, annots)) {
        annots = pdf_dict_put_array(ctx, from.page, PDF_NAME(Annots), 4);
      }
      pdf_array_push_drop(ctx, annots, link);
    }
  });
}

} // namespace tessaro
