// tessaro-cli as scripts use it: the real program on the bundled samples.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

// Failures show texts, not their UTF-16 units.
inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }

namespace {

struct Outcome {
  int code = -1;
  QByteArray out;
  QString err;
  bool crashed = false;
};

Outcome finished(QProcess &p) {
  EXPECT_TRUE(p.waitForFinished(60'000));
  return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError()),
          p.exitStatus() == QProcess::CrashExit};
}

Outcome run(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  return finished(p);
}

Outcome cli(const QStringList &args) { return run(QStringLiteral(TESSARO_CLI), args); }

QString sample(const char *name) { return QStringLiteral(SAMPLES_DIR "/") + QString::fromUtf8(name); }

// Files of a test, made in a folder of their own.
class Scratch {
public:
  QString write(const QString &name, const QByteArray &bytes) const {
    QFile f(path(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
  }
  QString copy(const char *sampleName, const QString &name, qsizetype keep = -1) const {
    QFile f(sample(sampleName));
    f.open(QIODevice::ReadOnly);
    return write(name, f.read(keep < 0 ? f.size() : keep));
  }
  QString folder(const QString &name) const {
    QDir(m_dir.path()).mkpath(name);
    return path(name);
  }
  QString path(const QString &name) const { return m_dir.filePath(name); }
  QString root() const { return m_dir.path(); }

private:
  QTemporaryDir m_dir;
};

// A message meant for a person: one line, nothing from the log.
void expectOneLine(const Outcome &o) {
  EXPECT_EQ(o.err.count(u'\n'), 1) << o.err.toStdString();
}

QJsonObject json(const Outcome &o) { return QJsonDocument::fromJson(o.out).object(); }

TEST(CliCompare, ReportsTheRevisionsOfTheSampleContract) {
  const Outcome o = cli({"compare", sample("contratto-originale.docx"),
                         sample("contratto-rivisto.docx"), "--json"});
  ASSERT_EQ(o.code, 1) << o.err.toStdString();
  const QJsonObject r = json(o);
  EXPECT_EQ(r["left"]["kind"], "docx");
  EXPECT_EQ(r["right"]["revs"]["count"], 11);
  EXPECT_EQ(r["right"]["revs"]["authors"], QJsonArray({"Avv. Giulia Rossi"}));
  EXPECT_EQ(r["right"]["date"], "2026-03-10T17:25:00.000Z");
  QStringList types;
  for (const QJsonValue h : r["hunks"].toArray()) {
    types << h["type"].toString();
    if (h["type"] == "move") {
      EXPECT_TRUE(h["partner"].isDouble());
    }
  }
  EXPECT_EQ(types.count(QStringLiteral("move")), 2);
  EXPECT_TRUE(types.contains(QStringLiteral("mod")));
  EXPECT_GT(r["sim"].toDouble(), 0.5);
}

TEST(CliCompare, RejectingTheRevisionsGivesBackTheOriginal) {
  const Outcome o = cli({"compare", sample("contratto-originale.docx"),
                         sample("contratto-rivisto.docx"), "--right-mode", "reject"});
  EXPECT_EQ(o.code, 0) << o.err.toStdString();
  EXPECT_TRUE(o.out.contains("I due testi sono identici"));
  // one file against itself, its revisions rejected on one side only
  const Outcome self = cli({"compare", sample("contratto-rivisto.docx"),
                            sample("contratto-rivisto.docx"), "--left-mode", "reject"});
  EXPECT_EQ(self.code, 1) << self.err.toStdString();
}

TEST(CliCompare, AWordFileAndItsPdfShareTheirText) {
  const Outcome o = cli({"compare", sample("contratto-rivisto.docx"),
                         sample("contratto-rivisto.pdf"), "--json"});
  ASSERT_LE(o.code, 1) << o.err.toStdString();
  const QJsonObject r = json(o);
  EXPECT_EQ(r["right"]["kind"], "pdf");
  EXPECT_GT(r["sim"].toDouble(), 0.95);
}

TEST(CliCompare, ByDatePutsTheNewerFileOnTheRight) {
  const Outcome kept = cli({"compare", sample("contratto-rivisto.docx"),
                            sample("contratto-originale.docx"), "--json"});
  const QJsonObject k = json(kept);
  EXPECT_EQ(k["right"]["name"], "contratto-originale.docx");
  const Outcome swapped = cli({"compare", sample("contratto-rivisto.docx"),
                               sample("contratto-originale.docx"), "--json", "--by-date"});
  const QJsonObject s = json(swapped);
  EXPECT_EQ(s["right"]["name"], "contratto-rivisto.docx");
  EXPECT_TRUE(swapped.err.contains("«contratto-rivisto.docx»")) << swapped.err.toStdString();
}

TEST(CliCompare, RefusesFilesWithTheCatalogueTexts) {
  Scratch dir;
  const auto write = [&](const char *name, const QByteArray &bytes) {
    return dir.write(QString::fromUtf8(name), bytes);
  };
  const QString good = sample("contratto-originale.docx");
  const struct {
    QString file;
    const char *message;
  } cases[] = {
      {write("vecchio.doc", "x"),
       "«vecchio.doc»: I file .doc non sono supportati: salvali come .docx da Word."},
      {write("foto.png", "x"), "«foto.png» non è un file .docx o .pdf."},
      {write("rotto.docx", "not a zip"),
       "«rotto.docx»: Il file non è un documento Word valido (.docx)."},
      // a page without text, as a scan without a text layer; the damaged cross-reference table
      // is repaired on opening
      {write("scansione.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                              "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                              "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> endobj\n"
                              "trailer << /Root 1 0 R >>\n%%EOF\n"),
       "«scansione.pdf» non contiene testo selezionabile: probabilmente è una scansione. Usa --ocr "
       "per riconoscerne il testo."},
      {write("rotto.pdf", "%PDF-1.4 garbage"),
       "«rotto.pdf»: Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato."},
  };
  for (const auto &c : cases) {
    const Outcome o = cli({"compare", good, c.file});
    EXPECT_EQ(o.code, 2) << c.message;
    EXPECT_EQ(o.err.trimmed(), QString::fromUtf8(c.message));
  }
  EXPECT_EQ(cli({"compare", good}).code, 2);
  EXPECT_EQ(cli({"compare", good, good, "--left-mode", "maybe"}).code, 2);
}

// Macro-enabled documents and templates are Word packages too (their macros are never run).
TEST(CliCompare, ReadsWordPackagesUnderTheirOtherNames) {
  Scratch dir;
  for (const char *name : {"modello.dotx", "macro.docm", "modello-macro.dotm"}) {
    const QString file = dir.copy("contratto-originale.docx", QString::fromUtf8(name));
    const Outcome o = cli({"compare", file, sample("contratto-originale.docx"), "--json"});
    EXPECT_EQ(o.code, 0) << name << ": " << o.err.toStdString();
    const QJsonObject r = json(o);
    EXPECT_EQ(r["left"]["kind"], "docx") << name;
  }
}

TEST(CliDump, DescribesAWordPackage) {
  const Outcome o = cli({"dump", sample("contratto-rivisto.docx"), "--json"});
  ASSERT_EQ(o.code, 0) << o.err.toStdString();
  const QJsonObject r = json(o);
  EXPECT_EQ(r["kind"], "docx");
  EXPECT_EQ(r["header"], "word/header1.xml");
  EXPECT_TRUE(r["text"].toString().contains("ventiquattro mesi"));
  const Outcome rejected = cli({"dump", sample("contratto-rivisto.docx"), "--json", "--mode", "reject"});
  const QJsonObject rj = json(rejected);
  EXPECT_TRUE(rj["text"].toString().contains("dodici mesi"));
}

// The mistakes a new user makes with files: exit 2 and one Italian line that names the file, from
// compare and from dump alike.
TEST(CliNewUser, EveryFileMistakeNamesTheFile) {
  Scratch dir;
  struct Case {
    QString file;
    QString message;
  };
  const QString good = sample("contratto-originale.docx");
  std::vector<Case> cases = {
      {dir.path("manca.docx"), "Non trovo il file «manca.docx»."},
      {dir.folder("cartella"), "«cartella» è una cartella, non un file."},
      {dir.folder("contratti.docx") + "/", "«contratti.docx» è una cartella, non un file."},
      {dir.write("vuoto.docx", ""), "«vuoto.docx»: Il file non è un documento Word valido (.docx)."},
      {dir.copy("contratto-rivisto.pdf", "finto.docx"),
       "«finto.docx»: Il file non è un documento Word valido (.docx)."},
      {dir.copy("contratto-originale.docx", "finto.pdf"),
       "«finto.pdf»: Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato."},
      {dir.write("vuoto.pdf", ""),
       "«vuoto.pdf»: Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato."},
      {dir.copy("contratto-originale.docx", "tagliato.docx", 1000),
       "«tagliato.docx»: Il file non è un documento Word valido (.docx)."},
      {dir.copy("contratto-rivisto.pdf", "troncato.pdf", 1700),
       "«troncato.pdf»: Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato."},
      {dir.write("appunti.txt", "perch\xe9 no"), "«appunti.txt» non è un testo in UTF-8."},
  };
  const QString locked = dir.copy("contratto-originale.docx", "chiuso.docx");
  QFile::setPermissions(locked, QFileDevice::WriteOwner);
  if (QFile f(locked); !f.open(QIODevice::ReadOnly)) { // root reads every file
    cases.push_back({locked, "Non riesco ad aprire «chiuso.docx»: non hai il permesso di leggerlo."});
  }
  for (const Case &c : cases) {
    for (const QStringList &args : {QStringList{"compare", good, c.file},
                                    QStringList{"compare", c.file, good, "--json"}}) {
      const Outcome o = cli(args);
      EXPECT_EQ(o.code, 2) << args.join(u' ').toStdString();
      EXPECT_EQ(o.err.trimmed(), c.message);
      EXPECT_TRUE(o.out.isEmpty());
      expectOneLine(o);
    }
    if (!c.file.endsWith(u".txt")) {
      const Outcome dumped = cli({"dump", c.file});
      EXPECT_EQ(dumped.code, 2) << c.file.toStdString();
      EXPECT_EQ(dumped.err.trimmed(), c.message);
    }
  }
}

// Mistakes with the arguments: exit 2 and a line that says what is wrong and where to look.
TEST(CliNewUser, ArgumentMistakesPointToTheHelp) {
  const QString a = sample("contratto-originale.docx");
  const QString b = sample("contratto-rivisto.docx");
  const struct {
    QStringList args;
    const char *message;
  } cases[] = {
      {{"compare", a}, "Servono due file: tessaro-cli compare ORIGINALE NUOVO."},
      {{"compare", a, b, a}, "Servono due file: tessaro-cli compare ORIGINALE NUOVO."},
      {{"compare", a, b, "--left-mode", "maybe"}, "--left-mode vuole accept o reject, non «maybe»."},
      {{"compare", a, b, "--left-mode=maybe"}, "--left-mode vuole accept o reject, non «maybe»."},
      {{"compare", a, b, "--right-mode"}, "--right-mode vuole un valore."},
      {{"compare", a, b, "--jsn"}, "Opzione sconosciuta: --jsn."},
      {{"compare", a, b, "-j"}, "Opzione sconosciuta: -j."},
      {{"compare", a, b, "--json=yes"}, "--json non vuole un valore."},
      {{"dump"}, "Serve un file: tessaro-cli dump FILE --json."},
      {{"dump", a, b}, "Serve un file: tessaro-cli dump FILE --json."},
      {{"dump", a, "--mode=maybe"}, "--mode vuole accept o reject, non «maybe»."},
      {{"confronta", a, b},
       "Comando sconosciuto: confronta. I comandi sono compare, dump, render, export-docx ed "
       "export-pdf, prima delle opzioni."},
      {{"--json", "compare", a, b},
       "Comando sconosciuto: --json. I comandi sono compare, dump, render, export-docx ed "
       "export-pdf, prima delle opzioni."},
  };
  for (const auto &c : cases) {
    const Outcome o = cli(c.args);
    EXPECT_EQ(o.code, 2) << c.args.join(u' ').toStdString();
    EXPECT_EQ(o.err.trimmed(), QString::fromUtf8(c.message) + " Vedi tessaro-cli --help.");
  }
  const Outcome usage = cli({});
  EXPECT_EQ(usage.code, 2);
  EXPECT_TRUE(usage.err.startsWith("Uso: tessaro-cli"));
}

// A scan is refused unless its text is to be recognised, and --ocr-lang takes language names.
TEST(CliScans, RecognisesTheTextOfAScanOnlyWhenAsked) {
  const QString scan = QStringLiteral(PDF_TEST_DATA "/contratto-scan.pdf");
  const QString original = sample("contratto-originale.docx");
  const QTemporaryDir cache;
  const auto withCache = [&](const QStringList &args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TESSARO_CLI), args);
    return finished(p);
  };
  const struct {
    QStringList args;
    const char *message;
  } refused[] = {
      {{"compare", original, scan},
       "«contratto-scan.pdf» non contiene testo selezionabile: probabilmente è una scansione. Usa "
       "--ocr per riconoscerne il testo."},
      {{"compare", original, scan, "--ocr", "--ocr-lang", "../../etc/x"},
       "--ocr-lang vuole i codici delle lingue uniti da +, come ita+eng (lettere, cifre e _, al "
       "massimo 64 caratteri). Vedi tessaro-cli --help."},
      {{"compare", original, scan, "--ocr-lang=ita"},
       "--ocr-lang vale solo insieme a --ocr. Vedi tessaro-cli --help."},
      {{"compare", original, scan, "--ocr", "--ocr-lang=ita+xyz"},
       "«contratto-scan.pdf»: I dati della lingua «xyz» per riconoscere il testo non sono "
       "installati."},
  };
  for (const auto &c : refused) {
    const Outcome o = withCache(c.args);
    EXPECT_EQ(o.code, 2) << c.args.join(u' ').toStdString();
    EXPECT_EQ(o.err.trimmed(), QString::fromUtf8(c.message));
  }
  // Recognised, the scan of the revised contract shows the revisions that its text version shows.
  const Outcome text = cli({"compare", original, sample("contratto-rivisto.pdf"), "--json"});
  const Outcome read = withCache({"compare", original, scan, "--ocr", "--json"});
  ASSERT_EQ(read.code, 1) << read.err.toStdString();
  const auto textHunks = json(text)["hunks"].toArray().size();
  const auto readHunks = json(read)["hunks"].toArray().size();
  EXPECT_NEAR(static_cast<double>(readHunks), static_cast<double>(textHunks), 3);
  EXPECT_TRUE(QJsonDocument(json(read)["notes"].toArray())
                  .toJson()
                  .contains("Testo riconosciuto da una scansione"));
}

TEST(CliNewUser, OptionsTakeTheirValueEitherWay) {
  const QString a = sample("contratto-originale.docx");
  const QString b = sample("contratto-rivisto.docx");
  for (const QStringList &args : {QStringList{"compare", a, b, "--right-mode=reject"},
                                  QStringList{"compare", "--right-mode", "reject", a, b}}) {
    const Outcome o = cli(args);
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains("«contratto-rivisto.docx» è stato confrontato con le revisioni rifiutate."))
        << o.out.toStdString();
  }
  // the usual view is not mentioned
  EXPECT_FALSE(cli({"compare", a, b}).out.contains("confrontato con le revisioni"));
  const Outcome dumped = cli({"dump", b, "--mode=reject"});
  EXPECT_TRUE(json(dumped)["text"].toString().contains("dodici mesi"));
}

