// Small helpers for driving widgets: files on disk and drag events that carry them.
#pragma once

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace tessaro::testing {

// Files with the given names in a temporary folder; `path(name)` is where each lies.
class TempFiles {
public:
  QString make(const QString &name, const QByteArray &bytes = "text") {
    QFile f(m_dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
  }
  QString path(const QString &name) const { return m_dir.filePath(name); }

private:
  QTemporaryDir m_dir;
};

inline std::unique_ptr<QMimeData> filesMime(const QStringList &paths) {
  auto mime = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString &p : paths) {
    urls.append(QUrl::fromLocalFile(p));
  }
  mime->setUrls(urls);
  return mime;
}

} // namespace tessaro::testing
