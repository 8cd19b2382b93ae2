/*
 * Exercises the path from two files to a comparison on screen: reading or refusing each file,
 * ordering the sides by date, asking about unlike texts, and the ComparisonRunner that joins these
 * steps. The files are real ones in a temporary directory, while fakeReaders replaces the Word and
 * PDF parsing with formats short enough to write in a line. A RecordingHost logs what the runner
 * shows. A runner test starts a run, lets settle turn the event loop until the runner is no longer
 * busy, then reads the log and the state.
 */
#include "core/run.h"

#include "core/limits.h"
#include "core/strings.h"

#include "work_gate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>


#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

namespace tessaro {
namespace {

// A Word package stands in as nothing but its saved date.
struct FakePackage {
  // Empty when the bytes start with the bar: such a package has no saved date, and ordering has to
  // look elsewhere.
  std::optional<QDateTime> modified;
  QString text;
};

// A fixed moment in UTC, so that the dates in the tests do not depend on the clock.
const QDateTime T0 = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);

class Files {
public:
  QString path(const QString &name) const { return m_dir.filePath(name); }
  // Writes the file and describes it with the given date and media type, not with what the disk
  // says, so a test can state dates freely. A name used again overwrites the earlier file. With no
  // media type given, the extension is left to decide the kind.
  FileRef make(const QString &name, const QByteArray &bytes, qint64 lastModified = 0,
               const QString &mime = {}) {
    QFile f(m_dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return {name, bytes.size(), mime, lastModified, f.fileName()};
  }

private:
  // Removes the files when it goes, so a Files must outlive the reads of its paths.
  QTemporaryDir m_dir;
};

// Word bytes are "date-ms|text"; PDF bytes are the text itself, with "!" meaning unreadable.
SideReaders fakeReaders() {
  SideReaders r;
  r.loadDocx = [](const QByteArray &bytes) {
    // "|testo" splits into an empty part and "testo", which is a text without a date;
    // "1800000000000|x" has T0 as its date. Bytes with no bar leave the text empty through
    // value(1).
    const QList<QByteArray> parts = bytes.split('|');
    auto pkg = std::make_shared<FakePackage>();
    if (!parts[0].isEmpty()) {
      pkg->modified = QDateTime::fromMSecsSinceEpoch(parts[0].toLongLong(), Qt::UTC);
    }
    pkg->text = QString::fromUtf8(parts.value(1));
    // The pointer shares ownership of the FakePackage, which is therefore deleted as what it is,
    // but has the type the readers must hand out. No WordPackage exists behind it: it may only be
    // passed along and cast back by pkgOf, never used as a WordPackage.
    return std::shared_ptr<const WordPackage>(pkg, reinterpret_cast<const WordPackage *>(pkg.get()));
  };
  const auto pkgOf = [](const WordPackage &p) { return reinterpret_cast<const FakePackage &>(p); };
  r.docxModified = [pkgOf](const WordPackage &p) { return pkgOf(p).modified; };
  r.buildDocxModel = [pkgOf](const WordPackage &p, RevisionMode mode) {
    DocumentModel m;
    m.kind = DocKind::Docx;
    // The rejected view is empty and the accepted one has the text, so the two modes give
    // different models.
    m.text = mode == RevisionMode::Reject ? QString() : pkgOf(p).text;
    return m;
  };
  r.loadPdf = [](const QByteArray &bytes) {
    if (bytes == "!") {
      // The tests expect this message in Italian, as tx gives it.
      throw UserError(tx(QStringLiteral("This PDF can’t be opened: the file may be damaged.")));
    }
    DocumentModel m;
    m.kind = DocKind::Pdf;
    m.text = QString::fromUtf8(bytes);
    return m;
  };
  return r;
}

// A refusal as the window shows it and as the terminal does, with the file's name in front.
struct Refusal {
  QString shown;
  QString terminal;
};

// Runs f and turns what it throws into text. FileError comes first because it has a second wording
// with the file's name; for a plain UserError both fields are the same. Both stay empty when f
// throws nothing, and an exception of another type passes through and fails the test.
Refusal refusalOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const FileError &e) {
    return {e.message(), e.withFileName()};
  } catch (const UserError &e) {
    return {e.message(), e.message()};
  }
  return {};
}

QString failureOf(const std::function<void()> &f) { return refusalOf(f).shown; }
QString terminalFailureOf(const std::function<void()> &f) { return refusalOf(f).terminal; }

