// Recognised text kept on disk, so that comparing the same scan again is immediate: the model
// the helper made from a file's bytes in some languages, under the user's cache folder, one file
// per entry named by the digest of the bytes and the languages. Entries are written whole or not
// at all (a temporary file renamed), checked when read, and the oldest dropped past a total size.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tessaro {

struct OcrCacheKey {
  QByteArray digest; // SHA-256 of the file's bytes, the languages and the format of the entry
};

OcrCacheKey ocrCacheKey(const QByteArray &bytes, const QString &langs);

// The folder of the entries: "tessaro/ocr" under the user's cache folder ($XDG_CACHE_HOME).
QString ocrCacheFolder();

// The model payload kept under `key`, when there is a sound entry.
std::optional<QByteArray> cachedRecognition(const OcrCacheKey &key);
// Keeps `payload` under `key` and drops the entries used least recently past OCR_CACHE_BYTES.
// Failing to write is not an error: the text is only recognised again next time.
void keepRecognition(const OcrCacheKey &key, const QByteArray &payload);
// Drops the entry under `key`, which turned out unusable.
void forgetRecognition(const OcrCacheKey &key);

} // namespace tessaro
