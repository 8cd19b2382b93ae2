/*
 * Exercises saveOutputFile and throwWriteError against real files, links, pipes and devices,
 * checking both the message shown to the user and what is left on disk. Each fixture test works in
 * the subfolder x of its own temporary folder, made current so that targets can be given as
 * relative names. A save goes through refusalOf where a refusal is expected, which turns the
 * exception into comparable text, and is called directly where it should succeed. Listing the
 * folder afterwards shows whether a stray file was left beside the target.
 */
#include "core/output_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// Failures show texts, not their UTF-16 units.
inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }

namespace tessaro {
namespace {

// An absent file gives the marker and an empty one gives "", so a check for empty contents also
// proves that the file exists.
QByteArray contents(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A failed ASSERT_TRUE returns from this helper only; the calling test carries on with its next
// line.
void put(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Only OutputRefused is caught, so another exception fails the test by itself. The final marker
// makes an unexpected success show up as a readable mismatch.
QString refusalOf(const OutputTarget &target, const QByteArray &bytes = "new") {
  try {
    saveOutputFile(target, bytes);
  } catch (const OutputRefused &e) {
    return e.message();
  }
  return QStringLiteral("<written>");
}


// Root bypasses the permission bits, and it is the effective user that the system checks.
bool isRoot() { return ::geteuid() == 0; }

// The folder a test works in, entered for relative names and left afterwards.
class OutputFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("x")));
    m_before = QDir::currentPath();
    QDir::setCurrent(m_dir.filePath(QStringLiteral("x")));
  }
  // Runs before m_dir is destroyed and its tree removed, so the process is not left standing in a
  // deleted folder.
  void TearDown() override { QDir::setCurrent(m_before); }
  QString path(const QString &name) const { return m_dir.filePath(name); }
  // Hidden brings in dot files and System brings in pipes and dangling links, which the listing
  // would otherwise leave out.
  QStringList entries(const QString &folder) const {
    return QDir(path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

private:
  QTemporaryDir m_dir;
  QString m_before;
};

TEST_F(OutputFileTest, NeverReplacesAComparedFileUnderAnySpelling) {
  const QString b = path(QStringLiteral("x/B.docx"));
  put(b, "original");
  put(path(QStringLiteral("x/A.docx")), "left");
  ASSERT_EQ(::symlink(QFile::encodeName(b).constData(),
                      QFile::encodeName(path(QStringLiteral("x/link.docx"))).constData()),
            0);
  // A hard link has no target path to resolve: it shares only the file's identity with B.docx, so
  // comparing resolved names would not catch it.
  ASSERT_EQ(::link(QFile::encodeName(b).constData(),
                   QFile::encodeName(path(QStringLiteral("x/hard.docx"))).constData()),
            0);
  const struct {
    const char *out;
    const char *input; // as the user named it
  } cases[] = {
      {"B.docx", "B.docx"},           {"./B.docx", "B.docx"},     {"../x/B.docx", "B.docx"},
      {"B.docx", "../x/./B.docx"},    {"link.docx", "B.docx"},    {"B.docx", "link.docx"},
      {"hard.docx", "B.docx"},        {".//B.docx", "./B.docx"},
  };
  for (const auto &c : cases) {
    const QString out = QString::fromUtf8(c.out);
    // The compared file under test comes second, after A.docx, so looking at the first input alone
    // is not enough. The message must quote the output as it was typed, not its resolved path.
    EXPECT_EQ(refusalOf({out, {}, {QStringLiteral("A.docx"), QString::fromUtf8(c.input)}}),
              QStringLiteral("«%1» è uno dei file confrontati: scegli un altro nome per il "
                             "risultato.")
                  .arg(out))
        << c.out << " for " << c.input;
    EXPECT_EQ(contents(b), "original") << c.out;
  }
  EXPECT_EQ(entries(QStringLiteral("x")).size(), 4); // no temporary file left behind
}

TEST_F(OutputFileTest, OnlyAnOrdinaryFileOrANewNameIsReplaced) {
  ASSERT_TRUE(QDir(path(QStringLiteral("x"))).mkdir(QStringLiteral("cartella.pdf")));
  // Opening a pipe for writing normally waits for a reader, so a save that opened it before
  // checking its type could hang here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("x/tubo.pdf"))).constData(), 0600), 0);
  // Both link targets are relative to the folder holding the link. Nothing creates manca.pdf, and
  // the check further down proves that the save did not create it through the link.
  ASSERT_EQ(::symlink("manca.pdf", "vuoto.pdf"), 0);
  ASSERT_EQ(::symlink("cartella.pdf", "alla-cartella.pdf"), 0);
  const QString notOrdinary = QStringLiteral(": non è un file ordinario (è un dispositivo, una pipe "
                                             "o un socket).");
  const struct {
    const char *out;
    QString reason;
  } cases[] = {
      {"cartella.pdf", QStringLiteral(": c'è una cartella con questo nome.")},
      {"alla-cartella.pdf", QStringLiteral(": c'è una cartella con questo nome.")},
      {"tubo.pdf", notOrdinary},
      {"vuoto.pdf", QStringLiteral(": è un collegamento a un file che non esiste.")},
      {"manca/out.pdf", QStringLiteral(": la sua cartella non esiste.")},
      {"tubo.pdf/out.pdf", QStringLiteral(": la sua cartella non esiste.")},
  };
  // In the last case the parent exists but is a pipe, and the message is the same as for a missing
  // folder.
  for (const auto &c : cases) {
    EXPECT_EQ(refusalOf({QString::fromUtf8(c.out), {}, {}}),
              QStringLiteral("Non riesco a scrivere «%1»").arg(QString::fromUtf8(c.out)) + c.reason)
        << c.out;
  }
  struct stat fifo {};
  ASSERT_EQ(::lstat("tubo.pdf", &fifo), 0);
  EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
  EXPECT_FALSE(QFile::exists(QStringLiteral("manca.pdf")));
  EXPECT_EQ(entries(QStringLiteral("x")).size(), 4);
  // The system's devices are refused before anything is written beside them.
  for (const char *device : {"/dev/null", "/dev/full", "/dev/zero"}) {
    struct stat before {};
    // A device that is absent or is not a character device on this machine is passed over.
    if (::lstat(device, &before) != 0 || !S_ISCHR(before.st_mode)) {
      continue;
    }
    EXPECT_EQ(refusalOf({QString::fromUtf8(device), {}, {}}),
              QStringLiteral("Non riesco a scrivere «%1»").arg(QString::fromUtf8(device)) +
                  notOrdinary);
    struct stat after {};
    ASSERT_EQ(::lstat(device, &after), 0);
    // Type, inode and device number together show that the node is the same one, not a new file
    // put under its name.
    EXPECT_TRUE(S_ISCHR(after.st_mode) && after.st_ino == before.st_ino &&
                after.st_rdev == before.st_rdev)
        << device;
  }
}

TEST_F(OutputFileTest, ReplacesWholeKeepingTheModeAndFollowingALink) {
  put(path(QStringLiteral("x/out.pdf")), "old");
  ASSERT_TRUE(QFile::setPermissions(QStringLiteral("out.pdf"), QFileDevice::ReadOwner |
                                                                   QFileDevice::WriteOwner |
                                                                   QFileDevice::ReadGroup));
  saveOutputFile({QStringLiteral("out.pdf"), {}, {}}, "new");
  EXPECT_EQ(contents(QStringLiteral("out.pdf")), "new");
  // Qt reports the current user's rights as well as the owner's, so the 0640 set above reads back
  // with the two User flags added.
  EXPECT_EQ(QFile::permissions(QStringLiteral("out.pdf")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                QFileDevice::WriteUser | QFileDevice::ReadGroup);
  // A link keeps being a link; the file it leads to gets the new contents.
  ASSERT_EQ(::symlink("out.pdf", "via.pdf"), 0);
  saveOutputFile({QStringLiteral("via.pdf"), {}, {}}, "through the link");
  EXPECT_TRUE(QFileInfo(QStringLiteral("via.pdf")).isSymLink());
  EXPECT_EQ(contents(QStringLiteral("out.pdf")), "through the link");
  saveOutputFile({QStringLiteral("nuovo.pdf"), {}, {}}, "");
  EXPECT_EQ(contents(QStringLiteral("nuovo.pdf")), "");
  // The listing is sorted by name, so the expected order is fixed, and a leftover temporary file
  // would make it longer.
  EXPECT_EQ(entries(QStringLiteral("x")),
            (QStringList{QStringLiteral("nuovo.pdf"), QStringLiteral("out.pdf"),
                         QStringLiteral("via.pdf")}));
}

TEST_F(OutputFileTest, PermissionsAreToldAndTheOldFileStays) {
  if (isRoot()) {
    GTEST_SKIP() << "permissions do not bind this user";
  }
  put(path(QStringLiteral("x/sola-lettura.pdf")), "kept");
  // The folder stays writable, so a rename over the file would succeed; the refusal has to come
  // from the file's own mode.
  ASSERT_TRUE(QFile::setPermissions(QStringLiteral("sola-lettura.pdf"), QFileDevice::ReadOwner));
  EXPECT_EQ(refusalOf({QStringLiteral("sola-lettura.pdf"), {}, {}}),
            "Non riesco a scrivere «sola-lettura.pdf»: il file è di sola lettura.");
  EXPECT_EQ(contents(QStringLiteral("sola-lettura.pdf")), "kept");
  ASSERT_TRUE(QDir().mkdir(QStringLiteral("chiusa")));
  put(path(QStringLiteral("x/chiusa/out.pdf")), "kept");
  // Read and execute still let the test reach and read out.pdf, but no entry can be created or
  // renamed in the folder. The file is therefore put there first.
  ASSERT_TRUE(QFile::setPermissions(QStringLiteral("chiusa"),
                                    QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  EXPECT_EQ(refusalOf({QStringLiteral("chiusa/out.pdf"), {}, {}}),
            "Non riesco a scrivere «chiusa/out.pdf»: non hai il permesso di scrivere nella sua "
            "cartella.");
  EXPECT_EQ(contents(QStringLiteral("chiusa/out.pdf")), "kept");
  // Write permission is given back so that the temporary folder can be removed with its contents.
  QFile::setPermissions(QStringLiteral("chiusa"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
  EXPECT_EQ(entries(QStringLiteral("x/chiusa")), QStringList{QStringLiteral("out.pdf")});
}

TEST(OutputFileErrors, EverySystemErrorNamesTheFileAndTheReason) {
  const struct {
    int error;
    const char *shown;
  } cases[] = {
      {ENOSPC, "Non riesco a scrivere «x.pdf»: il disco è pieno."},
      {EDQUOT, "Non riesco a scrivere «x.pdf»: il disco è pieno."},
      {EROFS, "Non riesco a scrivere «x.pdf»: il disco è di sola lettura."},
      {EACCES, "Non riesco a scrivere «x.pdf»: non hai il permesso di scrivere nella sua cartella."},
      {ENOENT, "Non riesco a scrivere «x.pdf»: la sua cartella non esiste."},
      {EISDIR, "Non riesco a scrivere «x.pdf»: c'è una cartella con questo nome."},
      {ENAMETOOLONG, "Non riesco a scrivere «x.pdf»: il nome è troppo lungo."},
      {EIO, "Non riesco a scrivere «x.pdf»."},
  };
  for (const auto &c : cases) {
    try {
      // The path written to and the name shown differ here: the message must carry x.pdf, not the
      // temporary path. With EIO it ends after the name, with no reason.
      throwWriteError({QStringLiteral("/tmp/.x.pdf.tmp"), QStringLiteral("x.pdf"), {}}, c.error);
      // Without this, a call that returned normally would pass unnoticed; being non-fatal, it lets
      // the remaining errors be tried.
      ADD_FAILURE() << "nothing thrown";
    } catch (const OutputRefused &e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.shown)) << c.error;
    }
  }
}

} // namespace
} // namespace tessaro