TEST(ReadSide, ChoosesTheKindByNameOrMediaType) {
  Files files;
  const SideReaders r = fakeReaders();
  EXPECT_EQ(readSide(files.make("report.DOCX", "|testo"), r).kind, DocKind::Docx);
  EXPECT_EQ(readSide(files.make("report.DOCX", "|testo"), r).mode, RevisionMode::Accept);
  // With no extension in the name, the media type alone decides.
  EXPECT_EQ(readSide(files.make("senza", "testo", 0, "application/pdf"), r).kind, DocKind::Pdf);
  EXPECT_EQ(readSide(files.make("x.bin", "|t", 0,
                                "application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
                     r)
                .kind,
            DocKind::Docx);
  EXPECT_EQ(failureOf([&] { readSide(files.make("vecchio.doc", "x"), r); }),
            "I file .doc non sono supportati: salvali come .docx da Word.");
  EXPECT_EQ(failureOf([&] { readSide(files.make("foto.png", "x"), r); }),
            "«foto.png» non è un file .docx o .pdf.");
  // The reader itself accepts these bytes; the refusal comes from a text that is nothing but white
  // space.
  EXPECT_EQ(failureOf([&] { readSide(files.make("Scansione.pdf", " \n\t "), r); }),
            "«Scansione.pdf» non contiene testo selezionabile: probabilmente è una scansione.");
  EXPECT_EQ(failureOf([&] { readSide(files.make("rotto.pdf", "!"), r); }),
            "Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato.");
  // text files are a command-line extra
  EXPECT_FALSE(failureOf([&] { readSide(files.make("a.txt", "x"), r); }).isEmpty());
  SideReaders withText = r;
  withText.acceptText = true;
  EXPECT_EQ(readSide(files.make("a.txt", "x"), withText).kind, DocKind::Txt);
}

TEST(ReadSide, WordPackagesUnderTheirOtherNamesAndMediaTypes) {
  Files files;
  const SideReaders r = fakeReaders();
  const char *names[] = {"a.docm", "a.dotx", "a.dotm", "A.DOTM"};
  for (const char *name : names) {
    EXPECT_EQ(readSide(files.make(name, "|t"), r).kind, DocKind::Docx) << name;
  }
  const char *mimes[] = {"application/vnd.ms-word.document.macroEnabled.12",
                         "application/vnd.ms-word.template.macroEnabled.12",
                         "application/vnd.openxmlformats-officedocument.wordprocessingml.template"};
  for (const char *mime : mimes) {
    EXPECT_EQ(readSide(files.make("senza", "|t", 0, mime), r).kind, DocKind::Docx) << mime;
  }
  // the old binary format keeps its own refusal
  EXPECT_EQ(failureOf([&] { readSide(files.make("x.bin", "|t", 0, "application/msword"), r); }),
            "«x.bin» non è un file .docx o .pdf.");
}

TEST(ReadSide, EveryRefusalNamesItsFile) {
  Files files;
  SideReaders r = fakeReaders();
  r.acceptText = true;
  // The empty name gives the temporary directory itself. The folder's name ends like a Word file,
  // so its refusal must come from what is on the disk and not from the extension.
  QDir(files.path({})).mkdir(QStringLiteral("cartella.docx"));
  const struct {
    FileRef file;
    const char *shown; // on the terminal, where it must be clear which of the two files is meant
  } cases[] = {
      {localFile(files.path("manca.docx")), "Non trovo il file «manca.docx»."},
      {localFile(files.path("cartella.docx/")), "«cartella.docx» è una cartella, non un file."},
      {files.make("latino1.txt", "perch\xe9"), "«latino1.txt» non è un testo in UTF-8."},
      {files.make("rotto.pdf", "!"),
       "«rotto.pdf»: Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato."},
      {files.make("vecchio.doc", "x"),
       "«vecchio.doc»: I file .doc non sono supportati: salvali come .docx da Word."},
      {files.make("foto.png", "x"), "«foto.png» non è un file .docx o .pdf."},
      {files.make("vuoto.pdf", ""),
       "«vuoto.pdf» non contiene testo selezionabile: probabilmente è una scansione."},
  };
  // A message that already names its file stays as it is; one that does not, such as the reader's
  // for rotto.pdf, gets «rotto.pdf» and a colon in front.
  for (const auto &c : cases) {
    EXPECT_EQ(terminalFailureOf([&] { readSide(c.file, r); }), QString::fromUtf8(c.shown))
        << c.shown;
  }
  // The window shows a reader's own message as it is: there the pane tells which file it was.
  EXPECT_EQ(failureOf([&] { readSide(files.make("rotto.pdf", "!"), r); }),
            "Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato.");
  // A text side in UTF-8 keeps its characters; a byte order mark is not text.
  EXPECT_EQ(readSide(files.make("a.txt", "\xef\xbb\xbfperch\xc3\xa9"), r).model.text, u"perché");
}

TEST(ReadSide, OnlyOrdinaryFilesWithinTheLimitAreRead) {
  // Pipes and devices are refused without being read or waited on; a file larger than the limit
  // is refused by its size before a byte of it is read (here a sparse file of no real size).
  Files files;
  SideReaders r = fakeReaders();
  r.acceptText = true;
  const QString fifo = files.path(QStringLiteral("tubo.pdf"));
  // Nobody writes to this pipe, so a plain open for reading would wait without end and hang the
  // test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // The link is judged by what it points to, while the message keeps the link's own name.
  const QString linkToFifo = files.path(QStringLiteral("collegamento.txt"));
  ASSERT_EQ(::symlink(QFile::encodeName(fifo).constData(), QFile::encodeName(linkToFifo).constData()), 0);
  const QString huge = files.make("enorme.docx", "").path;
  // One byte over the limit. The FileRef from make still says size 0, so only its path is kept and
  // localFile describes the file anew below.
  ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), limits::INPUT_MAX_BYTES + 1), 0);
  const QString notOrdinary = QStringLiteral(" non è un file ordinario: Tessaro legge solo file "
                                             "salvati sul disco.");
  struct Case {
    QString path;
    QString shown;
  };
  std::vector<Case> cases = {
      {fifo, QStringLiteral("«tubo.pdf»") + notOrdinary},
      {linkToFifo, QStringLiteral("«collegamento.txt»") + notOrdinary},
      {huge, QStringLiteral("«enorme.docx» è troppo grande: Tessaro legge file fino a 500 MB.")},
  };
  for (const char *device : {"/dev/zero", "/dev/null"}) {
    struct stat st {};
    // Where a device is missing or is not a character device, its case is left out rather than
    // failed.
    if (::stat(device, &st) == 0 && S_ISCHR(st.st_mode)) {
      cases.push_back({QString::fromUtf8(device),
                       QStringLiteral("«%1»").arg(QFileInfo(QString::fromUtf8(device)).fileName()) +
                           notOrdinary});
    }
  }
  for (const Case &c : cases) {
    const FileRef file = localFile(c.path);
    EXPECT_EQ(terminalFailureOf([&] { readSide(file, r); }), c.shown) << c.path.toStdString();
    // checkReadable refuses on its own with the same words as the full read.
    EXPECT_EQ(terminalFailureOf([&] { checkReadable(file); }), c.shown) << c.path.toStdString();
  }
}

