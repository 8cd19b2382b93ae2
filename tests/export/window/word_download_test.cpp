// The Word download from the window: the veil while the file is made, the file in place, the
// toast when it cannot be made.
#include "shell/word_download.h"

#include "shell/main_window.h"
#include "support/docx_builder.h"
#include "ui/busy_veil.h"
#include "ui/toast.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Compares a text file with a Word file in a real main window, then saves the result through
// WordDownload and checks what the user sees and what is on disk. The fixture writes both files to
// a temporary directory, and compare() opens them and waits for a settled result, which a download
// needs before it starts. Each test then calls saveTo, waits for finished and looks at the veil,
// the toast and the files. WAIT_MS is the limit for each wait.
constexpr int WAIT_MS = 10000;

SideReaders wordAndText() {
  SideReaders r;
  r.loadDocx = [](const QByteArray &b) { return loadDocx(b); };
  r.buildDocxModel = [](const WordPackage &p, RevisionMode m) { return buildDocxModel(p, m); };
  r.acceptText = true;
  return r;
}

// The size is read from disk, so the file must be written and closed before this is called.
FileRef fileAt(const QString &path) {
  const QFileInfo info(path);
  return {info.fileName(), info.size(), QString(), 0, info.absoluteFilePath()};
}

class WordDownloadTest : public ::testing::Test {
protected:
  WordDownloadTest()
      : store(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat),
        window(wordAndText(), store) {
    window.resize(1200, 800);
    // A child widget counts as visible only when its window is shown, and the tests ask that of
    // the veil.
    window.show();
  }

  void compare() {
    QFile a(dir.filePath(QStringLiteral("a.txt")));
    a.open(QIODevice::WriteOnly);
    a.write("one two three\n");
    a.close();
    QFile b(dir.filePath(QStringLiteral("Nuovo.docx")));
    b.open(QIODevice::WriteOnly);
    b.write(test::minimalDocx(QStringLiteral("<w:p><w:r><w:t>one 2 three</w:t></w:r></w:p>")));
    b.close();
    // Set before opening, so that a.txt stays the original and Nuovo.docx the new version; the
    // rejected view checked later depends on it.
    window.runner().state().setManualOrder(true);
    window.openFiles(fileAt(a.fileName()), fileAt(b.fileName()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.runner().state().result().has_value() && window.isSettled(); }, WAIT_MS));
  }

  // Declaration order matters: the settings file lies in dir and the window uses store.
  // Destruction runs the other way, so the window goes before its settings and the directory last.
  QTemporaryDir dir;
  QSettings store;
  MainWindow window;
};

TEST_F(WordDownloadTest, SavesTheFileUnderTheVeil) {
  compare();
  WordDownload download(window);
  EXPECT_EQ(download.note(), "La nuova versione, con le differenze da accettare o rifiutare");
  // The spy has to be listening before saveTo, or an early signal would be missed.
  QSignalSpy finished(&download, &WordDownload::finished);
  const QString out = dir.filePath(QStringLiteral("out.docx"));
  download.saveTo(out);
  // No event loop runs between saveTo and this check, so the veil must already be up when saveTo
  // returns.
  EXPECT_TRUE(window.busyVeil()->isVisible());
  EXPECT_EQ(window.busyVeil()->text(), "Preparo il file Word…");
  ASSERT_TRUE(finished.wait(WAIT_MS));
  EXPECT_TRUE(finished.front().front().toBool());
  EXPECT_FALSE(window.busyVeil()->isVisible());
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Rejecting the differences in the saved file has to give back the text of a.txt.
  EXPECT_EQ(buildDocxModel(*loadDocx(f.readAll()), RevisionMode::Reject).text,
            "one two three\n");
}

TEST_F(WordDownloadTest, AFailureIsToldAndLeavesNoFile) {
  compare();
  // The bytes are taken before the attempts, one of which aims at this very file.
  const QByteArray newVersion = [&] {
    QFile f(dir.filePath(QStringLiteral("Nuovo.docx")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  // Refused before any work when the name is one of the compared files or no place for a file.
  const struct {
    QString out;
    const char *toast;
  } cases[] = {
      {dir.filePath(QStringLiteral("missing/out.docx")),
       "Non riesco a scrivere «out.docx»: la sua cartella non esiste."},
      {dir.filePath(QStringLiteral("Nuovo.docx")),
       "«Nuovo.docx» è uno dei file confrontati: scegli un altro nome per il risultato."},
      {dir.filePath(QStringLiteral("./a.txt")),
       "«a.txt» è uno dei file confrontati: scegli un altro nome per il risultato."},
      {dir.path(), "Non riesco a scrivere «%1»: c'è una cartella con questo nome."},
  };
  for (const auto &c : cases) {
    WordDownload download(window);
    QSignalSpy finished(&download, &WordDownload::finished);
    download.saveTo(c.out);
    // A refusal may signal while saveTo is still running. Waiting then would look for a second
    // signal and time out, so the spy is checked first.
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(WAIT_MS)) << c.toast;
    EXPECT_FALSE(finished.front().front().toBool());
    EXPECT_FALSE(window.busyVeil()->isVisible());
    const QString toast = QString::fromUtf8(c.toast);
    EXPECT_EQ(window.toastView()->message(),
              toast.contains(u"%1") ? toast.arg(QFileInfo(c.out).fileName()) : toast);
  }
  // The missing folder must not have been created along the way either.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing/out.docx"))));
  QFile kept(dir.filePath(QStringLiteral("Nuovo.docx")));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), newVersion);
}

} // namespace
} // namespace tessaro
