// The embedded objects of a page that MuPDF cannot get past (a picture that does not decode, forms
// nested deeper than it can follow) stop the rest of the page from being read or drawn. Left out,
// the rest of the page reads.
#pragma once

#include "pdfhelper/mupdf_p.h"

#include <vector>

namespace tessaro {

// Takes the unreadable objects of `page` out of their resource dictionaries, in this open
// document only, for as long as it lives, and puts them back after: every page that uses one then
// meets it again and is treated alike, whichever page was read first.
class ObjectsLeftOut {
public:
  ObjectsLeftOut(fz_context *ctx, fz_page *page);
  ObjectsLeftOut(const ObjectsLeftOut &) = delete;
  ObjectsLeftOut &operator=(const ObjectsLeftOut &) = delete;
  ~ObjectsLeftOut();

  bool any() const { return !m_out.empty(); }

private:
  struct Entry {
    pdf_obj *dict, *key, *value; // each kept until put back
  };
  void leaveOut(pdf_obj *dict, pdf_obj *key, pdf_obj *value);

  fz_context *m_ctx;
  std::vector<Entry> m_out;
};

} // namespace tessaro