TEST(ReadSide, ALongTextFileIsItsBytesDecodedWhole) {
  // Longer than one piece of reading, with characters of every length across the pieces' edges.
  Files files;
  SideReaders r = fakeReaders();
  r.acceptText = true;
  QByteArray bytes("\xef\xbb\xbf");
  // Each line adds 18 bytes, with characters of one, two, three and four bytes. From the 3 bytes
  // of the mark the loop ends at 1,500,015. Since 18 is no power of two, piece edges fall at
  // changing places within the line. The marks inside the lines are text and must stay; only the
  // leading one is dropped, hence sliced(3).
  while (bytes.size() < 1'500'000) {
    bytes += "a \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbb\xbf\n";
  }
  EXPECT_EQ(readSide(files.make("lungo.txt", bytes), r).model.text, QString::fromUtf8(bytes.sliced(3)));
  // These are the first two of the three bytes of a euro sign: a text that ends inside a character
  // is refused, however much of it was good before.
  EXPECT_EQ(terminalFailureOf([&] { readSide(files.make("tronco.txt", bytes + "\xe2\x82"), r); }),
            "«tronco.txt» non è un testo in UTF-8.");
}

TEST(ReadSide, AFileWithoutReadPermissionIsNamed) {
  Files files;
  const FileRef locked = files.make("chiuso.docx", "|x");
  QFile::setPermissions(locked.path, QFileDevice::WriteOwner);
  // Opening is tried because permissions do not bind every user: root opens the file anyway, and
  // then there is no refusal to test.
  if (QFile f(locked.path); f.open(QIODevice::ReadOnly)) {
    GTEST_SKIP() << "this user reads every file";
  }
  EXPECT_EQ(terminalFailureOf([&] { readSide(locked, fakeReaders()); }),
            "Non riesco ad aprire «chiuso.docx»: non hai il permesso di leggerlo.");
}

