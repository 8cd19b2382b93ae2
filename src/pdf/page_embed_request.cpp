/*
 * Turns an EmbedRequest into bytes and back, and has the PDF helper carry it out. Encoder and
 * decoder share one fixed field order without tags, so a field added or moved in one has to change
 * in the other as well. The decoder holds each count to a limit, which the encoder does not check.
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
// Bookmarks and links: one per change, each a few hundred bytes at most.
constexpr quint32 MAX_MARKS = 1u << 20;

QDataStream &operator<<(QDataStream &s, const SheetSpot &spot) { return s << spot.sheet << spot.top; }
QDataStream &operator>>(QDataStream &s, SheetSpot &spot) { return s >> spot.sheet >> spot.top; }

// A list of records: its length, then each; a length past `most` sets the stream's error.
template <typename T, typename Write>
void writeList(QDataStream &s, const std::vector<T> &list, Write write) {
  s << static_cast<quint32>(list.size());
  for (const T &item : list) {
    write(item);
  }
}

template <typename T, typename Read>
void readList(QDataStream &s, std::vector<T> &list, quint32 most, Read read) {
  // A count past `most` leaves `list` untouched. The loop stops after the first failed read, but
  // that incomplete item has been appended by then, so the caller must check the stream's status
  // before using the list.
  quint32 n = 0;
  s >> n;
  if (n > most) {
    s.setStatus(QDataStream::ReadCorruptData);
    return;
  }
  for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
    T item;
    read(item);
    list.push_back(std::move(item));
  }
}

} // namespace

QByteArray encodeEmbedRequest(const EmbedRequest &request) {
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s << request.sheets << static_cast<quint32>(request.sources.size());
  for (const QByteArray &src : request.sources) {
    s << src;
  }
  writeList(s, request.placements,
            [&](const PagePlacement &p) { s << p.sheet << p.source << p.page << p.rect << p.clip; });
  const DocumentInfo &info = request.info;
  s << info.title << info.subject << info.creator << info.created;
  writeList(s, request.outline, [&](const OutlineEntry &e) { s << e.title << e.to; });
  writeList(s, request.links, [&](const SheetLink &l) { s << l.sheet << l.rect << l.to; });
  return out;
}

std::optional<EmbedRequest> decodeEmbedRequest(const QByteArray &payload) {
  QDataStream s(payload);
  EmbedRequest r;
  quint32 n = 0;
  s >> r.sheets >> n;
  // The count is checked before the resize, so a corrupt one cannot ask for a huge vector: 16
  // sources pass, 17 do not.
  if (s.status() != QDataStream::Ok || n > MAX_SOURCES) {
    return std::nullopt;
  }
  r.sources.resize(n);
  for (QByteArray &src : r.sources) {
    s >> src;
  }
  readList(s, r.placements, MAX_PLACEMENTS,
           [&](PagePlacement &p) { s >> p.sheet >> p.source >> p.page >> p.rect >> p.clip; });
  s >> r.info.title >> r.info.subject >> r.info.creator >> r.info.created;
  readList(s, r.outline, MAX_MARKS, [&](OutlineEntry &e) { s >> e.title >> e.to; });
  readList(s, r.links, MAX_MARKS, [&](SheetLink &l) { s >> l.sheet >> l.rect >> l.to; });
  // QDataStream keeps its first error, so this one check covers all the reads since the source
  // count. Bytes left over reject the request too.
  if (s.status() != QDataStream::Ok || !s.atEnd()) {
    return std::nullopt;
  }
  return r;
}

QByteArray embedPdfPages(const EmbedRequest &request, const HelperProgress &progress) {
  const PdfMessage reply = askPdfHelper(PdfRequest::Embed, encodeEmbedRequest(request),
                                        limits::PDF_HELPER_TIMEOUT_MS, progress);
  // A helper that died or timed out has already made askPdfHelper throw a UserError; a reply with
  // a code other than Ok ends here, its payload used as the message.
  if (reply.code != static_cast<quint8>(PdfStatus::Ok)) {
    throw std::runtime_error("embedding the PDF pages failed: " + reply.payload.toStdString());
  }
  return reply.payload;
}

} // namespace tessaro
