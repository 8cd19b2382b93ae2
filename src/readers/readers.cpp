/*
 * Fills the set of functions through which a comparison loads Word packages and PDFs, builds Word
 * models and finds visual differences. Its entries are lambdas that forward to the functions of
 * the word and pdf code, so the caller depends on the set alone. The visual step does more than
 * forward: once the hunks are in the result, it adds notes on what the pages of a Word side leave
 * out or show differently.
 */
#include "readers/readers.h"

#include "core/strings.h"
#include "pdf/pdf_client.h"
#include "pdf/visual_hunks.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

#include <algorithm>

namespace tessaro {
namespace {

// What a Word side's pages show differently from the file, in its side's colour.
void addWordNotes(std::vector<ChangeNote> &notes, const DocumentModel &m, NoteClass cls) {
  // A model without Word data gets no notes, so the caller can pass either side unchecked.
  if (!m.word) {
    return;
  }
  if (m.word->hugePictures > 0) {
    notes.push_back(
        {cls, tx(QStringLiteral("Pictures too large to show, drawn as empty frames: {n}."),
                 {{QStringLiteral("n"), QString::number(m.word->hugePictures)}})});
  }
  if (m.word->deepTables) {
    notes.push_back({cls, tx(QStringLiteral("Tables nested too deeply are shown as plain "
                                            "paragraphs: their text is all there."))});
  }  if (const std::vector<QString> &damaged = m.word->damagedParts; !damaged.empty()) {
    // A few names tell what is missing; a file with hundreds of broken pictures needs no list.
    constexpr size_t NAMED = 10;
    // Bounded by the smaller of the two counts, so the end stays inside the vector: 3 damaged
    // parts give 3 names, 10 give all 10, and 12 give the first 10 and then the ellipsis.
    QStringList parts(damaged.begin(), damaged.begin() + std::min(damaged.size(), NAMED));
    if (damaged.size() > NAMED) {
      parts.append(QStringLiteral("…"));
    }
    notes.push_back({cls, tx(QStringLiteral("The Word file is damaged: parts that couldn’t be "
                                            "read were left out: {parts}."),
                             {{QStringLiteral("parts"), parts.join(QStringLiteral(", "))}})});
  }
}

} // namespace

SideReaders standardReaders() {
  SideReaders r;
  r.loadDocx = [](const QByteArray &bytes) { return loadDocx(bytes); };
  r.docxModified = [](const WordPackage &src) { return src.modified; };
  r.buildDocxModel = [](const WordPackage &src, RevisionMode mode) {
    return buildDocxModel(src, mode);
  };
  r.loadPdf = [](const QByteArray &bytes) { return loadPdf(bytes); };
  // The recognition languages are fixed here; the caller chooses only the bytes and the progress
  // callback.
  r.recognisePdf = [](const QByteArray &bytes, const std::function<bool(int, int)> &progress) {
    return recognisePdf(bytes, DEFAULT_OCR_LANGUAGES, progress);
  };
  r.addVisualHunks = [](ComparisonResult &result, const DocumentModel &a, const DocumentModel &b) {
    addVisualHunks(result, a, b);
    // The result is changed in place: the notes of `a` come before those of `b`, and the class
    // ties each to its side, the first document being the old one.
    addWordNotes(result.notes, a, NoteClass::Old);
    addWordNotes(result.notes, b, NoteClass::New);
  };
  return r;
}

} // namespace tessaro
