#include "pdfhelper/page_tree_p.h"

#include "core/limits.h"
#include "pdfhelper/pdf_document.h"

#include <algorithm>
#include <vector>

namespace tessaro {
namespace {

// MuPDF's own test: a node is an inner node when its type says so, or when it has no type,
// has kids and no media box.
bool isInnerNode(fz_context *ctx, pdf_obj *node) {
  pdf_obj *type = pdf_dict_get(ctx, node, PDF_NAME(Type));
  if (type) {
    return pdf_name_eq(ctx, type, PDF_NAME(Pages));
  }
  return pdf_dict_get(ctx, node, PDF_NAME(Kids)) && !pdf_dict_get(ctx, node, PDF_NAME(MediaBox));
}

struct Walk {
  int pages = 0;
  bool damaged = false;
};

// Runs inside fz_try: nothing here allocates or throws; the buffers are made beforehand.
void walk(fz_context *ctx, pdf_document *doc, std::vector<bool> &seen,
          std::vector<std::pair<pdf_obj *, int>> &stack, Walk &out) {
  pdf_obj *root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
  if (!pdf_is_dict(ctx, root)) {
    out.damaged = true;
    return;
  }
  auto firstVisit = [&](pdf_obj *obj) {
    if (!pdf_is_indirect(ctx, obj)) {
      return true; // a direct object cannot be reached twice
    }
    const int num = pdf_to_num(ctx, obj);
    if (num <= 0 || static_cast<size_t>(num) >= seen.size() || seen[static_cast<size_t>(num)]) {
      return false;
    }
    seen[static_cast<size_t>(num)] = true;
    return true;
  };
  firstVisit(root);
  stack.emplace_back(root, 0);
  while (!stack.empty()) {
    auto &[node, next] = stack.back();
    pdf_obj *kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    if (next >= pdf_array_len(ctx, kids)) {
      stack.pop_back();
      continue;
    }
    pdf_obj *kid = pdf_array_get(ctx, kids, next++);
    if (!pdf_is_dict(ctx, kid)) {
      out.damaged = true;
      return;
    }
    if (!firstVisit(kid)) {
      out.damaged = true; // a cycle, or one subtree hung in two places
      return;
    }
    if (!isInnerNode(ctx, kid)) {
      if (++out.pages > limits::PDF_MAX_PAGES) {
        out.damaged = true;
        return;
      }
      continue;
    }
    if (static_cast<int>(stack.size()) >= limits::PDF_MAX_PAGE_TREE_DEPTH) {
      out.damaged = true;
      return;
    }
    stack.emplace_back(kid, 0);
  }
}

} // namespace

int countTreePages(fz_context *ctx, pdf_document *doc) {
  Walk out;
  try {
    int objects = 0;
    mupdf::call(ctx, [&] { objects = pdf_xref_len(ctx, doc); });
    std::vector<bool> seen(static_cast<size_t>(std::max(objects, 0)) + 1);
    std::vector<std::pair<pdf_obj *, int>> stack;
    stack.reserve(static_cast<size_t>(limits::PDF_MAX_PAGE_TREE_DEPTH) + 1);
    mupdf::call(ctx, [&] { walk(ctx, doc, seen, stack, out); });
  } catch (const mupdf::Error &) {
    out.damaged = true;
  }
  if (out.damaged) {
    throw PdfOpenError(PdfStatus::Damaged);
  }
  return out.pages;
}

} // namespace tessaro
