// What travels between the PDF helper process and its clients: length-prefixed messages on a
// stream socket, each a request or reply, and the PDF records serialised inside them.
#pragma once

#include "core/records.h"
#include "pdf/pdf_model.h"

#include <QByteArray>

#include <chrono>
#include <optional>

namespace tessaro {

// Request ids stay fixed once used; 3 is kept for embedding a page for export.
enum class PdfRequest : quint8 {
  Load = 1, // payload: a LoadRequest; reply: the PDF DocumentModel
  Draw = 2, // payload: a DrawRequest; reply: PdfPagePixels
  Embed = 3, // payload: an EmbedRequest (pdf/page_embed_request.h); reply: the finished PDF
  // payload: a RecogniseRequest; replies: Progress frames, then the PDF DocumentModel with the
  // text of its pages without text recognised
  Recognise = 4,
};

enum class PdfStatus : quint8 {
  Ok = 0,
  Password = 1, // the file needs a password
  Damaged = 2,  // the file cannot be opened
  Failed = 3,   // any other failure; payload: a diagnostic text
  Unknown = 4,  // the request names a document this helper does not hold: send its bytes
  Progress = 5, // not the reply yet: payload an OcrProgress; the reply follows
  NoLanguage = 6, // the recognition's language data is not installed; payload: the language
};

// Opens a file and reads its model; the helper keeps the document open under `doc` (unless 0).
struct LoadRequest {
  quint64 doc = 0;
  QByteArray bytes;
};

// Draws page `page` (from 0) at `scale` pixels per point. `bytes` may be left empty when the
// helper already holds `doc`.
struct DrawRequest {
  quint64 doc = 0;
  qint32 page = 0;
  double scale = 1;
  QByteArray bytes;
};

// Like a LoadRequest, with the text of pages that have none recognised in `langs` (see
// validOcrLanguages).
struct RecogniseRequest {
  quint64 doc = 0;
  QByteArray bytes;
  QString langs;
};

// Pages recognised so far of those to recognise.
struct OcrProgress {
  qint32 done = 0;
  qint32 total = 0;
};

inline const QString DEFAULT_OCR_LANGUAGES = QStringLiteral("ita+eng");

// Whether `langs` names languages as the recognition's data files are named: letters, digits and
// '_', joined by '+' ("ita+eng", "chi_sim"), and short; never a path.
bool validOcrLanguages(const QString &langs);

struct PdfMessage {
  quint8 code = 0; // a PdfRequest in requests, a PdfStatus in replies
  QByteArray payload;
};

std::optional<PdfMessage> decodeMessage(QByteArray frame);

// Writes one frame; false when the peer has gone or the deadline passed.
bool writeFrame(int fd, const QByteArray &frame,
                std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
// Writes `message` as one frame, its code then its payload, without copying them together.
bool writeMessage(int fd, const PdfMessage &message,
                  std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
// Reads one frame; nothing at end of stream, on a broken or oversized frame, or past the deadline.
std::optional<QByteArray>
readFrame(int fd, std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

QByteArray encodeLoadRequest(const LoadRequest &request);
std::optional<LoadRequest> decodeLoadRequest(const QByteArray &payload);
QByteArray encodeDrawRequest(const DrawRequest &request);
std::optional<DrawRequest> decodeDrawRequest(const QByteArray &payload);

// The PDF side's model without its file bytes, which the client already holds.
QByteArray encodeRecogniseRequest(const RecogniseRequest &request);
// Nothing for a malformed payload or languages that validOcrLanguages refuses.
std::optional<RecogniseRequest> decodeRecogniseRequest(const QByteArray &payload);
QByteArray encodeOcrProgress(const OcrProgress &progress);
std::optional<OcrProgress> decodeOcrProgress(const QByteArray &payload);

QByteArray encodePdfModel(const DocumentModel &model);
// Throws std::runtime_error on a malformed payload.
DocumentModel decodePdfModel(const QByteArray &payload, const QByteArray &fileBytes, quint64 doc);

QByteArray encodePixels(const PdfPagePixels &pixels);
// Throws std::runtime_error when the sizes do not fit the data or exceed the drawing limit.
PdfPagePixels decodePixels(const QByteArray &payload);

} // namespace tessaro
