/*
 * Packs an embed request into bytes for the PDF helper, unpacks it again, and runs the exchange.
 * Encoder and decoder must keep the same field order and integer widths, since the stream carries
 * no field names: sheets, source count, sources, placement count, placements.
 */
#include "pdf/page_embed_request.h"

#include "core/limits.h"
#include "pdf/pdf_client.h"
#include "pdf/pdf_wire.h"

#include <QDataStream>
#include <QIODevice>

#include <stdexcept>

namespace tessaro {
namespace {

constexpr quint32 MAX_SOURCES = 16;
constexpr quint32 MAX_PLACEMENTS = 4 * limits::PDF_MAX_PAGES;

} // namespace

QByteArray encodeEmbedRequest(const EmbedRequest &request) {
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s << request.sheets << static_cast<quint32>(request.sources.size());
  for (const QByteArray &src : request.sources) {
    s << src;
  }
  s << static_cast<quint32>(request.placements.size());
  for (const PagePlacement &p : request.placements) {
    s << p.sheet << p.source << p.page << p.rect;
  }
  return out;
}

std::optional<EmbedRequest> decodeEmbedRequest(const QByteArray &payload) {
  QDataStream s(payload);
  EmbedRequest r;
  quint32 n = 0;
  s >> r.sheets >> n;
  // The count is checked before `resize`, so a corrupt one can't demand a huge allocation.
  if (s.status() != QDataStream::Ok || n > MAX_SOURCES) {
    return std::nullopt;
  }
  r.sources.resize(n);
  for (QByteArray &src : r.sources) {
    s >> src;
  }
  s >> n;
  if (s.status() != QDataStream::Ok || n > MAX_PLACEMENTS) {
    return std::nullopt;
  }
  // Testing the status each round stops a truncated payload at its first failed read.
  for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
    PagePlacement p;
    s >> p.sheet >> p.source >> p.page >> p.rect;
    r.placements.push_back(p);
  }
  // Leftover bytes also refuse the request.
  if (s.status() != QDataStream::Ok || !s.atEnd()) {
    return std::nullopt;
  }
  return r;
}

QByteArray embedPdfPages(const EmbedRequest &request) {
  const PdfMessage reply = askPdfHelper(PdfRequest::Embed, encodeEmbedRequest(request));
  // A helper that died or timed out has already thrown inside `askPdfHelper`; this handles an
  // answer that reports failure.
  if (reply.code != static_cast<quint8>(PdfStatus::Ok)) {
    throw std::runtime_error("embedding the PDF pages failed: " + reply.payload.toStdString());
  }
  return reply.payload;
}

} // namespace tessaro