TEST(CliNewUser, HelpAndVersionInItalianOnStdout) {
  const Outcome help = cli({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.startsWith("Uso: tessaro-cli COMANDO"));
  EXPECT_TRUE(help.out.contains("dump FILE [--json] [--mode accept|reject] [--blocks]"));
  EXPECT_TRUE(help.err.isEmpty());
  const Outcome version = cli({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.trimmed(), "tessaro-cli 0.1.0");
}

TEST(CliNewUser, ByDateSaysSoWithoutTheWindowsButton) {
  const Outcome o = cli({"compare", sample("contratto-rivisto.docx"),
                         sample("contratto-originale.docx"), "--by-date"});
  EXPECT_TRUE(o.err.startsWith("Ho messo a destra la versione più recente, «contratto-rivisto.docx»"))
      << o.err.toStdString();
  EXPECT_FALSE(o.err.contains("Puoi invertirle"));
}

// Without its PDF helper beside it, the program says which one is missing.
TEST(CliNewUser, AMissingPdfHelperIsNamed) {
  Scratch dir;
  const QString lonely = dir.path("tessaro-cli");
  ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARO_CLI), lonely));
  const Outcome o = run(lonely, {"compare", sample("contratto-rivisto.pdf"),
                                 sample("contratto-rivisto.docx")});
  EXPECT_EQ(o.code, 2);
  EXPECT_TRUE(o.err.contains("«tessaro-pdf»")) << o.err.toStdString();
  EXPECT_TRUE(o.err.contains(dir.root())) << o.err.toStdString();
  expectOneLine(o);
  // Word files need no helper
  EXPECT_EQ(run(lonely, {"compare", sample("contratto-originale.docx"),
                         sample("contratto-rivisto.docx")})
                .code,
            1);
}

