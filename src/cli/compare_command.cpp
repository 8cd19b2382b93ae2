// `tessaro-cli compare LEFT RIGHT`: the same comparison run as the window's, reported on the
// terminal or as one JSON object.
#include "cli/commands.h"

#include "cli/compare_report.h"
#include "cli/options.h"
#include "cli/readers.h"
#include "core/run.h"

#include <QEventLoop>

#include <cstdio>
#include <unistd.h>

namespace tessaro::cli {
namespace {

struct CompareOptions {
  QString left, right;
  bool json = false;
  bool byDate = false;
  std::array<QString, 2> modes;
};

CompareOptions parseOptions(const QStringList &args) {
  const Arguments a = parseArguments(
      args, {{QStringLiteral("--json"), QStringLiteral("--by-date")}, MODE_OPTIONS});
  if (a.files.size() != 2) {
    throw UserError(QStringLiteral("Servono due file: tessaro-cli compare ORIGINALE NUOVO.") +
                    SEE_HELP);
  }
  CompareOptions o;
  o.left = a.files[0];
  o.right = a.files[1];
  o.json = a.has(QStringLiteral("--json"));
  o.byDate = a.has(QStringLiteral("--by-date"));
  o.modes = sideModes(a);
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
  void failure(const FailureText &shown) override {
    toast(shown.withFileName);
    m_exit = shown.byUser ? EXIT_USER_ERROR : EXIT_INTERNAL;
    m_loop.quit();
  }
  void sidesSwapped(const DateSwap &swap) override { toast(swapNoteForTerminal(swap)); }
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

int compareCommand(const QStringList &args) {
  const CompareOptions o = parseOptions(args);
  const FileRef left = localFile(o.left);
  const FileRef right = localFile(o.right);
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
  // The runner is done with its sides: moved, not copied, they cost no second peak.
  const std::array<Side, 2> sides{std::move(*runner.sides[0]), std::move(*runner.sides[1])};
  const ComparisonResult &r = *runner.result;
  if (o.json) {
    writeJson(sides, r, readers);
  } else {
    writeHuman(sides, r);
  }
  return r.hunks.empty() && r.notes.empty() ? EXIT_SAME : EXIT_DIFFERENT;
}

} // namespace tessaro::cli
