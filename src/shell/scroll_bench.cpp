#include "shell/scroll_bench.h"

#include "nav/page_pane.h"
#include "nav/pane_linking.h"
#include "shell/main_window.h"
#include "shell/window_state.h"
#include "shell/workspace.h"
#include "ui/file_intake.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace tessaro {
namespace {

constexpr int GIVE_UP_MS = 600'000;

// A process's peak resident memory in kB, from its status file.
qint64 peakKb(const QString &pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) {
    return 0;
  }
  for (const QByteArray &line : f.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) {
      return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
  }
  return 0;
}

// This process's peak plus those of the PDF helpers it started.
double peakRssMb() {
  const QByteArray self = QByteArray::number(getpid());
  qint64 kb = peakKb(QStringLiteral("self"));
  for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!pid.front().isDigit() || !stat.open(QIODevice::ReadOnly)) {
      continue;
    }
    // "pid (name) state ppid …"; the name may hold spaces, so read after its closing bracket.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.value(1) == self) {
      kb += peakKb(pid);
    }
  }
  return kb / 1024.0;
}

// The interface thread's own processor time: a frame's wall time also holds the time another
// process had the core, which on a loaded machine says nothing of the frame's work.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double percentile(std::vector<double> sorted, double p) {
  if (sorted.empty()) {
    return 0;
  }
  const auto i = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(i, sorted.size() - 1)];
}

class ScrollBench : public QObject {
public:
  ScrollBench(MainWindow &window, const QString &left, const QString &right)
      : QObject(&window), m_window(window) {
    window.resize(WINDOW_SIZE);
    window.show();
    connect(&window.workspace()->renderer(), &RenderController::firstPagesShown, this,
            &ScrollBench::firstPages, Qt::SingleShotConnection);
    m_clock.start();
    window.runner().start(fileRefFor(left), fileRefFor(right));
    m_step.setInterval(1);
    connect(&m_step, &QTimer::timeout, this, &ScrollBench::step);
    QTimer::singleShot(GIVE_UP_MS, this, [] {
      std::fputs("scroll-bench: the pair was not shown in time\n", stderr);
      QCoreApplication::exit(3);
    });
  }

private:
  PagePane &pane() { return *m_window.workspace()->pane(0); }
  // Either pane, the one that follows too, still asks for images or composes pages ahead.
  bool settling() {
    return m_window.workspace()->pane(0)->repaintPending() ||
           m_window.workspace()->pane(1)->repaintPending();
  }

  void firstPages() {
    m_firstPagesMs = m_clock.elapsed();
    // As when the user scrolls the left pane: the right one follows.
    m_window.workspace()->linking().linker().setDriver(0);
    m_step.start();
  }

  // One scroll a third of the pane down, its frame timed, then a wait until the pages near the
  // new place have been asked for after the usual delay and have arrived. The first scroll too
  // waits for a settled window (the rest of a long Word side laid out, the changes measured), so
  // that every frame holds the work of its own scroll.
  void step() {
    if (settling() || !m_window.isSettled()) {
      return;
    }
    const int max = pane().maxScrollY();
    if (m_scrolled && pane().scrollY() >= max) {
      finish();
      return;
    }
    // The frame: the scroll and the painting it causes, up to the copy to the screen.
    m_step.stop(); // no step within the frame's own event processing
    QElapsedTimer frame;
    frame.start();
    const double cpu = threadCpuMs();
    pane().setScrollY(std::min(max, pane().scrollY() + pane().viewport()->height() / 3));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_frames.push_back(static_cast<double>(frame.nsecsElapsed()) / 1e6);
    m_frameCpu.push_back(threadCpuMs() - cpu);
    m_step.start();
    m_scrolled = true;
  }

  void finish() {
    m_step.stop();
    std::vector<double> sorted = m_frames;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> cpu = m_frameCpu;
    std::sort(cpu.begin(), cpu.end());
    const double imagesMb =
        static_cast<double>(m_window.workspace()->pageImages().peakBytes()) / (1 << 20);
    std::printf("{\"first_pages_ms\": %lld, \"frames\": %zu, \"p50_ms\": %.2f, \"p95_ms\": %.2f, "
                "\"max_ms\": %.2f, \"cpu_p95_ms\": %.2f, \"cpu_max_ms\": %.2f, "
                "\"peak_rss_mb\": %.1f, \"images_mb_max\": %.1f}\n",
                static_cast<long long>(m_firstPagesMs), sorted.size(), percentile(sorted, 0.5),
                percentile(sorted, 0.95), sorted.empty() ? 0.0 : sorted.back(),
                percentile(cpu, 0.95), cpu.empty() ? 0.0 : cpu.back(), peakRssMb(), imagesMb);
    std::fflush(stdout);
    QCoreApplication::exit(0);
  }

  MainWindow &m_window;
  QElapsedTimer m_clock;
  QTimer m_step;
  qint64 m_firstPagesMs = 0;
  bool m_scrolled = false;
  std::vector<double> m_frames;   // wall milliseconds of each frame
  std::vector<double> m_frameCpu; // the interface thread's processor milliseconds of each
};

} // namespace

void runScrollBench(MainWindow &window, const QString &left, const QString &right) {
  new ScrollBench(window, left, right);
}

} // namespace tessaro