// render and export-pdf draw pages with Qt Gui, in tessaro-cli-pages; tessaro-cli hands them over
// with the arguments unchanged, so what they print and their exit codes are the command's own.
TEST(CliPages, RenderIsHandedOverWithItsOutputAndExitCode) {
  Scratch dir;
  const QString a = sample("contratto-originale.docx");
  const QString b = sample("contratto-rivisto.docx");
  // --verbose before the command too: the pages are still drawn with Qt Gui
  for (const QStringList &args :
       {QStringList{"render", a, b, "--out", dir.path("out")},
        QStringList{"--verbose", "render", a, b, "--out", dir.path("v")}}) {
    const Outcome o = cli(args);
    EXPECT_FALSE(o.crashed) << args.join(u' ').toStdString();
    EXPECT_EQ(o.code, 1) << o.err.toStdString();
    const QString out = args.last();
    EXPECT_TRUE(QFile::exists(out + "/left/page-0001.png"));
    EXPECT_TRUE(QFile::exists(out + "/right/page-0001.png"));
    QFile rendered(out + "/render.json");
    ASSERT_TRUE(rendered.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QJsonDocument::fromJson(rendered.readAll())["hunks"].toArray().isEmpty());
  }
  const Outcome wrong = cli({"render", a, "--out", dir.path("out")});
  EXPECT_EQ(wrong.code, 2);
  // The last line: Qt may warn about the session first.
  EXPECT_EQ(wrong.err.trimmed().split(u'\n').last(),
            "Servono due file e una cartella: tessaro-cli render ORIGINALE "
            "NUOVO --out CARTELLA. Vedi tessaro-cli --help.");
}