TEST(LocalFile, NamesAFileAsTheCommandLineGivesIt) {
  Files files;
  const FileRef given = files.make("contratto.pdf", "%PDF-1.4");
  const FileRef f = localFile(given.path);
  EXPECT_EQ(f.name, "contratto.pdf");
  // The description comes from the path alone: 8 is the length of "%PDF-1.4", the media type was
  // not given to make, and the date is not the 0 that make put in its own FileRef.
  EXPECT_EQ(f.size, 8);
  EXPECT_EQ(f.mime, "application/pdf");
  EXPECT_NE(f.lastModified, 0);
  // The folder does not exist, yet a trailing slash must not leave the name empty.
  EXPECT_EQ(localFile(files.path("cartella/")).name, "cartella");
  const FileRef missing = localFile(QStringLiteral("manca.docx"));
  EXPECT_EQ(missing.name, "manca.docx");
  EXPECT_TRUE(QFileInfo(missing.path).isAbsolute());
}

// One pair of files and whether it is exchanged. A missing inner date is nullopt, since 0 there
// means T0 itself; for a file time 0 means none, which is why the table uses 1 for a time at T0.
struct DateCase {
  const char *what;
  std::optional<qint64> innerLeft, innerRight; // ms after T0
  qint64 fileLeft, fileRight;                  // ms after T0, or 0 for none
  bool swaps;
};

