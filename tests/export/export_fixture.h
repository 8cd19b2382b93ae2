// Word exports of small pairs made in code, and what a word processor would see in them.
#pragma once

#include "core/records.h"
#include "support/docx_builder.h"
#include "word/xml_access.h"
#include "word/zip_reader.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace tessaro::test {

inline const QDateTime EXPORT_WHEN(QDate(2026, 12, 17), QTime(19, 5, 7), Qt::UTC);

// A side read from bytes: .docx (in `mode`), .txt (plain text) or a ready model (PDF tests).
Side docxSide(const QByteArray &bytes, RevisionMode mode = RevisionMode::Accept);
Side textSide(const QString &text);

// Both sides compared, then exported.
QByteArray exportPair(Side original, Side revised, const QByteArray &revisedBytes = {});
// Word body fragments on both sides.
QByteArray exportBodies(const QString &originalBody, const QString &revisedBody);

// A part of an archive, parsed.
XmlDoc partOf(const QByteArray &docx, const QString &name = QStringLiteral("word/document.xml"));

// The body text as the word processor shows it with all tracked changes accepted or rejected:
// paragraphs joined by line feeds.
QString viewText(const QByteArray &docx, RevisionMode mode);

// The document's paragraphs (direct children of the body) written compactly: runs as their text,
// inserted runs as [+…], deleted runs as [-…], a deleted paragraph mark as ¶-, an inserted one as
// ¶+; paragraphs separated by " | ".
QString sketch(const QByteArray &docx);

} // namespace tessaro::test
