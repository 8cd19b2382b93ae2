#include "pdfhelper/unreadable_objects_p.h"

#include "core/limits.h"

#include <QLoggingCategory>

#include <unordered_set>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(lcObjects, "tessaro.pdf.objects", QtWarningMsg)

// Resource dictionaries looked at for one page at most, so that a web of shared forms costs
// little.
constexpr int MAX_DICTIONARIES = 10'000;

enum class XObjectKind { Picture, Form, Other };

XObjectKind kindOf(fz_context *ctx, pdf_obj *obj) {
  XObjectKind kind = XObjectKind::Other;
  mupdf::call(ctx, [&] {
    pdf_obj *subtype = pdf_dict_get(ctx, obj, PDF_NAME(Subtype));
    if (pdf_name_eq(ctx, subtype, PDF_NAME(Image))) {
      kind = XObjectKind::Picture;
    } else if (pdf_name_eq(ctx, subtype, PDF_NAME(Form))) {
      kind = XObjectKind::Form;
    }
  });
  return kind;
}

// Whether MuPDF can load the picture: JPEG 2000 pictures are decoded as they are loaded.
bool pictureLoads(fz_context *ctx, pdf_document *doc, pdf_obj *obj) {
  try {
    mupdf::call(ctx, [&] { fz_drop_image(ctx, pdf_load_image(ctx, doc, obj)); });
    return true;
  } catch (const mupdf::Error &e) {
    qCInfo(lcObjects) << "a picture cannot be loaded:" << e.what();
    return false;
  }
}

} // namespace

ObjectsLeftOut::ObjectsLeftOut(fz_context *ctx, fz_page *page) : m_ctx(ctx) {
  pdf_page *pdfPage = pdf_page_from_fz_page(ctx, page);
  if (!pdfPage) {
    return;
  }
  pdf_document *doc = pdfPage->doc;
  struct Pending {
    pdf_obj *resources;
    int depth; // forms around it
  };
  pdf_obj *pageResources = nullptr;
  mupdf::call(ctx, [&] { pageResources = pdf_page_resources(ctx, pdfPage); });
  std::vector<Pending> todo{{pageResources, 0}};
  std::unordered_set<int> seen;
  // Breadth first, so that a form shared along paths of different lengths counts at its
  // shortest.
  for (size_t next = 0; next < todo.size() && next < MAX_DICTIONARIES; ++next) {
    const Pending at = todo[next];
    pdf_obj *xobjects = nullptr;
    int n = 0;
    mupdf::call(ctx, [&] {
      xobjects = pdf_dict_get(ctx, at.resources, PDF_NAME(XObject));
      n = pdf_dict_len(ctx, xobjects);
    });
    // From the end, so that taking one out leaves the places of those before it.
    for (int i = n - 1; i >= 0; --i) {
      pdf_obj *key = nullptr, *value = nullptr;
      mupdf::call(ctx, [&] {
        key = pdf_dict_get_key(ctx, xobjects, i);
        value = pdf_dict_get_val(ctx, xobjects, i);
      });
      switch (kindOf(ctx, value)) {
      case XObjectKind::Picture:
        if (!pictureLoads(ctx, doc, value)) {
          leaveOut(xobjects, key, value);
        }
        break;
      case XObjectKind::Form:
        if (at.depth >= limits::PDF_MAX_FORM_DEPTH) {
          leaveOut(xobjects, key, value);
        } else {
          int num = 0;
          pdf_obj *resources = nullptr;
          mupdf::call(ctx, [&] {
            num = pdf_to_num(ctx, value);
            resources = pdf_dict_get(ctx, value, PDF_NAME(Resources));
          });
          if (resources && seen.insert(num).second) {
            todo.push_back({resources, at.depth + 1});
          }
        }
        break;
      case XObjectKind::Other:
        break;
      }
    }
  }
  if (any()) {
    qCInfo(lcObjects) << m_out.size() << "objects left out of a page";
  }
}

void ObjectsLeftOut::leaveOut(pdf_obj *dict, pdf_obj *key, pdf_obj *value) {
  m_out.reserve(m_out.size() + 1);
  mupdf::call(m_ctx, [&] {
    pdf_keep_obj(m_ctx, dict);
    pdf_keep_obj(m_ctx, key);
    pdf_keep_obj(m_ctx, value);
    pdf_dict_del(m_ctx, dict, key);
  });
  m_out.push_back({dict, key, value});
}

ObjectsLeftOut::~ObjectsLeftOut() {
  // Put back in the opposite order, so that each goes where it was.
  for (auto it = m_out.rbegin(); it != m_out.rend(); ++it) {
    try {
      mupdf::call(m_ctx, [&] { pdf_dict_put(m_ctx, it->dict, it->key, it->value); });
    } catch (const mupdf::Error &e) {
      qCInfo(lcObjects) << "an object left out cannot be put back:" << e.what();
    }
    pdf_drop_obj(m_ctx, it->value);
    pdf_drop_obj(m_ctx, it->key);
    pdf_drop_obj(m_ctx, it->dict);
  }
}

} // namespace tessaro
