#include "readers/readers.h"

#include "pdf/pdf_client.h"
#include "pdf/visual_hunks.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

namespace tessaro {

SideReaders standardReaders() {
  SideReaders r;
  r.loadDocx = [](const QByteArray &bytes) { return loadDocx(bytes); };
  r.docxModified = [](const WordPackage &src) { return src.modified; };
  r.buildDocxModel = [](const WordPackage &src, const QString &mode) {
    return buildDocxModel(src, mode);
  };
  r.loadPdf = [](const QByteArray &bytes) { return loadPdf(bytes); };
  r.recognisePdf = [](const QByteArray &bytes, const std::function<bool(int, int)> &progress) {
    return recognisePdf(bytes, DEFAULT_OCR_LANGUAGES, progress);
  };
  r.addVisualHunks = [](ComparisonResult &result, const DocumentModel &a, const DocumentModel &b) {
    addVisualHunks(result, a, b);
  };
  return r;
}

} // namespace tessaro
