// `tessaro-cli export-pdf` as scripts use it: the file in place and exit 0, or exit 2 with the
// one message and nothing left under the chosen name.
#include "core/limits.h"
#include "pdf/pdf_writer.h"
#include "support/docx_builder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tessaro::test::PdfWriter;
using tessaro::test::textAt;

// Runs the command line program as a child process and judges it by its exit code, its stderr text
// and the files it leaves on disk. Each test makes its own temporary directory, writes and closes
// the inputs it builds, then passes the arguments after the subcommand to exportPdf and checks the
// Finished that comes back. Inputs are the stored PDF pair A and B, or PDF and Word files
// assembled in memory so that reading or paginating them must leave something out. Messages are
// matched against their Italian wording, so rewording one in the program means changing it here
// too.
struct Finished {
  int exit = -1;
  QString err;
};

Finished exportPdf(const QStringList &args) {
  QProcess p;
  // The program is looked up beside the test binary, so both must be built into the same
  // directory. The path comes from Qt's application object, which has to exist before the first
  // call.
  p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessaro-cli"),
          QStringList{QStringLiteral("export-pdf")} + args);
  // A timeout is recorded as a failure but does not stop the function, so the caller's own checks
  // still run and print what stderr held.
  EXPECT_TRUE(p.waitForFinished(120'000));
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

const QString A = QStringLiteral(TESSARO_TEST_DATA "/pdf/two_columns_a.pdf");
const QString B = QStringLiteral(TESSARO_TEST_DATA "/pdf/two_columns_b.pdf");

TEST(ExportPdfCommand, WritesTheFileOrFailsWithTheCatalogueMessage) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("confronto.pdf"));
  const Finished ok = exportPdf({A, B, out, QStringLiteral("--layout"), QStringLiteral("both")});
  EXPECT_EQ(ok.exit, 0) << ok.err.toStdString();
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5) == "%PDF-");

  // The folder "nessuna" is never created in the temporary directory, so the target cannot be
  // opened for writing although both inputs are good.
  const QString missing = dir.filePath(QStringLiteral("nessuna/cartella.pdf"));
  const Finished failed =
      exportPdf({A, B, missing, QStringLiteral("--layout"), QStringLiteral("redline")});
  EXPECT_EQ(failed.exit, 2);
  // Trimming drops the final newline, and matching the end lets the program put a prefix before
  // the message.
  EXPECT_TRUE(failed.err.trimmed().endsWith(
      QStringLiteral("Non riesco a scrivere «%1»: la sua cartella non esiste.").arg(missing)))
      << failed.err.toStdString();
  EXPECT_FALSE(QFile::exists(missing));
  // Listing the directory, rather than testing one name, also catches a partial file left there
  // under another name. The first export has to be the sole entry.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("confronto.pdf")});
}

// One page of text that also draws forms nested far deeper than the reader follows.
QByteArray pageWithFormsTooDeep() {
  PdfWriter w;
  const auto form = [](const QByteArray &resources, const QByteArray &draw) {
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 300 400] /Resources << " + resources +
           " >> /Length " + QByteArray::number(draw.size()) + " >>\nstream\n" + draw +
           "\nendstream";
  };
  // The chain is built from the inside out, because a form can name only an object whose number is
  // already known. The innermost form fills a rectangle; the 99 passes of the loop each wrap the
  // previous form, making 100 levels. Every level can reuse the name /Fm since each form looks it
  // up in its own resources.
  int inner = w.add(form({}, "0 0 10 10 re f"));
  for (int k = 1; k < 100; ++k) {
    inner = w.add(form("/XObject << /Fm " + QByteArray::number(inner) + " 0 R >>", "/Fm Do"));
  }
  const int font = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  // The text comes first and the outermost form after it, so the page has readable words as well
  // as the part that goes too deep.
  const QByteArray draw = textAt(20, 50, 12, "testo della pagina") + "q /Fm Do Q";
  const int content = w.add("<< /Length " + QByteArray::number(draw.size()) + " >>\nstream\n" +
                            draw + "\nendstream");
  const int page = w.add("<< /Type /Page /Parent " + QByteArray::number(w.pagesObject()) +
                         " 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 " +
                         QByteArray::number(font) + " 0 R >> /XObject << /Fm " +
                         QByteArray::number(inner) + " 0 R >> >> /Contents " +
                         QByteArray::number(content) + " 0 R >>");
  w.setKids(QByteArray::number(page) + " 0 R", 1);
  return w.finish();
}

