#include "pdf/ocr_cache.h"

#include "core/limits.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(lcCache, "tessaro.pdf.ocrcache", QtWarningMsg)

// Changes whenever the model's encoding or the recognition changes, so that old entries are
// never read as new ones.
constexpr char MAGIC[] = "tessaro-ocr-1\n";
constexpr qsizetype MAGIC_SIZE = sizeof MAGIC - 1;
constexpr qsizetype DIGEST_SIZE = 32;
constexpr qsizetype HEADER_SIZE = MAGIC_SIZE + DIGEST_SIZE + 8 + DIGEST_SIZE;

QByteArray sha256(QByteArrayView data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QString entryPath(const OcrCacheKey &key) {
  return ocrCacheFolder() + u'/' + QString::fromLatin1(key.digest.toHex()) + QStringLiteral(".ocr");
}

// Keeps the most recently used entries within the size limit.
void trim(const QString &folder) {
  QDir dir(folder);
  const QFileInfoList entries =
      dir.entryInfoList({QStringLiteral("*.ocr")}, QDir::Files, QDir::Time); // newest first
  qint64 total = 0;
  for (const QFileInfo &e : entries) {
    total += e.size();
    if (total > limits::OCR_CACHE_BYTES) {
      QFile::remove(e.absoluteFilePath());
    }
  }
}

} // namespace

OcrCacheKey ocrCacheKey(const QByteArray &bytes, const QString &langs) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(QByteArrayView(MAGIC, MAGIC_SIZE));
  h.addData(sha256(bytes));
  h.addData(langs.toUtf8());
  return {h.result()};
}

QString ocrCacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/tessaro/ocr");
}

std::optional<QByteArray> cachedRecognition(const OcrCacheKey &key) {
  QFile f(entryPath(key));
  if (!f.open(QIODevice::ReadOnly) || f.size() < HEADER_SIZE ||
      f.size() > limits::OCR_CACHE_BYTES) {
    return std::nullopt;
  }
  const QByteArray all = f.readAll();
  const auto header = QByteArrayView(all).first(HEADER_SIZE);
  const quint64 length = qFromLittleEndian<quint64>(header.data() + MAGIC_SIZE + DIGEST_SIZE);
  const QByteArrayView payload = QByteArrayView(all).sliced(HEADER_SIZE);
  const bool sound = header.first(MAGIC_SIZE) == QByteArrayView(MAGIC, MAGIC_SIZE) &&
                     header.sliced(MAGIC_SIZE, DIGEST_SIZE) == key.digest &&
                     length == static_cast<quint64>(payload.size()) &&
                     header.sliced(MAGIC_SIZE + DIGEST_SIZE + 8) == sha256(payload);
  if (!sound) {
    qCInfo(lcCache) << "entry not sound, dropped:" << f.fileName();
    f.close();
    QFile::remove(f.fileName());
    return std::nullopt;
  }
  f.close();
  // Used again: the last to be dropped.
  QFile touched(f.fileName());
  if (touched.open(QIODevice::ReadWrite)) {
    touched.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
  }
  return payload.toByteArray();
}

void keepRecognition(const OcrCacheKey &key, const QByteArray &payload) {
  if (payload.size() + HEADER_SIZE > limits::OCR_CACHE_BYTES) {
    return;
  }
  const QString folder = ocrCacheFolder();
  if (!QDir().mkpath(folder)) {
    qCInfo(lcCache) << "cannot make" << folder;
    return;
  }
  // The text of the user's documents: for the user alone.
  constexpr auto OWNER = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  QFile::setPermissions(folder, OWNER | QFileDevice::ExeOwner);
  QByteArray header(MAGIC, MAGIC_SIZE);
  header += key.digest;
  const quint64 length = qToLittleEndian(static_cast<quint64>(payload.size()));
  header += QByteArrayView(reinterpret_cast<const char *>(&length), sizeof length);
  header += sha256(payload);
  // Written beside the entry and renamed over it: a run reading at the same time finds the old
  // entry, the new one or none, never half of one.
  QSaveFile f(entryPath(key));
  if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(OWNER) ||
      f.write(header) != header.size() || f.write(payload) != payload.size() || !f.commit()) {
    qCInfo(lcCache) << "cannot write" << f.fileName() << f.errorString();
    return;
  }
  trim(folder);
}

void forgetRecognition(const OcrCacheKey &key) { QFile::remove(entryPath(key)); }

} // namespace tessaro