// Without tessaro-cli-pages beside it, the program says which one is missing, and where; the
// commands that only compare need it not.
TEST(CliPages, AMissingPagesProgramIsNamed) {
  Scratch dir;
  const QString lonely = dir.path("tessaro-cli");
  ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARO_CLI), lonely));
  const QString a = sample("contratto-originale.docx");
  const QString b = sample("contratto-rivisto.docx");
  for (const QStringList &args :
       {QStringList{"render", a, b, "--out", dir.path("out")},
        QStringList{"export-pdf", a, b, dir.path("x.pdf"), "--layout", "both"}}) {
    const Outcome o = run(lonely, args);
    EXPECT_EQ(o.code, 2) << args.first().toStdString();
    EXPECT_EQ(o.err.trimmed(),
              QStringLiteral("Manca «tessaro-cli-pages» nella cartella %1: serve a disegnare le "
                             "pagine e si installa insieme a Tessaro.")
                  .arg(dir.root()));
    expectOneLine(o);
  }
  EXPECT_FALSE(QFile::exists(dir.path("out")));
  EXPECT_EQ(run(lonely, {"compare", a, b}).code, 1);
  EXPECT_EQ(run(lonely, {"--help"}).code, 0);
}

// A comparison starts without Qt Gui and the libraries it brings (fonts, images, X11, OpenGL): they
// took most of a small comparison's time.
TEST(CliPages, TheComparingProgramLoadsNoGraphicsLibrary) {
  const Outcome o = run(QStringLiteral("ldd"), {QStringLiteral(TESSARO_CLI)});
  ASSERT_EQ(o.code, 0) << o.err.toStdString();
  EXPECT_TRUE(o.out.contains("libQt6Core.so")) << o.out.toStdString();
  for (const char *library : {"libQt6Gui", "libQt6Widgets", "libQt6Svg", "libQt6PrintSupport",
                              "libfontconfig", "libpng"}) {
    EXPECT_FALSE(o.out.contains(library)) << library;
  }
}