// First row: the inner dates are 30 s apart, too close to decide, so the file times do: the left
// is 7,199,999 ms newer and goes right. Without inner dates the same minute applies to the file
// times: 30,000 - 1 keeps the order, 61,001 - 1 changes it. In the row with one inner date
// missing, the date that is there would call for a swap, but the file times 1 and 2 keep the
// order.
TEST(OrderByDate, UsesInnerDatesUnlessTheyAgreeWithinAMinute) {
  const DateCase cases[] = {
      {"copied inner dates, file times two hours apart", 0, 30'000, 7'200'000, 1, true},
      {"inner dates decide", 7'200'000, 0, 1, 7'200'000, true},
      {"inner dates in order", 0, 7'200'000, 7'200'000, 1, false},
      {"file times 30 s apart", std::nullopt, std::nullopt, 30'000, 1, false},
      {"file times 61 s apart", std::nullopt, std::nullopt, 61'001, 1, true},
      {"one inner date missing: file times", 7'200'000, std::nullopt, 1, 2, false},
      {"no dates at all", std::nullopt, std::nullopt, 0, 0, false},
  };
  Files files;
  const SideReaders r = fakeReaders();
  for (const DateCase &c : cases) {
    // Builds "date|x", or "|x" for a package without an inner date.
    const auto bytes = [](std::optional<qint64> inner) {
      return (inner ? QByteArray::number(T0.toMSecsSinceEpoch() + *inner) : QByteArray()) + "|x";
    };
    const auto fileTime = [](qint64 t) { return t ? T0.toMSecsSinceEpoch() + t : 0; };
    std::array<Side, 2> sides{
        readSide(files.make("a.docx", bytes(c.innerLeft), fileTime(c.fileLeft)), r),
        readSide(files.make("b.docx", bytes(c.innerRight), fileTime(c.fileRight)), r)};
    // orderByDate exchanges the array's elements in place and returns what it moved to the right,
    // or nothing when the order stands, so sides[1] shows the outcome either way.
    const auto swap = orderByDate(sides, r);
    EXPECT_EQ(swap.has_value(), c.swaps) << c.what;
    EXPECT_EQ(sides[1].file.name, c.swaps ? "a.docx" : "b.docx") << c.what;
    if (swap) {
      EXPECT_EQ(swap->name, "a.docx");
      EXPECT_TRUE(swapNote(*swap).startsWith(
          "Ho messo a destra la versione più recente, «a.docx» (modificata il "));
    }
  }
}

TEST(OrderByDate, TheTerminalIsToldWithoutTheWindowsSwapButton) {
  const DateSwap swap{QStringLiteral("b.docx"), T0};
  const QString date = fmtDate(T0);
  EXPECT_EQ(swapNote(swap), "Ho messo a destra la versione più recente, «b.docx» (modificata il " +
                                date + "). Puoi invertirle quando vuoi.");
  EXPECT_EQ(swapNoteForTerminal(swap),
            "Ho messo a destra la versione più recente, «b.docx» (modificata il " + date + ").");
}

TEST(SimilarityQuestion, RoundsThePercentage) {
  // 39.9 goes up to 40 and 0.4 down to 0: the number is rounded, not cut.
  EXPECT_EQ(similarityQuestion(0.399).pct, 40);
  EXPECT_EQ(similarityQuestion(0.004).pct, 0);
  const AskRequest q = similarityQuestion(0.25);
  EXPECT_EQ(q.title, "Questi documenti sembrano diversi");
  EXPECT_EQ(q.ok, "Confronta comunque");
  EXPECT_EQ(q.cancel, "Cambia file");
  EXPECT_TRUE(q.text.startsWith("Hanno in comune solo il 25% del testo."));
}

// Records what the run shows, in order.
class RecordingHost : public RunHost {
public:
  void busy(bool on, const QString &text) override {
    log << (on ? "busy:" + text : QStringLiteral("idle"));
  }
  void toast(const QString &message) override { log << "toast:" + message; }
  // Logged as a toast, so the tests find errors and notes in one sequence; the two fields keep
  // what the toast's text does not tell.
  void failure(const FailureText &shown) override {
    lastByUser = shown.byUser;
    lastWithFileName = shown.withFileName;
    toast(shown.text);
  }
  // Answers inside the call and not later from the event loop, so what the runner does with the
  // answer is logged right after the question. A request without a percentage logs -1.
  void ask(const AskRequest &request, std::function<void(bool)> answer) override {
    log << "ask:" + QString::number(request.pct.value_or(-1));
    answer(answerYes);
  }
  void showLanding() override { log << "landing"; }
  void showComparison(bool keepScroll) override {
    log << (keepScroll ? "comparison:keep" : "comparison");
  }
  QStringList log;
  bool answerYes = true;
  bool lastByUser = false;
  QString lastWithFileName;
};

// Turns the event loop on the test's thread until the runner is done, since its results arrive
// there. After ten seconds it gives up without failing by itself: the checks that follow then find
// an incomplete log. The last round handles events still queued when the runner stopped being
// busy.
void settle(const ComparisonRunner &runner) {
  const QDeadlineTimer deadline(10'000);
  while ((runner.isBusy()) && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  QCoreApplication::processEvents();
}

TEST(ComparisonRunner, SwapsByDateAndToastsAfterTheQuestion) {
  TaskRunner tasks;
  Files files;
  RecordingHost host;
  host.answerYes = false;
  ComparisonRunner runner(host, fakeReaders(), tasks);
  // The newer file is given on the left, two hours ahead by its inner date, so the sides must be
  // exchanged. The texts share no word, which gives the question its 0%.
  const FileRef newer = files.make("nuovo.docx", QByteArray::number(T0.toMSecsSinceEpoch() + 7'200'000) + "|uno due tre");
  const FileRef older = files.make("vecchio.docx", QByteArray::number(T0.toMSecsSinceEpoch()) + "|quattro cinque");
  runner.state().setPending({newer, older});
  runner.start(newer, older);
  settle(runner);
  // Stops the test here when the count is wrong, because the lines below index the log up to 5.
  ASSERT_EQ(host.log.size(), 6) << host.log.join(" / ").toStdString();
  EXPECT_EQ(host.log[0], "busy:Leggo i documenti…");
  EXPECT_EQ(host.log[1], "busy:Cerco le differenze…");
  EXPECT_EQ(host.log[2], "idle");
  EXPECT_EQ(host.log[3], "ask:0");
  EXPECT_EQ(host.log[4], "landing");
  EXPECT_TRUE(host.log[5].startsWith("toast:Ho messo a destra la versione più recente, «nuovo.docx»"));
  // Answering no leads back to the landing view but leaves the exchanged sides, the slots and the
  // result in the state.
  EXPECT_EQ(runner.state().side(1)->file.name, "nuovo.docx");
  EXPECT_EQ(runner.state().pendingFile(1)->name, "nuovo.docx");
  EXPECT_EQ(runner.state().result()->hunks.size(), 1u);
}

TEST(ComparisonRunner, ManualOrderIsKeptAndSimilarTextsAreNotQuestioned) {
  TaskRunner tasks;
  Files files;
  RecordingHost host;
  ComparisonRunner runner(host, fakeReaders(), tasks);
  // The dates are those that cause a swap in the test above; the manual order alone keeps the
  // newer file on the left. Equal texts have similarity 1, so no question comes before the
  // comparison.
  runner.state().setManualOrder(true);
  const FileRef newer = files.make("nuovo.docx", QByteArray::number(T0.toMSecsSinceEpoch() + 7'200'000) + "|uno due tre");
  const FileRef older = files.make("vecchio.docx", QByteArray::number(T0.toMSecsSinceEpoch()) + "|uno due tre");
  runner.start(newer, older);
  settle(runner);
  EXPECT_EQ(host.log, (QStringList{"busy:Leggo i documenti…", "busy:Cerco le differenze…", "idle", "comparison"}));
  EXPECT_EQ(runner.state().side(0)->file.name, "nuovo.docx");
  EXPECT_DOUBLE_EQ(runner.state().result()->sim, 1.0);
}

TEST(ComparisonRunner, FailuresShowTheirMessageAndKeepTheState) {
  TaskRunner tasks;
  Files files;
  RecordingHost host;
  ComparisonRunner runner(host, fakeReaders(), tasks);
  runner.start(files.make("a.pdf", "uno"), files.make("rotto.pdf", "!"));
  settle(runner);
  EXPECT_EQ(host.log.last(), "toast:Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato.");
  EXPECT_EQ(host.lastWithFileName,
            "«rotto.pdf»: Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato.");
  EXPECT_TRUE(host.lastByUser);
  // a.pdf was readable, but one failed file is enough to leave both sides unset.
  EXPECT_FALSE(runner.state().side(0).has_value());

  host.log.clear();
  runner.start(files.make("a.pdf", "uno"), files.make("b.pdf", "uno due"));
  settle(runner);
  host.log.clear();
  // The comparison of a.pdf and b.pdf is in place by now. The unreadable file must not take the
  // place of b.pdf, and no "comparison" entry may follow the failure.
  runner.replaceSide(1, files.make("c.pdf", "!"));
  settle(runner);
  EXPECT_EQ(host.log, (QStringList{"busy:Leggo il documento…", "idle",
                                   "toast:Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato."}));
  EXPECT_EQ(runner.state().side(1)->file.name, "b.pdf");
}

TEST(ComparisonRunner, UnexpectedFailuresShowTheGeneralMessage) {
  TaskRunner tasks;
  Files files;
  RecordingHost host;
  SideReaders broken = fakeReaders();
  // Throws something other than a UserError: its text must not reach the user, and byUser must be
  // false.
  broken.loadPdf = [](const QByteArray &) -> DocumentModel {
    throw std::runtime_error("internal fault");
  };
  ComparisonRunner runner(host, broken, tasks);
  runner.start(files.make("a.pdf", "uno"), files.make("b.pdf", "due"));
  settle(runner);
  EXPECT_EQ(host.log.last(), "toast:Qualcosa è andato storto durante la lettura dei file.");
  EXPECT_FALSE(host.lastByUser);

  // Word files still load, since only the PDF reader is broken. That gives replaceSide a
  // comparison to work on, and its general message speaks of one file where that of start speaks
  // of files.
  runner.start(files.make("a.docx", "|uno"), files.make("b.docx", "|due"));
  settle(runner);
  host.log.clear();
  runner.replaceSide(0, files.make("c.pdf", "tre"));
  settle(runner);
  EXPECT_EQ(host.log.last(), "toast:Non riesco a leggere questo file.");
}

TEST(ComparisonRunner, ReplacingAndInvertingRerunWithTheirToasts) {
  TaskRunner tasks;
  Files files;
  RecordingHost host;
  ComparisonRunner runner(host, fakeReaders(), tasks);
  runner.start(files.make("a.pdf", "uno due"), files.make("b.pdf", "uno due tre"));
  settle(runner);
  host.log.clear();
  // Replacing a side also turns the manual order on, so the user's choice of place is not undone
  // by dates in later runs.
  runner.replaceSide(0, files.make("c.pdf", "uno"));
  settle(runner);
  EXPECT_EQ(host.log.last(), "toast:«c.pdf» ora è a sinistra");
  EXPECT_TRUE(runner.state().manualOrder());
  // c.pdf was on the left, so after the inversion the toast names it as the file on the right.
  runner.invert();
  settle(runner);
  EXPECT_EQ(host.log.last(), "toast:Ora a destra c'è «c.pdf»");
  EXPECT_EQ(runner.state().side(1)->file.name, "c.pdf");
}

TEST(ComparisonRunner, ANewerRequestWinsOverAnOlderOne) {
  Files files;
  RecordingHost host;
  Gate gate;
  TaskRunner tasks; // after the gate: it waits for the work the gate holds
  SideReaders slow = fakeReaders();
  const auto load = slow.loadPdf;
  slow.loadPdf = [load, &gate](const QByteArray &bytes) {
    // Only texts that begin with "lento" are held, so the first request waits at the gate while
    // the second can finish.
    if (bytes.startsWith("lento")) {
      gate.wait();
    }
    return load(bytes);
  };
  ComparisonRunner runner(host, slow, tasks);
  // Opens the gate on every way out, a failed ASSERT included. It is declared after tasks and so
  // runs before tasks is destroyed; otherwise that would wait for work nobody releases.
  const auto release = qScopeGuard([&gate] { gate.open(); });
  runner.start(files.make("a.pdf", "lento uno"), files.make("b.pdf", "lento due"));
  runner.start(files.make("c.pdf", "veloce uno"), files.make("d.pdf", "veloce due"));
  ASSERT_TRUE(waitUntil([&] { return host.log.contains("comparison"); }));
  // The older request finishes only now, after the newer one is on screen.
  gate.open();
  settle(runner);
  EXPECT_EQ(runner.state().side(0)->file.name, "c.pdf");
  // The first request's late results must neither replace the sides nor show a second comparison.
  EXPECT_EQ(host.log.count("comparison"), 1);
}

TEST(ComparisonRunner, ACancelledComparisonStopsAtItsNextStepAndIsNeverShown) {
  Files files;
  RecordingHost host;
  Gate gate;
  TaskRunner tasks; // after the gate: it waits for the work the gate holds
  std::atomic<int> compared{0};
  std::atomic<bool> held{false};
  SideReaders readers = fakeReaders();
  const auto build = readers.buildDocxModel;
  // Building the rejected view is the older request's long step.
  readers.buildDocxModel = [build, &gate, &held](const WordPackage &p, RevisionMode mode) {
    // The first run below asks for the accepted view on both sides, so nothing is held until a
    // side is set to Reject.
    if (mode == RevisionMode::Reject) {
      held = true;
      gate.wait();
    }
    return build(p, mode);
  };
  // Counts the comparisons that get this far, which tells whether a request was stopped before
  // this step.
  readers.addVisualHunks = [&compared](ComparisonResult &, const DocumentModel &,
                                       const DocumentModel &) { ++compared; };
  ComparisonRunner runner(host, readers, tasks);
  const auto release = qScopeGuard([&gate] { gate.open(); });
  runner.start(files.make("a.docx", "|uno due"), files.make("b.docx", "|uno tre"));
  settle(runner);
  // The baseline: one full comparison, with nothing held.
  ASSERT_EQ(compared.load(), 1);
  host.log.clear();

  runner.state().setMode(0, RevisionMode::Reject);
  runner.run();
  // Waits until the older request is really inside its step; changing the mode back sooner could
  // cancel it before it began, and the test would prove less.
  ASSERT_TRUE(waitUntil([&] { return held.load(); }));
  runner.state().setMode(0, RevisionMode::Accept);
  runner.run();
  // The newer comparison is on screen while the older one is still held in its step.
  ASSERT_TRUE(waitUntil([&] { return host.log.contains("comparison"); }));
  gate.open();
  settle(runner);
  // One for the first run and one for the newer request. Had the older one gone on after the gate
  // opened, the count would be 3.
  EXPECT_EQ(compared.load(), 2) << "the older comparison stopped before comparing";
  EXPECT_EQ(host.log.count("comparison"), 1);
  EXPECT_EQ(runner.state().side(0)->mode, RevisionMode::Accept);
}

} // namespace
} // namespace tessaro