// What reading a side left out is told on stderr, with the file it is about, and the export goes on.
TEST(ExportPdfCommand, TellsTheComparisonNotesOnStderr) {
  QTemporaryDir dir;
  const QString partial = dir.filePath(QStringLiteral("parziale.pdf"));
  QFile file(partial);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(pageWithFormsTooDeep());
  // Closing flushes the bytes to disk; the child process opens the file by its path and would
  // otherwise risk reading it incomplete.
  file.close();
  const QString out = dir.filePath(QStringLiteral("confronto.pdf"));
  const Finished r = exportPdf({A, partial, out, QStringLiteral("--layout"), QStringLiteral("both")});
  EXPECT_EQ(r.exit, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("parziale.pdf: Pagine lette solo in parte perché un "
                                            "oggetto illeggibile è stato tralasciato: 1.\n")))
      << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(out));
}

// A Word file with a header whose stored checksum does not match its data.
QByteArray wordWithDamagedHeader() {
  tessaro::test::DocxParts spec;
  spec.body = QStringLiteral(R"(<w:p><w:r><w:t>Corpo del documento</w:t></w:r></w:p>)"
                             R"(<w:sectPr><w:headerReference w:type="default" r:id="h"/></w:sectPr>)");
  spec.docRels = QStringLiteral(R"(<Relationship Id="h" Type="t" Target="header1.xml"/>)");
  spec.extra = {{QStringLiteral("word/header1.xml"),
                 QByteArray("<w:hdr ") + tessaro::test::WORD_NAMESPACES +
                     "><w:p><w:r><w:t>Testata</w:t></w:r></w:p></w:hdr>"}};
  QByteArray file = tessaro::test::minimalDocx(spec);
  // A zip archive ends with its central directory, so the last occurrence of the name is the one
  // in that directory. The name follows a fixed header of 46 bytes, and stepping back over it
  // gives the start of the entry.
  const qsizetype central = file.lastIndexOf("word/header1.xml") - 46;
  // The CRC-32 field starts 16 bytes into the central entry. Flipping one bit there makes the
  // checksum wrong while the header's data and the rest of the archive stay as they were.
  file[central + 16] = static_cast<char>(file[central + 16] ^ 1);
  return file;
}

// Each paragraph on a page of its own, one page past the pages drawn apart.
QByteArray wordPastThePageLimit() {
  QString body;
  // The bound is inclusive: with a limit of 2000, k runs from 0 to 2000 and yields 2001
  // paragraphs.
  for (int k = 0; k <= tessaro::limits::PAGINATE_MAX_PAGES; ++k) {
    body += QStringLiteral(R"(<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>pagina %1</w:t></w:r></w:p>)")
                .arg(k);
  }
  return tessaro::test::minimalDocx(body);
}

// What the pages cannot show as the file does is told on stderr too, and the export goes on.
TEST(ExportPdfCommand, TellsWhatTheWordPagesLeaveOutOnStderr) {
  const struct {
    const char *name;
    QByteArray file;
    const char *note;
  } cases[] = {
      {"danneggiato.docx", wordWithDamagedHeader(),
       "danneggiato.docx: Il file Word è danneggiato: le parti illeggibili sono state "
       "tralasciate: word/header1.xml.\n"},
      {"lungo.docx", wordPastThePageLimit(),
       "lungo.docx: Il documento supera le 2.000 pagine: tutto ciò che segue la pagina 2.000 è "
       "sull'ultima pagina.\n"},
  };
  QTemporaryDir dir;
  const QString original = dir.filePath(QStringLiteral("originale.docx"));
  QFile plain(original);
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.write(tessaro::test::minimalDocx(QStringLiteral("<w:p><w:r><w:t>Corpo</w:t></w:r></w:p>")));
  plain.close();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.file);
    file.close();
    const QString out = dir.filePath(QStringLiteral("confronto.pdf"));
    // The special file goes second, as the new version, and the layout "new" prints that side, so
    // the note concerns pages that are really exported.
    const Finished r =
        exportPdf({original, path, out, QStringLiteral("--layout"), QStringLiteral("new")});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    // The notes hold accented letters and need UTF-8 decoding, unlike the plain ASCII file names
    // above. Searching within stderr allows other notes beside the expected one.
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.note))) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(out));
  }
}

TEST(ExportPdfCommand, RefusesAMissingOrUnknownLayout) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("x.pdf"));
  // Both inputs exist and the output folder is writable, so the layout is the one thing wrong:
  // left out in the first case, an unknown word in the second.
  for (const QStringList &args :
       {QStringList{A, B, out},
        QStringList{A, B, out, QStringLiteral("--layout"), QStringLiteral("tutto")}}) {
    const Finished r = exportPdf(args);
    EXPECT_EQ(r.exit, 2);
    EXPECT_FALSE(QFile::exists(out));
  }
}

} // namespace
