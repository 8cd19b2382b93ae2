// `tessaro-cli compare LEFT RIGHT`: the same comparison run as the window's, reported on the
// terminal or as one JSON object.
#include "cli/commands.h"

#include "cli/compare_report.h"
#include "cli/readers.h"
#include "core/run.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMimeDatabase>

#include <cstdio>
#include <unistd.h>

namespace tessaro::cli {
namespace {

struct CompareOptions {
  QString left, right;
  bool json = false;
  bool byDate = false;
  std::array<QString, 2> modes{QStringLiteral("accept"), QStringLiteral("accept")};
};

CompareOptions parseOptions(const QStringList &args) {
  CompareOptions o;
  QStringList files;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    if (a == u"--json") {
      o.json = true;
    } else if (a == u"--by-date") {
      o.byDate = true;
    } else if (a == u"--left-mode" || a == u"--right-mode") {
      if (i + 1 >= args.size() || (args[i + 1] != u"accept" && args[i + 1] != u"reject")) {
        throw UserError(QStringLiteral("%1 vuole accept o reject.").arg(a));
      }
      o.modes[a == u"--left-mode" ? 0 : 1] = args[++i];
    } else if (a.startsWith(u"--")) {
      throw UserError(QStringLiteral("Opzione sconosciuta: %1").arg(a));
    } else {
      files << a;
    }
  }
  if (files.size() != 2) {
    throw UserError(QStringLiteral("Servono due file: tessaro-cli compare SINISTRA DESTRA."));
  }
  o.left = files[0];
  o.right = files[1];
  return o;
}

// The terminal side of a comparison run: progress and notes on stderr, no questions asked.
class TerminalHost : public RunHost {
public:
  explicit TerminalHost(QEventLoop &loop) : m_loop(loop) {}
  void busy(bool on, const QString &text) override {
    if (on && !text.isEmpty() && isatty(fileno(stderr))) {
      std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
  }
  void toast(const QString &message) override {
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
  }
  void failure(const QString &message, bool byUser) override {
    toast(message);
    m_exit = byUser ? EXIT_USER_ERROR : EXIT_INTERNAL;
    m_loop.quit();
  }
  // Scripts name both files on purpose: a low similarity is reported, not questioned.
  void ask(const AskRequest &, std::function<void(bool)> answer) override { answer(true); }
  void showLanding() override {}
  void showComparison(bool) override {
    m_exit = EXIT_SAME;
    m_done = true;
    m_loop.quit();
  }
  int exitCode() const { return m_exit; }
  bool done() const { return m_done; }

private:
  QEventLoop &m_loop;
  int m_exit = EXIT_INTERNAL;
  bool m_done = false;
};

} // namespace

FileRef fileRef(const QString &path) {
  const QFileInfo info(path);
  if (!info.isFile()) {
    throw UserError(QStringLiteral("File non trovato: %1").arg(path));
  }
  FileRef f;
  f.name = info.fileName();
  f.path = info.absoluteFilePath();
  f.size = info.size();
  f.mime = QMimeDatabase().mimeTypeForFile(info).name();
  f.lastModified = info.lastModified().toMSecsSinceEpoch();
  return f;
}

int compareCommand(const QStringList &args) {
  const CompareOptions o = parseOptions(args);
  const FileRef left = fileRef(o.left);
  const FileRef right = fileRef(o.right);
  const SideReaders readers = cliReaders();
  QEventLoop loop;
  TerminalHost host(loop);
  ComparisonRunner runner(host, readers);
  runner.pending = {left, right};
  runner.manualOrder = !o.byDate;
  const auto wait = [&] {
    loop.exec();
    return host.done();
  };
  runner.start(left, right);
  if (!wait()) {
    return host.exitCode();
  }
  // The revision view is chosen per side once the files are read, as in the window.
  bool rerun = false;
  for (size_t i = 0; i < 2; ++i) {
    Side &side = *runner.sides[i];
    // After a date swap the modes follow the files, not the panes. The same file on both sides
    // has one date and never swaps.
    const bool swapped = runner.pending[0]->path != left.path;
    const QString wanted = o.modes[swapped ? 1 - i : i];
    if (side.kind == u"docx" && side.mode != wanted) {
      side.mode = wanted;
      rerun = true;
    }
  }
  if (rerun) {
    runner.run();
    if (!wait()) {
      return host.exitCode();
    }
  }
  const std::array<Side, 2> sides{*runner.sides[0], *runner.sides[1]};
  const ComparisonResult &r = *runner.result;
  if (o.json) {
    writeJson(sides, r, readers);
  } else {
    writeHuman(sides, r);
  }
  std::fflush(stdout);
  return r.hunks.empty() && r.notes.empty() ? EXIT_SAME : EXIT_DIFFERENT;
}

} // namespace tessaro::cli
