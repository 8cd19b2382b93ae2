/*
 * Feeds each readable file directly inside a directory to the fuzz entry point and counts the
 * runs; files that cannot be opened are not counted, and an empty directory gives 0.
 */
#include "support/fuzz_replay.h"

#include <QDir>
#include <QFile>

namespace tessaro::test {

int replayCorpus(const QString &dir) {
  int replayed = 0;
  for (const QFileInfo &seed : QDir(dir).entryInfoList(QDir::Files)) {
    QFile f(seed.filePath());
    if (!f.open(QIODevice::ReadOnly)) {
      continue;
    }
    const QByteArray b = f.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(b.constData()),
                           static_cast<size_t>(b.size()));
    ++replayed;
  }
  return replayed;
}

} // namespace tessaro::test
