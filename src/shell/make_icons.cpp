// Build tool: writes the application icon set into a folder laid out as an icon theme
// (32x32, 128x128, 128x128@2 and 256x256 under apps/), plus the Windows icon file.
#include "ui/icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessaro-icons OUT_DIR\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  struct Entry {
    const char *folder;
    int px;
  };
  // The double-density 128 icon is the 256 image.
  const Entry entries[] = {{"32x32", 32}, {"128x128", 128}, {"128x128@2", 256}, {"256x256", 256}};
  for (const Entry &e : entries) {
    const QString dir = QStringLiteral("%1/apps").arg(QLatin1String(e.folder));
    out.mkpath(dir);
    if (!tessaro::appIconImage(e.px).save(
            out.filePath(dir + QStringLiteral("/cloud.brevimo.tessaro.png")))) {
      std::fprintf(stderr, "tessaro-icons: cannot write %s\n", e.folder);
      return 1;
    }
  }
  QImageWriter ico(out.filePath(QStringLiteral("tessaro.ico")), "ico");
  if (!ico.write(tessaro::appIconImage(256))) {
    std::fprintf(stderr, "tessaro-icons: cannot write tessaro.ico\n");
    return 1;
  }
  return 0;
}
