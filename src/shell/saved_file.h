// Where the save dialogs of the downloads open, and the word that a download was written.
#pragma once

#include "core/output_file.h"

#include <QString>

namespace tessaro {

class RunState;
class MainWindow;

// The folder a save dialog proposes: the new version's own folder when it can be written to,
// else the user's downloads.
QString saveFolder(const QString &newVersionPath);

// A download the user named `path`: shown by its file name, and never over the compared files.
// The runner has both sides.
OutputTarget downloadTarget(const QString &path, const RunState &state);

// Tells the user that `path` was written, naming the file, with a button that opens its folder.
void announceSaved(MainWindow &window, const QString &path);

} // namespace tessaro
