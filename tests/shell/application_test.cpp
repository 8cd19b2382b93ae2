#include "shell/application.h"

#include "shell/main_window.h"
#include "ui/toast.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Files named when the window starts: the toast names those that cannot be read, and a file that
// can waits in its slot instead of a card for a file that is not there.
TEST(GivenFiles, AFileThatCannotBeReadIsNamedInAToast) {
  QTemporaryDir dir;
  QFile good(dir.filePath(QStringLiteral("contratto.docx")));
  ASSERT_TRUE(good.open(QIODevice::WriteOnly));
  good.close();
  QDir(dir.path()).mkdir(QStringLiteral("cartella"));

  const GivenFiles given = checkGivenFiles(
      {dir.filePath(QStringLiteral("manca.docx")), dir.filePath(QStringLiteral("contratto.docx"))});
  EXPECT_FALSE(given.files[0]);
  ASSERT_TRUE(given.files[1]);
  EXPECT_EQ(given.files[1]->name, QStringLiteral("contratto.docx"));

  QSettings store(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  MainWindow window(SideReaders{}, store);
  openGivenFiles(window, given);
  EXPECT_EQ(window.toastView()->message(), QStringLiteral("Non trovo il file «manca.docx»."));
  EXPECT_FALSE(window.runner().state().pendingFile(0));
  ASSERT_TRUE(window.runner().state().pendingFile(1));
  EXPECT_FALSE(window.intake().startIsPending());

  const GivenFiles folder = checkGivenFiles({dir.filePath(QStringLiteral("cartella"))});
  EXPECT_EQ(folder.problems, QStringList{QStringLiteral("«cartella» è una cartella, non un file.")});
  // one readable file waits on the left for the second
  const GivenFiles one = checkGivenFiles({dir.filePath(QStringLiteral("contratto.docx"))});
  EXPECT_TRUE(one.files[0]);
  EXPECT_TRUE(one.problems.isEmpty());
}

} // namespace
} // namespace tessaro
