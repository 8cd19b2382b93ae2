// What travels between the PDF helper process and its clients: length-prefixed messages on a
// stream socket, each a request or reply, and the PDF records serialised inside them.
#pragma once

#include "core/records.h"

#include <QByteArray>

#include <chrono>
#include <optional>

namespace tessaro {

enum class PdfRequest : quint8 {
  Load = 1, // payload: the file's bytes; reply: the PDF DocumentModel
};

enum class PdfStatus : quint8 {
  Ok = 0,
  Password = 1, // the file needs a password
  Damaged = 2,  // the file cannot be opened
  Failed = 3,   // any other failure; payload: a diagnostic text
};

struct PdfMessage {
  quint8 code = 0; // a PdfRequest in requests, a PdfStatus in replies
  QByteArray payload;
};

QByteArray encodeMessage(const PdfMessage &message);
std::optional<PdfMessage> decodeMessage(const QByteArray &frame);

// Writes one frame; false when the peer has gone or the deadline passed.
bool writeFrame(int fd, const QByteArray &frame,
                std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
// Reads one frame; nothing at end of stream, on a broken or oversized frame, or past the deadline.
std::optional<QByteArray>
readFrame(int fd, std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

// The PDF side's model without its file bytes, which the client already holds.
QByteArray encodePdfModel(const DocumentModel &model);
// Throws std::runtime_error on a malformed payload.
DocumentModel decodePdfModel(const QByteArray &payload, const QByteArray &fileBytes);

} // namespace tessaro
