// The request that puts PDF pages into the sheets of a print: the sheets (a PDF of our drawing),
// the source documents, and where each source page goes. The helper grafts each page as a form
// object over its place, so its text, pictures and fonts reach the result as they were.
#pragma once

#include <QByteArray>
#include <QRectF>

#include <optional>
#include <vector>

namespace tessaro {

struct PagePlacement {
  qint32 sheet = 0;  // page of the sheets document, from 0
  qint32 source = 0; // index into `sources`
  qint32 page = 0;   // page of that source, from 0
  QRectF rect;       // points from the sheet's top left
};

struct EmbedRequest {
  QByteArray sheets;
  std::vector<QByteArray> sources;
  std::vector<PagePlacement> placements;
};

QByteArray encodeEmbedRequest(const EmbedRequest &request);
std::optional<EmbedRequest> decodeEmbedRequest(const QByteArray &payload);

// The sheets with every placed page in them, written by the helper. Throws UserError when the
// helper fails on a source, std::runtime_error for any other failure.
QByteArray embedPdfPages(const EmbedRequest &request);

} // namespace tessaro
