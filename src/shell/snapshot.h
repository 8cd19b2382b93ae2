// `tessaro --snapshot OUT.png [LEFT RIGHT]`: the whole window as a picture, once the comparison
// and the drawing are finished.
#pragma once

#include <QSize>
#include <QString>

#include <optional>
#include <utility>

namespace tessaro {

class MainWindow;

struct SnapshotRequest {
  QString out;
  std::optional<std::pair<QString, QString>> files;
  std::optional<double> zoom;      // the user's zoom factor over fit-to-width
  std::optional<int> gotoChange;   // change number from 1, shown as current
  std::optional<QSize> size;       // the window's size, 1440 x 900 unless given
};

// Shows `window`, waits until it has settled, writes the picture and quits with 0; with 2 and
// the reason when the picture could not be written (nothing is left at `out`), with 3 when the
// window never settled.
void takeSnapshot(MainWindow &window, const SnapshotRequest &request);

} // namespace tessaro
