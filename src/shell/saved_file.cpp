/*
 * Serves one download in three stateless steps: the folder proposed before the dialog, the target
 * handed to the output writer once a path is chosen, and the toast after a successful write.
 */
#include "shell/saved_file.h"

#include "core/run.h"
#include "core/strings.h"
#include "shell/main_window.h"
#include "ui/toast.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace tessaro {

QString saveFolder(const QString &newVersionPath) {
  const QFileInfo folder(QFileInfo(newVersionPath).absolutePath());
  // An empty path, a folder that is gone and one without write permission all fall through to the
  // downloads folder.
  if (!newVersionPath.isEmpty() && folder.isDir() && folder.isWritable()) {
    return folder.absoluteFilePath();
  }
  return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

OutputTarget downloadTarget(const QString &path, const RunState &state) {
  return {path, QFileInfo(path).fileName(), {state.side(0)->file.path, state.side(1)->file.path}};
}

void announceSaved(MainWindow &window, const QString &path) {
  const QFileInfo file(path);
  // The button's handler keeps its own copy of the folder, because it can run after this function
  // has returned.
  const QString folder = file.absolutePath();
  window.toastView()->toast(tx(QStringLiteral("Saved “{name}”."), {{QStringLiteral("name"), file.fileName()}}),
                            tx(QStringLiteral("Open folder")),
                            [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
}

} // namespace tessaro
