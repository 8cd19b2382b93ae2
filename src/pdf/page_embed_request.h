// The request that puts PDF pages into the sheets of a print: the sheets (a PDF of our drawing),
// the source documents, and where each source page goes. The helper grafts each page as a form
// object over its place, so its text, pictures and fonts reach the result as they were.
#pragma once

#include "pdf/pdf_client.h"

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace tessaro {

struct PagePlacement {
  qint32 sheet = 0;  // page of the sheets document, from 0
  qint32 source = 0; // index into `sources`
  qint32 page = 0;   // page of that source, from 0
  QRectF rect;       // points from the sheet's top left
  QRectF clip;       // the part of `rect` shown, when only a band of the page is; else empty
};

// A place on a sheet that a bookmark or a link leads to.
struct SheetSpot {
  qint32 sheet = 0; // from 0
  double top = 0;   // points from the sheet's top
};

// A bookmark of the finished file, at the outline's top level.
struct OutlineEntry {
  QString title;
  SheetSpot to;
};

// A clickable rectangle on a sheet that leads to another place of the file.
struct SheetLink {
  qint32 sheet = 0;
  QRectF rect; // points from the sheet's top left
  SheetSpot to;
};

// The document information of the finished file.
struct DocumentInfo {
  QString title, subject, creator;
  QDateTime created;
};

struct EmbedRequest {
  QByteArray sheets;
  std::vector<QByteArray> sources;
  std::vector<PagePlacement> placements;
  DocumentInfo info;
  std::vector<OutlineEntry> outline;
  std::vector<SheetLink> links;
};

QByteArray encodeEmbedRequest(const EmbedRequest &request);
std::optional<EmbedRequest> decodeEmbedRequest(const QByteArray &payload);

// The sheets with every placed page in them, the outline, the links and the document information,
// written by the helper. `progress` hears of the placements done (done, total) and returns false
// to stop: Cancelled is thrown then. Throws UserError when the helper fails on a source,
// std::runtime_error for any other failure.
QByteArray embedPdfPages(const EmbedRequest &request, const HelperProgress &progress = {});

} // namespace tessaro
