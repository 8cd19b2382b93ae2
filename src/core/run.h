// The comparison run without its screens: reading two files into Sides, putting the newer one on
// the right, building and comparing the models. The window and the command line drive it through
// `RunHost`; long steps run on worker threads and their results come back on the host's thread.
#pragma once

#include "core/records.h"
#include "core/run_state.h"
#include "core/task_runner.h"

#include <QDateTime>
#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tessaro {

// The document readers, supplied by the layers that know the formats.
struct SideReaders {
  std::function<std::shared_ptr<const WordPackage>(const QByteArray &bytes)> loadDocx;
  std::function<std::optional<QDateTime>(const WordPackage &src)> docxModified;
  std::function<DocumentModel(const WordPackage &src, RevisionMode mode)> buildDocxModel;
  std::function<DocumentModel(const QByteArray &bytes)> loadPdf;
  std::function<void(ComparisonResult &result, const DocumentModel &a, const DocumentModel &b)>
      addVisualHunks;
  // Plain UTF-8 .txt files as sides of kind "txt", for scripts and tests.
  bool acceptText = false;
  // A PDF read with the text of its pages without text recognised; `progress` hears of each page
  // (done, total) and returns false to stop, which throws Cancelled.
  std::function<DocumentModel(const QByteArray &bytes,
                              const std::function<bool(int done, int total)> &progress)>
      recognisePdf;
  // Whether PDFs are read through recognisePdf; when not, a PDF without text is refused with
  // ScanRefused.
  bool recogniseScans = false;
  // Told of the pages recognised in `file`; returns false to stop.
  std::function<bool(const FileRef &file, int done, int total)> recognising;
};

inline constexpr qint64 DATE_THRESHOLD_MS = 60'000;
inline constexpr double SIMILARITY_THRESHOLD = 0.4;

// A UserError about one of the compared files. Its message is shown as it is; `named` says whether
// the message already names the file.
class FileError : public UserError {
public:
  FileError(QString file, const QString &message, bool named)
      : UserError(message), m_file(std::move(file)), m_named(named) {}
  const QString &file() const { return m_file; }
  // The message with the file's name in front unless it names the file already, for places where
  // it is not clear which of the two files is meant (the terminal).
  QString withFileName() const;

private:
  QString m_file;
  bool m_named;
};

// A PDF without selectable text, refused because its text is not to be recognised.
class ScanRefused : public FileError {
public:
  using FileError::FileError;
};

// The record of a local file named by its path, as on a command line: "contratti/" is named
// "contratti". Nothing is checked; a missing file has only its name and path.
FileRef localFile(const QString &path);

// A FileError naming the file unless it can be opened for reading: missing, a folder, a device or
// a pipe (never waited on), no permission, larger than the inputs' limit.
void checkReadable(const FileRef &file);
// The bytes of a file, or a FileError naming it.
QByteArray readFileBytes(const FileRef &file);

// `readers` with the recognition of a scan stopping at its next page once `cancel` is.
SideReaders stoppableBy(SideReaders readers, const CancelToken &cancel);

// Reads one file into a Side. Every UserError, the readers' own included, comes out as a FileError
// for that file.
Side readSide(const FileRef &file, const SideReaders &readers);
Side readSide(const FileRef &file, const QByteArray &bytes, const SideReaders &readers);

// Rebuilds a Word side's model from its package and mode, then tokenizes either kind.
void buildModel(Side &side, const SideReaders &readers);

std::optional<QDateTime> innerDate(const Side &side, const SideReaders &readers);
std::optional<QDateTime> sideDate(const Side &side, const Side &other, const SideReaders &readers);

// The newer file moved to the right: its name and the date that decided.
struct DateSwap {
  QString name;
  QDateTime date;
};
// The window's note for a date swap, and the terminal's (which has no button to swap back).
QString swapNote(const DateSwap &swap);
QString swapNoteForTerminal(const DateSwap &swap);

// Puts the newer side on the right; says so when it swapped them.
std::optional<DateSwap> orderByDate(std::array<Side, 2> &sides, const SideReaders &readers);

// Models rebuilt, compared, visual hunks and notes added. Throws Cancelled at the step after
// `cancel` is.
ComparisonResult compareSides(std::array<Side, 2> &sides, const SideReaders &readers,
                              const CancelToken &cancel = CancelToken());