// A full disk is a failure to report; a reader that has gone away (`| head`) is not.
TEST(CliOutput, AFailedWriteIsReportedAndAClosedPipeIsNot) {
  const QStringList args{"compare", sample("contratto-originale.docx"),
                         sample("contratto-rivisto.docx"), "--json"};
  QProcess full;
  full.setStandardOutputFile(QStringLiteral("/dev/full"));
  full.start(QStringLiteral(TESSARO_CLI), args);
  const Outcome f = finished(full);
  EXPECT_EQ(f.code, 3);
  EXPECT_EQ(f.err.trimmed(), "Non riesco a scrivere il risultato: il disco potrebbe essere pieno.");

  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  close(fds[0]); // nobody will ever read
  QProcess closed;
  closed.setChildProcessModifier([fd = fds[1]] { dup2(fd, STDOUT_FILENO); });
  closed.start(QStringLiteral(TESSARO_CLI), args);
  const Outcome c = finished(closed);
  close(fds[1]);
  EXPECT_FALSE(c.crashed);
  EXPECT_EQ(c.code, 1);
  EXPECT_TRUE(c.err.isEmpty()) << c.err.toStdString();
}

// The detail of a refusal goes to the log, and to the terminal only when asked for.
TEST(CliLog, DiagnosticsGoToTheLogAndWithVerboseToTheTerminal) {
  Scratch dir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.root());
  const QString damaged = dir.write("rotto.docx", "not a zip");
  const QString good = sample("contratto-originale.docx");
  for (const bool verbose : {false, true}) {
    QProcess p;
    p.setProcessEnvironment(env);
    QStringList args{"compare", good, damaged};
    if (verbose) {
      args << "--verbose";
    }
    p.start(QStringLiteral(TESSARO_CLI), args);
    const Outcome o = finished(p);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.err.contains("tessaro.run"), verbose) << o.err.toStdString();
    EXPECT_TRUE(o.err.trimmed().endsWith(
        "«rotto.docx»: Il file non è un documento Word valido (.docx)."));
  }
  QFile log(dir.path("cloud.brevimo.tessaro/tessaro-cli.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(log.readAll()).count("«rotto.docx»"), 2);
}

// The log is opened at its first message: a run with nothing to say leaves no file behind.
TEST(CliLog, ARunWithoutDiagnosticsWritesNoLog) {
  Scratch dir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.root());
  for (const QStringList &args :
       {QStringList{"--version"}, QStringList{"compare", sample("contratto-originale.docx"),
                                              sample("contratto-rivisto.docx"), "--json"}}) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TESSARO_CLI), args);
    EXPECT_LE(finished(p).code, 1);
  }
  EXPECT_FALSE(QFile::exists(dir.path("cloud.brevimo.tessaro"))) << "a log was written";
}

