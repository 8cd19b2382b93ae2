/*
 * Shows the window, opens the requested pair and polls from a timer until the window has stayed
 * settled for a while, then grabs it, encodes it as PNG and writes it. A requested change is
 * jumped to after the first quiet spell, and a second spell must pass before the picture is taken.
 * The call returns at once; the result comes later as the exit code.
 */
#include "shell/snapshot.h"

#include "core/output_file.h"
#include "nav/pane_linking.h"
#include "shell/main_window.h"
#include "shell/window_state.h"
#include "shell/workspace.h"
#include "ui/file_intake.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <cstdio>

namespace tessaro {
namespace {

constexpr int POLL_MS = 50;
// Settled this long in a row: the last results have been applied and painted.
constexpr int QUIET_MS = 300;
constexpr int GIVE_UP_MS = 120'000;

void showChange(Workspace &ws, int n) {
  Linker &linker = ws.linking().linker();
  linker.goTo(n);
  const int current = ws.viewState().current();
  // The current index is read back after the jump and checked against the view, so nothing is lit
  // when no change is current.
  if (current >= 0 && static_cast<size_t>(current) < linker.view().size()) {
    ws.viewState().setHovered(linker.view()[static_cast<size_t>(current)]);
  }
}

} // namespace

void takeSnapshot(MainWindow &window, const SnapshotRequest &request) {
  window.resize(request.size.value_or(WINDOW_SIZE).expandedTo(WINDOW_MIN_SIZE));
  window.show();
  if (request.zoom) {
    // The user's factor over fit-to-width, as if chosen once the comparison is shown.
    Workspace &ws = *window.workspace();
    // Connected before the files are opened, so the signal can't be missed, and for one shot, so a
    // later rendering doesn't set the zoom again.
    QObject::connect(
        &ws.renderer(), &RenderController::rendered, &ws,
        [&ws, zoom = *request.zoom] { ws.viewState().setZoomMul(zoom); }, Qt::SingleShotConnection);
  }
  if (request.files) {
    window.openFiles(fileRefFor(request.files->first), fileRefFor(request.files->second));
  }
  auto *poll = new QTimer(&window);
  auto clock = std::make_shared<QElapsedTimer>();
  // Starts true when no change was asked for, which skips the jump and its extra quiet spell.
  auto jumped = std::make_shared<bool>(!request.gotoChange);
  auto quiet = std::make_shared<QElapsedTimer>();
  clock->start();
  quiet->start();
  QObject::connect(poll, &QTimer::timeout, &window, [&window, request, poll, clock, quiet, jumped] {
    if (!window.isSettled()) {
      quiet->restart();
    }
    const bool gaveUp = clock->elapsed() > GIVE_UP_MS;
    // If the window was last seen unsettled at 1000 ms, ticks before 1300 ms return here. Giving
    // up overrides the wait and also skips the jump below.
    if (quiet->elapsed() < QUIET_MS && !gaveUp) {
      return;
    }
    if (!*jumped && !gaveUp) {
      // The change is shown as current and lit, as if the user had jumped to it and pointed at it.
      *jumped = true;
      showChange(*window.workspace(), *request.gotoChange - 1);
      quiet->restart();
      return;
    }
    poll->stop();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoding goes to memory first, so a failure here ends the run before the output path is
    // touched.
    if (!window.grab().toImage().save(&buffer, "PNG")) {
      std::fputs("tessaro: l'immagine della finestra non si può codificare in PNG\n", stderr);
      QCoreApplication::exit(3);
      return;
    }
    QStringList inputs;
    if (request.files) {
      inputs = {request.files->first, request.files->second};
    }
    try {
      saveOutputFile({request.out, {}, inputs}, png);
    } catch (const OutputRefused &e) {
      std::fputs((e.message() + u'\n').toUtf8().constData(), stderr);
      QCoreApplication::exit(2);
      return;
    }
    if (gaveUp) {
      std::fputs("tessaro: la finestra non si è fermata entro due minuti: l'immagine la mostra "
                 "com'era\n",
                 stderr);
    }
    QCoreApplication::exit(gaveUp ? 3 : 0);
  });
  poll->start(POLL_MS);
}

} // namespace tessaro