// Both files read as sides (readSide), side by side unless both are small; when both fail, the
// right one's failure is the one thrown. Throws Cancelled at the step after `cancel` is.
std::array<Side, 2> readSides(const FileRef &left, const FileRef &right,
                              const SideReaders &readers,
                              const CancelToken &cancel = CancelToken());

// What the user sees for a failure: a UserError's own text, else the operation's general text
// (the failure is logged).
struct FailureText {
  QString text;
  bool byUser = false;
  QString withFileName; // `text`, with the file's name in front when it is about one file
  QString file;         // the name of the file it is about, empty when none
};
FailureText failureText(std::exception_ptr failure, const QString &general);

// The similarity question's request; `pct` is the rounded percentage shown on its meter.
struct AskRequest {
  QString title;
  QString text;
  QString ok;
  QString cancel;
  std::optional<int> pct;
};
AskRequest similarityQuestion(double sim);
// Whether to recognise the text of the scan `name`.
AskRequest scanQuestion(const QString &name);
// "Recognising the text… page {n} of {total}".
QString recognisingText(int done, int total);

// What the window or the terminal provides to a run.
class RunHost {
public:
  virtual ~RunHost() = default;
  virtual void busy(bool on, const QString &text = {}) = 0;
  // A long step that can be stopped is under way: its text, and what stops it.
  virtual void progress(const QString &text, std::function<void()> stop) {
    (void)stop;
    busy(true, text);
  }
  virtual void toast(const QString &message) = 0;
  // A request failed; `shown.byUser` when the message is a UserError's, which the user can act on.
  virtual void failure(const FailureText &shown) { toast(shown.text); }
  // The newer file was moved to the right, once the comparison has been shown or declined.
  virtual void sidesSwapped(const DateSwap &swap) { toast(swapNote(swap)); }
  // Answers through `answer`, at once or later, on the host's thread.
  virtual void ask(const AskRequest &request, std::function<void(bool)> answer) = 0;
  virtual void showLanding() = 0;
  // A finished comparison to show; `keepScroll` keeps the reading position.
  virtual void showComparison(bool keepScroll) = 0;
};

struct RunOptions {
  bool ask = false;
  bool keepScroll = false;
};

// The comparison flow: `start`, `run`, the one-file replacement and the inversion. Work runs on
// `tasks`; every request starts a newer generation there, which cancels the work of the older
// ones, so only the newest request's result reaches the host.
class ComparisonRunner : public QObject {
public:
  ComparisonRunner(RunHost &host, SideReaders readers, TaskRunner &tasks,
                   QObject *parent = nullptr);

  void start(const FileRef &left, const FileRef &right);
  void run(RunOptions options = {});
  void replaceSide(int i, const FileRef &file);
  void invert();

  // The sides, the result, the landing's slots and the order, as the screens follow them.
  RunState &state() { return m_state; }
  const RunState &state() const { return m_state; }

  // True while a request is being worked on.
  bool isBusy() const { return m_working > 0; }

private:
  // `finish` runs once the comparison has been shown or declined (a toast, the date swap's note).
  void compareNow(RunOptions options, std::function<void()> finish = {});
  void fail(std::exception_ptr e, const QString &general);
  // Reads the two files, recognising the text of scans when `recognise`.
  void readBoth(const FileRef &left, const FileRef &right, bool recognise);
  void readOne(int i, const FileRef &file, bool recognise);
  // Reading failed: a scan refused becomes the question whether to recognise its text, after
  // which `retry(true)` reads again; a reading the user stopped is no failure.
  void readFailed(std::exception_ptr e, const QString &general, bool recognised,
                  const std::function<void(bool)> &retry);
  // The readers, recognising scans with their progress on the veil when `recognise`.
  SideReaders readersFor(bool recognise);
  template <typename Work, typename Done>
  void offThread(Work work, Done done, std::function<void(std::exception_ptr)> failed);

  RunHost &m_host;
  SideReaders m_readers;
  TaskRunner &m_tasks;
  RunState m_state;
  int m_working = 0; // requests not yet delivered or dropped
};

} // namespace tessaro