// The window program on the terminal: its help, and the mistakes that keep it from starting.
TEST(AppNewUser, HelpVersionAndMistakesInItalian) {
  const QString app = QStringLiteral(TESSARO_APP);
  const Outcome help = run(app, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.startsWith("Uso: tessaro [ORIGINALE [NUOVO]]"));
  const Outcome version = run(app, {"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.trimmed(), "Tessaro 0.1.0");

  Scratch dir;
  const QString a = sample("contratto-originale.docx");
  const QString b = sample("contratto-rivisto.docx");
  const struct {
    QStringList args;
    QString message;
  } cases[] = {
      {{"--snapshot", dir.path("manca/foto.png"), a, b},
       QStringLiteral("La cartella «%1» non esiste.").arg(dir.path("manca"))},
      {{"--snapshot", dir.path("foto.png"), dir.path("manca.docx"), b},
       "Non trovo il file «manca.docx»."},
      {{"--snapshot", dir.path("foto.png"), a, dir.folder("cartella")},
       "«cartella» è una cartella, non un file."},
      {{"--colore"}, "Opzione sconosciuta: --colore. Vedi tessaro --help."},
      {{a, b, a}, "Al massimo due file: tessaro [ORIGINALE [NUOVO]]. Vedi tessaro --help."},
      {{"--snapshot", dir.path("foto.png"), a},
       "--snapshot vuole due file, o nessuno. Vedi tessaro --help."},
      {{"--snapshot"}, "--snapshot vuole un valore. Vedi tessaro --help."},
      {{"--snapshot", dir.path("foto.png"), "--theme=blu"},
       "--theme vuole light o dark, non «blu». Vedi tessaro --help."},
  };
  for (const auto &c : cases) {
    const Outcome o = run(app, c.args);
    EXPECT_EQ(o.code, 2) << c.args.join(u' ').toStdString();
    EXPECT_EQ(o.err.trimmed(), c.message);
  }
}

TEST(AppNewUser, WithoutADisplayItSaysSoAndExits) {
  const QString noDisplay = QStringLiteral(
      "Tessaro ha bisogno di uno schermo grafico e non riesco a raggiungerne uno (DISPLAY o "
      "WAYLAND_DISPLAY). Per confrontare dal terminale usa tessaro-cli.");
  QProcessEnvironment none = QProcessEnvironment::systemEnvironment();
  for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    none.remove(QString::fromLatin1(name));
  }
  QProcessEnvironment unreachable = none;
  unreachable.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4242"));
  unreachable.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  for (const QProcessEnvironment &env : {none, unreachable}) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TESSARO_APP), {});
    const Outcome o = finished(p);
    EXPECT_FALSE(o.crashed);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.err.trimmed(), noDisplay);
  }
}

} // namespace
