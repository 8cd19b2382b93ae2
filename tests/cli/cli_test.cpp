// tessaro-cli as scripts use it: the real program on the bundled samples.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Failures show texts, not their UTF-16 units.
inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }

namespace {

// What a child process left behind, filled by finished() in this field order, so a reordered field
// would shift the values. stdout stays as bytes because the JSON parser takes bytes and the tests
// search it with UTF-8 literals; stderr is decoded so that it compares with QString messages.
struct Outcome {
  // No run has exited with -1, so an Outcome that was never filled matches none of the codes the
  // tests expect: 0 for no difference, 1 for differences, 2 for a refusal, 3 for a result that
  // could not be written.
  int code = -1;
  QByteArray out;
  QString err;
  // Kept apart from the code because QProcess gives no meaningful exit code for a process that
  // died from a signal.
  bool crashed = false;
};

// Takes a process already started, so a caller can first set its environment, working directory or
// output file. QProcess buffers both channels while it waits, so a child with much output does not
// block on a full pipe. When stdout was sent elsewhere, `out` is empty.
Outcome finished(QProcess &p) {
  // False after 60 seconds and also when the program could not start. The failure is recorded
  // without leaving the function, so the caller still gets what was printed; a child still running
  // is killed when its QProcess is destroyed.
  EXPECT_TRUE(p.waitForFinished(60'000));
  return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError()),
          p.exitStatus() == QProcess::CrashExit};
}

// Arguments go to the program as a list with no shell between, so spaces, accents and "../" arrive
// exactly as written. The child inherits the environment and working directory of the test.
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
  // Creates the file or empties an existing one, and returns its full path. A name with a folder
  // in it needs that folder made first with folder(). The file is closed on return, so its bytes
  // are on disk before a program is started on it.
  QString write(const QString &name, const QByteArray &bytes) const {
    QFile f(path(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
  }
  // A negative `keep` copies the whole sample, otherwise only its first `keep` bytes. With 1000, a
  // .docx loses its tail, where the ZIP end record stands, so openZip finds no signature between
  // offsets 978 and 0 and refuses the file.
  QString copy(const char *sampleName, const QString &name, qsizetype keep = -1) const {
    QFile f(sample(sampleName));
    f.open(QIODevice::ReadOnly);
    return write(name, f.read(keep < 0 ? f.size() : keep));
  }
  // Makes the parent folders too and accepts a folder that already exists, so "out/left" needs one
  // call.
  QString folder(const QString &name) const {
    QDir(m_dir.path()).mkpath(name);
    return path(name);
  }
  // Only builds the path and creates nothing, so it also serves for outputs still to be written
  // and for files meant not to exist.
  QString path(const QString &name) const { return m_dir.filePath(name); }
  QString root() const { return m_dir.path(); }

private:
  // Removes the folder and its contents when the Scratch goes, so a Scratch has to outlive the
  // processes that use its paths. Each one has a unique folder, which keeps tests run side by side
  // from meeting in it.
  QTemporaryDir m_dir;
};

// A message meant for a person: one line, nothing from the log.
void expectOneLine(const Outcome &o) {
  // Counts line ends: a message closed by its newline gives 1. Silence gives 0 and fails as well,
  // and so does a log line printed beside the message.
  EXPECT_EQ(o.err.count(u'\n'), 1) << o.err.toStdString();
}

// Output that is empty or not a JSON object gives an empty object, on which lookups yield
// undefined values instead of failing. Tests therefore check the exit code first, so that a
// refused run shows its stderr rather than a row of empty fields.
QJsonObject json(const Outcome &o) { return QJsonDocument::fromJson(o.out).object(); }

TEST(CliCompare, ReportsTheRevisionsOfTheSampleContract) {
  const Outcome o = cli({"compare", sample("contratto-originale.docx"),
                         sample("contratto-rivisto.docx"), "--json"});
  // Exit code 1 means that the comparison worked and found differences. The assertion stops the
  // test here because the checks below would be meaningless on a refused run.
  ASSERT_EQ(o.code, 1) << o.err.toStdString();
  const QJsonObject r = json(o);
  EXPECT_EQ(r["left"]["kind"], "docx");
  EXPECT_EQ(r["right"]["revs"]["count"], 11);
  EXPECT_EQ(r["right"]["revs"]["authors"], QJsonArray({"Avv. Giulia Rossi"}));
  EXPECT_EQ(r["right"]["date"], "2026-03-10T17:25:00.000Z");
  QStringList types;
  for (const QJsonValue h : r["hunks"].toArray()) {
    types << h["type"].toString();
    // A move is reported as two hunks, the departure and the arrival, which is why the count below
    // is 2 for one moved passage. isDouble is the test for a JSON number, so it shows that
    // `partner` is present and numeric.
    if (h["type"] == "move") {
      EXPECT_TRUE(h["partner"].isDouble());
    }
  }
  EXPECT_EQ(types.count(QStringLiteral("move")), 2);
  EXPECT_TRUE(types.contains(QStringLiteral("mod")));
  EXPECT_GT(r["sim"].toDouble(), 0.5);
}

TEST(CliCompare, AMovedAndEditedBlockIsAMoveWithItsInnerEdits) {
  Scratch dir;
  QByteArray block, keep;
  for (int i = 0; i < 20; ++i) {
    block += "m" + QByteArray::number(i) + " ";
  }
  // The text goes from start, m0 to m19, k0 to k29, end to start, k words, m words, end. With 30 k
  // words against 20 m words, leaving the k words in place costs fewer edits, so the m words are
  // the block that moves.
  for (int i = 0; i < 30; ++i) {
    keep += "k" + QByteArray::number(i) + " ";
  }
  QByteArray edited = block;
  // The edit touches one word: "m15 " does not contain "m5 ", so the other 19 words of the block
  // stay equal and it can still be recognised as the same block.
  edited.replace("m5 ", "CHANGED ");
  const QString a = dir.write(QStringLiteral("a.txt"), "start " + block + keep + "end\n");
  const QString b = dir.write(QStringLiteral("b.txt"), "start " + keep + edited + "end\n");
  const Outcome o = cli({"compare", a, b, "--json"});
  ASSERT_EQ(o.code, 1) << o.err.toStdString();
  const QJsonArray hunks = json(o)["hunks"].toArray();
  ASSERT_EQ(hunks.size(), 3);
  EXPECT_EQ(hunks[1]["new"], "CHANGED");
  // `inMove` is an index into this same array, naming the move hunk that the edit lies in. An
  // absent key gives -1, and the assertion below stops the test before that could be used as an
  // index.
  const int arrival = hunks[1]["inMove"].toInt(-1);
  ASSERT_GE(arrival, 0);
  EXPECT_EQ(hunks[arrival]["type"], "move");
  // Side 1 is the arrival, in the new text. The edit is tied to that end because "CHANGED" exists
  // only there.
  EXPECT_EQ(hunks[arrival]["moveSide"], 1);
  EXPECT_FALSE(hunks[0].toObject().contains("inMove"));
  const Outcome text = cli({"compare", a, b});
  EXPECT_TRUE(text.out.contains("Modifica (nel testo spostato): «m5» → «CHANGED»"))
      << text.out.toStdString();
}

TEST(CliCompare, RejectingTheRevisionsGivesBackTheOriginal) {
  const Outcome o = cli({"compare", sample("contratto-originale.docx"),
                         sample("contratto-rivisto.docx"), "--right-mode", "reject"});
  EXPECT_EQ(o.code, 0) << o.err.toStdString();
  EXPECT_TRUE(o.out.contains("I due testi sono identici"));
  // one file against itself, its revisions rejected on one side only
  const Outcome self = cli({"compare", sample("contratto-rivisto.docx"),
                            sample("contratto-rivisto.docx"), "--left-mode", "reject"});
  // The right side keeps the default, with revisions accepted, so one file differs from itself.
  // Code 0 here would mean that --left-mode had been ignored or applied to both sides.
  EXPECT_EQ(self.code, 1) << self.err.toStdString();
}

TEST(CliCompare, AWordFileAndItsPdfShareTheirText) {
  const Outcome o = cli({"compare", sample("contratto-rivisto.docx"),
                         sample("contratto-rivisto.pdf"), "--json"});
  // Both 0 and 1 pass: text taken from PDF pages may differ slightly from the text of the Word
  // file. How close they must be is checked by `sim` below, which has to exceed 0.95.
  ASSERT_LE(o.code, 1) << o.err.toStdString();
  const QJsonObject r = json(o);
  EXPECT_EQ(r["right"]["kind"], "pdf");
  EXPECT_GT(r["sim"].toDouble(), 0.95);
}

TEST(CliCompare, ByDatePutsTheNewerFileOnTheRight) {
  // The newer file is given first on purpose. Without --by-date the order of the arguments stands;
  // with it the two change places, and stderr names the file that was put on the right.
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
  // The files are written while the table is initialised, so they exist before the loop starts.
  // "not a zip" has 9 bytes, fewer than the 22 of an end record: the search in openZip would start
  // at -13, so its loop does not run and the file is refused.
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
    // Equality with the whole of stderr, not a search in it: an extra warning or log line would
    // fail the case.
    EXPECT_EQ(o.err.trimmed(), QString::fromUtf8(c.message));
  }
  EXPECT_EQ(cli({"compare", good}).code, 2);
  EXPECT_EQ(cli({"compare", good, good, "--left-mode", "maybe"}).code, 2);
}

// Macro-enabled documents and templates are Word packages too (their macros are never run).
TEST(CliCompare, ReadsWordPackagesUnderTheirOtherNames) {
  Scratch dir;
  for (const char *name : {"modello.dotx", "macro.docm", "modello-macro.dotm"}) {
    // The bytes are those of the original under another extension, so the comparison below must
    // find no difference and exit with 0, and the reported kind stays "docx" whatever the name.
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
  // The revised contract changes a term from twelve to twenty-four months. By default the dump
  // shows the inserted wording; with --mode reject it shows the replaced one, so the two phrases
  // tell which view was built.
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
  // A vector, because the unreadable file joins it later only if it can be made unreadable. The
  // folder with a trailing slash must be named without it. In appunti.txt the byte E9 opens a
  // three-byte UTF-8 sequence, but a space follows where a continuation byte is needed, so the
  // text is invalid.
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
  // Leaves the owner the right to write but not to read. The folder's own permissions decide about
  // deletion, so the Scratch can still remove the file.
  QFile::setPermissions(locked, QFileDevice::WriteOwner);
  if (QFile f(locked); !f.open(QIODevice::ReadOnly)) { // root reads every file
    cases.push_back({locked, "Non riesco ad aprire «chiuso.docx»: non hai il permesso di leggerlo."});
  }
  for (const Case &c : cases) {
    // Runs the faulty file once on each side, and with --json once. The message must be the same
    // in both, and stdout must stay empty, so that a script reading JSON does not receive half a
    // result.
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
  // The messages stand here without the pointer to --help, which the loop appends to each before
  // comparing. The last case puts --json where the command is expected, so it is reported as an
  // unknown command, not as an option.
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
  // With no arguments the usage text goes to stderr with code 2, whereas --help prints it on
  // stdout with code 0.
  const Outcome usage = cli({});
  EXPECT_EQ(usage.code, 2);
  EXPECT_TRUE(usage.err.startsWith("Uso: tessaro-cli"));
}

// A scan is refused unless its text is to be recognised, and --ocr-lang takes language names.
TEST(CliScans, RecognisesTheTextOfAScanOnlyWhenAsked) {
  const QString scan = QStringLiteral(PDF_TEST_DATA "/contratto-scan.pdf");
  const QString original = sample("contratto-originale.docx");
  const QTemporaryDir cache;
  // Gives the program an empty cache folder, shared by the runs of this test, so a result kept in
  // the user's own cache cannot stand in for recognising the scan, and nothing is written there.
  const auto withCache = [&](const QStringList &args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TESSARO_CLI), args);
    return finished(p);
  };
  // These cases fail for different reasons: a scan without --ocr, language codes with characters
  // outside the permitted set, --ocr-lang given without --ocr, and a well-formed code whose
  // language data is not installed. The third shows that the option does not switch recognition on
  // by itself.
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
  // Recognition may misread a few words, so the numbers of hunks may differ by up to 3: if the
  // text version gave 10, anything from 7 to 13 would pass.
  EXPECT_NEAR(static_cast<double>(readHunks), static_cast<double>(textHunks), 3);
  // Turned back into JSON text so that one search finds the note wherever it stands in the list.
  EXPECT_TRUE(QJsonDocument(json(read)["notes"].toArray())
                  .toJson()
                  .contains("Testo riconosciuto da una scansione"));
}

TEST(CliNewUser, OptionsTakeTheirValueEitherWay) {
  const QString a = sample("contratto-originale.docx");
  const QString b = sample("contratto-rivisto.docx");
  // The first form joins the value with "=" after the files; the second gives it as a separate
  // argument before them. In the second the parser has to take "reject" as the option's value,
  // otherwise it would count three files and refuse.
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
  // The check above fixes only how the message begins, so the absence of the invitation to swap
  // the files needs a check of its own.
  EXPECT_FALSE(o.err.contains("Puoi invertirle"));
}

// Without its PDF helper beside it, the program says which one is missing.
TEST(CliNewUser, AMissingPdfHelperIsNamed) {
  Scratch dir;
  const QString lonely = dir.path("tessaro-cli");
  // QFile::copy also carries over the permissions, so the copy can be run. It looks for its helper
  // in its own folder, which holds nothing else, and the message has to name that folder.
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
    // Relies on the output folder being the last argument in both lists; an option added after it
    // would send the checks below to the wrong path.
    const QString out = args.last();
    EXPECT_TRUE(QFile::exists(out + "/left/page-0001.png"));
    EXPECT_TRUE(QFile::exists(out + "/right/page-0001.png"));
    QFile rendered(out + "/render.json");
    ASSERT_TRUE(rendered.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QJsonDocument::fromJson(rendered.readAll())["hunks"].toArray().isEmpty());
  }
  // One file and a folder: the refusal comes from the pages program, and its code 2 and message
  // must pass through tessaro-cli unchanged.
  const Outcome wrong = cli({"render", a, "--out", dir.path("out")});
  EXPECT_EQ(wrong.code, 2);
  // The last line: Qt may warn about the session first.
  EXPECT_EQ(wrong.err.trimmed().split(u'\n').last(),
            "Servono due file e una cartella: tessaro-cli render ORIGINALE "
            "NUOVO --out CARTELLA. Vedi tessaro-cli --help.");
}

// A render replaces the earlier one as a whole: no page of it is left beside the new ones, and a
// folder that holds anything else is refused and left as it was.
TEST(CliPages, RenderReplacesAnEarlierRenderWhole) {
  Scratch dir;
  const QString a = sample("contratto-originale.docx");
  const QString b = sample("contratto-rivisto.docx");
  // Lays out what an earlier, longer render would have left. The sample now fills one page, so
  // page 1 would be overwritten in any case; page 37 is the one that shows whether old pages are
  // removed.
  dir.folder("out/left");
  for (const char *stale : {"out/left/page-0001.png", "out/left/page-0037.png", "out/render.json"}) {
    dir.write(stale, "old");
  }
  const Outcome o = cli({"render", a, b, "--out", dir.path("out")});
  ASSERT_EQ(o.code, 1) << o.err.toStdString();
  EXPECT_EQ(QDir(dir.path("out/left")).entryList(QDir::Files),
            QStringList{QStringLiteral("page-0001.png")});
  // Hidden entries are listed too, so a temporary folder with a leading dot left beside the result
  // would fail the comparison. entryList sorts by name, which gives the expected order.
  EXPECT_EQ(QDir(dir.path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"left", "render.json", "right"}));
  QFile index(dir.path("out/render.json"));
  ASSERT_TRUE(index.open(QIODevice::ReadOnly));
  EXPECT_EQ(QJsonDocument::fromJson(index.readAll())["left"]["pages"].toArray().size(), 1);

  // A single foreign file in one of the two page folders must be enough to refuse the whole
  // render. The checks after it show that both this file and the page already drawn there survive.
  dir.write("out/right/appunti.txt", "mine");
  const Outcome refused = cli({"render", a, b, "--out", dir.path("out")});
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.err.trimmed().split(u'\n').last(),
            QStringLiteral("Non riesco a scrivere «%1»: contiene altri file oltre alle pagine di "
                           "un disegno precedente.")
                .arg(dir.path("out/right")));
  EXPECT_TRUE(QFile::exists(dir.path("out/right/appunti.txt")));
  EXPECT_TRUE(QFile::exists(dir.path("out/right/page-0001.png")));
  const Outcome onFile = cli({"render", a, b, "--out", a});
  EXPECT_EQ(onFile.code, 2);
  EXPECT_EQ(onFile.err.trimmed().split(u'\n').last(), QStringLiteral("«%1» non è una cartella.").arg(a));
}

// A one-page PDF with some text, on a page of the given box and user unit.
QByteArray pdfWithPage(const QByteArray &box, const QByteArray &userUnit) {
  // The page needs some text: a PDF without selectable text is refused as a scan before anything
  // is drawn.
  const QByteArray content = "BT /F1 12 Tf 20 20 Td (Pagina enorme) Tj ET";
  // The object at index i gets the number i + 1, and references such as "4 0 R" are written out by
  // hand, so the order of this list is part of the file's structure. /Length is taken from the
  // content itself, so the text can change freely.
  const QList<QByteArray> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox " + box + userUnit +
          " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
      "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
          "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  // Version 1.6 is the first of the PDF format with /UserUnit, which one of the cases uses.
  QByteArray pdf = "%PDF-1.6\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    // Noted before the object is appended, since the table must point at the first byte of "N 0
    // obj". The header is 9 bytes long, so the first offset is 9.
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  // Announces one entry more than there are objects, because entry 0 is the head of the free list:
  // five objects make six entries.
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const qsizetype o : offsets) {
    // A table entry must be exactly 20 bytes, since readers find entries by multiplication: ten
    // digits, a space, five digits, a space, the letter, a space and the newline. Offset 9 becomes
    // "0000000009 00000 n ", and the space before the newline is needed to reach 20.
    pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// A page far larger than any picture is drawn smaller, within the image limit, instead of failing.
TEST(CliPages, RenderDrawsAnOversizedPageWithinTheImageLimit) {
  Scratch dir;
  // Three ways to exceed the limit: a normal box scaled by its user unit (600 times 75000 is 45
  // million points wide), a page that is long in one direction only, and one that is huge in both.
  const struct {
    const char *name;
    QByteArray box, unit;
  } cases[] = {
      {"unita.pdf", "[0 0 600 800]", " /UserUnit 75000"},
      {"larga.pdf", "[0 0 144000 800]", ""},
      {"enorme.pdf", "[0 0 2000000000 2000000000]", ""},
  };
  for (const auto &c : cases) {
    const QString pdf = dir.write(QString::fromUtf8(c.name), pdfWithPage(c.box, c.unit));
    const QString out = dir.path(QString::fromUtf8(c.name) + ".out");
    // The same file on both sides, so a successful render has no differences to report and exits
    // with 0.
    const Outcome o = cli({"render", pdf, pdf, "--out", out});
    EXPECT_EQ(o.code, 0) << c.name << ": " << o.err.toStdString();
    QFile index(out + "/render.json");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly)) << c.name;
    const QJsonObject page = QJsonDocument::fromJson(index.readAll())["left"]["pages"][0].toObject();
    // toInt gives 0 for an absent value, so this also shows that the page is listed at all.
    EXPECT_GT(page["w"].toInt(), 0) << c.name;
    // The limit is 67,108,864 pixels, as many as in a square of 8192 by 8192. The product is
    // computed in double because an oversized page, say 100,000 by 100,000, would overflow an int
    // and could pass by accident.
    EXPECT_LE(page["w"].toDouble() * page["h"].toDouble(), double(1 << 26)) << c.name;
  }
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
  // The refusal must come before the output is prepared, so not even an empty folder may appear.
  EXPECT_FALSE(QFile::exists(dir.path("out")));
  EXPECT_EQ(run(lonely, {"compare", a, b}).code, 1);
  EXPECT_EQ(run(lonely, {"--help"}).code, 0);
}

// A comparison starts without Qt Gui and the libraries it brings (fonts, images, X11, OpenGL): they
// took most of a small comparison's time.
TEST(CliPages, TheComparingProgramLoadsNoGraphicsLibrary) {
  // ldd lists the shared libraries that the loader brings in at start, including those needed by
  // other libraries. One that the program opened later by itself would not show here.
  const Outcome o = run(QStringLiteral("ldd"), {QStringLiteral(TESSARO_CLI)});
  ASSERT_EQ(o.code, 0) << o.err.toStdString();
  // Guards the checks below: on output that is no library list, each search for an unwanted name
  // would succeed for the wrong reason.
  EXPECT_TRUE(o.out.contains("libQt6Core.so")) << o.out.toStdString();
  for (const char *library : {"libQt6Gui", "libQt6Widgets", "libQt6Svg", "libQt6PrintSupport",
                              "libfontconfig", "libpng"}) {
    EXPECT_FALSE(o.out.contains(library)) << library;
  }
}

// A full disk is a failure to report; a reader that has gone away (`| head`) is not.
TEST(CliOutput, AFailedWriteIsReportedAndAClosedPipeIsNot) {
  struct stat device {};
  // Every write to the full device fails for lack of space. Where the path is absent or an
  // ordinary file, writes would not fail that way and the test would prove nothing, so it is
  // skipped.
  if (stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode)) {
    GTEST_SKIP() << "/dev/full is not the full device here";
  }
  const QStringList args{"compare", sample("contratto-originale.docx"),
                         sample("contratto-rivisto.docx"), "--json"};
  QProcess full;
  full.setStandardOutputFile(QStringLiteral("/dev/full"));
  full.start(QStringLiteral(TESSARO_CLI), args);
  const Outcome f = finished(full);
  // A code of its own: 1 would tell a script that the comparison had been delivered, and 2 stands
  // for mistakes in the request.
  EXPECT_EQ(f.code, 3);
  EXPECT_EQ(f.err.trimmed(), "Non riesco a scrivere il risultato: il disco potrebbe essere pieno.");

  int fds[2];
  // Close-on-exec keeps stray copies of the pipe out of the child. The descriptor made by dup2
  // below does not inherit that flag, so stdout alone stays open across the exec.
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  close(fds[0]); // nobody will ever read
  QProcess closed;
  // Runs in the child after QProcess has set up its channels and before the program starts, so it
  // replaces the pipe that QProcess made for stdout. The write end must stay open in the test
  // until the child has started, hence the close after finished().
  closed.setChildProcessModifier([fd = fds[1]] { dup2(fd, STDOUT_FILENO); });
  closed.start(QStringLiteral(TESSARO_CLI), args);
  const Outcome c = finished(closed);
  close(fds[1]);
  // Writing to a pipe without a reader raises SIGPIPE, which by default kills the process and
  // would show here as a crash. The program must instead end quietly with the code of its
  // comparison, 1.
  EXPECT_FALSE(c.crashed);
  EXPECT_EQ(c.code, 1);
  EXPECT_TRUE(c.err.isEmpty()) << c.err.toStdString();
}

// No command writes its result over one of the compared files, whatever the spelling, nor over a
// device, a pipe or a folder: it refuses at once, naming the file, and leaves everything as it was.
TEST(CliOutput, NoResultReplacesAnInputADeviceOrAFolder) {
  Scratch dir;
  dir.copy("contratto-originale.docx", "A.docx");
  const QString b = dir.copy("contratto-rivisto.docx", "B.docx");
  // The target is relative, so it is resolved from the folder of the link and reaches B.docx
  // there.
  ASSERT_EQ(::symlink("B.docx", dir.path("link.docx").toLocal8Bit().constData()), 0);
  ASSERT_EQ(::mkfifo(dir.path("tubo").toLocal8Bit().constData(), 0600), 0);
  dir.folder("cartella");
  const QString sameFile = QStringLiteral(" è uno dei file confrontati: scegli un altro nome per il "
                                          "risultato.");
  const QString notOrdinary =
      QStringLiteral(": non è un file ordinario (è un dispositivo, una pipe o un socket).");
  // Leaves the folder and enters it again by name, so the path differs in text from "B.docx" but
  // leads to the same file. It holds only because the programs below are started inside that
  // folder.
  const QString rel = QStringLiteral("../") + QFileInfo(dir.root()).fileName() + "/B.docx";
  const struct {
    QString out;
    QString message;
  } targets[] = {
      {"B.docx", "«B.docx»" + sameFile},
      {"./B.docx", "«./B.docx»" + sameFile},
      {rel, "«" + rel + "»" + sameFile},
      {"link.docx", "«link.docx»" + sameFile},
      {"tubo", "Non riesco a scrivere «tubo»" + notOrdinary},
      {"cartella", "Non riesco a scrivere «cartella»: c'è una cartella con questo nome."},
      {"/dev/null", "Non riesco a scrivere «/dev/null»" + notOrdinary},
  };
  struct stat devBefore {};
  // The device number is kept to compare at the end. Where /dev/null is not a character device,
  // its case is skipped, since the expected message would not apply.
  const bool haveDevice = ::stat("/dev/null", &devBefore) == 0 && S_ISCHR(devBefore.st_mode);
  for (const auto &t : targets) {
    if (t.out == u"/dev/null" && !haveDevice) {
      continue;
    }
    // Each target is tried with the two exports and with the window's snapshot, which must all
    // refuse with the same words. The inputs are relative names, so the working directory set
    // below is essential.
    const std::pair<QString, QStringList> runs[] = {
        {QStringLiteral(TESSARO_CLI), {"export-docx", "A.docx", "B.docx", t.out}},
        {QStringLiteral(TESSARO_CLI),
         {"export-pdf", "A.docx", "B.docx", t.out, "--layout", "both"}},
        {QStringLiteral(TESSARO_APP), {"--snapshot", t.out, "A.docx", "B.docx"}},
    };
    for (const auto &[program, args] : runs) {
      QProcess p;
      p.setWorkingDirectory(dir.root());
      p.start(program, args);
      const Outcome o = finished(p);
      EXPECT_EQ(o.code, 2) << args.join(u' ').toStdString();
      EXPECT_EQ(o.err.trimmed(), t.message) << args.join(u' ').toStdString();
    }
  }
  QFile kept(b);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  QFile given(sample("contratto-rivisto.docx"));
  ASSERT_TRUE(given.open(QIODevice::ReadOnly));
  // Compared with the sample byte for byte, because B.docx was the target under four spellings and
  // any partial write would show.
  EXPECT_EQ(kept.readAll(), given.readAll());
  // Writing a new file and renaming it over the target would turn the link into an ordinary file
  // even with B.docx intact.
  EXPECT_TRUE(QFileInfo(dir.path("link.docx")).isSymLink());
  struct stat fifo {};
  // lstat looks at the entry without opening it; opening a pipe that has no writer would block the
  // test.
  EXPECT_TRUE(::lstat(dir.path("tubo").toLocal8Bit().constData(), &fifo) == 0 &&
              S_ISFIFO(fifo.st_mode));
  if (haveDevice) {
    struct stat devAfter {};
    ASSERT_EQ(::stat("/dev/null", &devAfter), 0);
    EXPECT_TRUE(S_ISCHR(devAfter.st_mode) && devAfter.st_rdev == devBefore.st_rdev);
  }
  // QDir::System is needed for the pipe to be listed. The five entries are A.docx, B.docx,
  // link.docx, tubo and cartella; a sixth would be a leftover temporary file.
  EXPECT_EQ(QDir(dir.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                       QDir::NoDotAndDotDot)
                .size(),
            5); // nothing left behind
}

// An input that is a pipe or a device is refused at once, never read or waited on.
TEST(CliOutput, InputsThatAreNotFilesAreRefusedAtOnce) {
  Scratch dir;
  // Opening this pipe to read would wait for a writer that does not exist, so a program that tried
  // would run into the 60-second limit of finished(). /dev/zero, added below, is the opposite
  // case: reading it has no end.
  ASSERT_EQ(::mkfifo(dir.path("tubo.docx").toLocal8Bit().constData(), 0600), 0);
  QStringList inputs{dir.path("tubo.docx")};
  struct stat st {};
  if (::stat("/dev/zero", &st) == 0 && S_ISCHR(st.st_mode)) {
    inputs << QStringLiteral("/dev/zero");
  }
  for (const QString &input : inputs) {
    const Outcome o = cli({"compare", sample("contratto-originale.docx"), input});
    EXPECT_EQ(o.code, 2) << input.toStdString();
    EXPECT_TRUE(o.err.contains(u"non è un file ordinario")) << o.err.toStdString();
    expectOneLine(o);
  }
}

// The detail of a refusal goes to the log, and to the terminal only when asked for.
TEST(CliLog, DiagnosticsGoToTheLogAndWithVerboseToTheTerminal) {
  Scratch dir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Sends the log into the Scratch folder, where it starts empty and can be counted, and leaves
  // the user's own log alone.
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
    // The log category appears on the terminal exactly when --verbose was given; the message for
    // the user closes stderr in both runs.
    EXPECT_EQ(o.err.contains("tessaro.run"), verbose) << o.err.toStdString();
    EXPECT_TRUE(o.err.trimmed().endsWith(
        "«rotto.docx»: Il file non è un documento Word valido (.docx)."));
  }
  QFile log(dir.path("cloud.brevimo.tessaro/tessaro-cli.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // One mention from each run: the second adds to the log instead of replacing it, and --verbose
  // prints to the terminal without bypassing the file.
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
    // The version gives 0 and the comparison 1, both successes; a refusal would have something to
    // log and would spoil the premise.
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
  // The messages are complete here, unlike in the table for tessaro-cli: those about arguments end
  // by pointing to --help, those about files do not. After "--" a leading dash no longer marks an
  // option, so "-a.docx" counts as a file and the three names are one too many.
  const struct {
    QStringList args;
    QString message;
  } cases[] = {
      {{"--snapshot", dir.path("manca/foto.png"), a, b},
       QStringLiteral("Non riesco a scrivere «%1»: la sua cartella non esiste.")
           .arg(dir.path("manca/foto.png"))},
      {{"--snapshot", dir.path("foto.png"), dir.path("manca.docx"), b},
       "Non trovo il file «manca.docx»."},
      {{"--snapshot", dir.path("foto.png"), a, dir.folder("cartella")},
       "«cartella» è una cartella, non un file."},
      {{"--colore"}, "Opzione sconosciuta: --colore. Vedi tessaro --help."},
      {{a, b, a}, "Al massimo due file: tessaro [ORIGINALE [NUOVO]]. Vedi tessaro --help."},
      {{"--snapshot", dir.path("foto.png"), a},
       "--snapshot vuole due file, o nessuno. Vedi tessaro --help."},
      {{"--snapshot"}, "--snapshot vuole un valore. Vedi tessaro --help."},
      {{"--verbose=1"}, "--verbose non vuole un valore. Vedi tessaro --help."},
      {{"--zoom", "0"}, "--zoom vuole un numero maggiore di zero, non «0». Vedi tessaro --help."},
      {{"--", "-a.docx", "b.docx", "c.docx"},
       "Al massimo due file: tessaro [ORIGINALE [NUOVO]]. Vedi tessaro --help."},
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
  // QT_QPA_PLATFORM is removed too, since a value such as "offscreen" would let the program start
  // without any display.
  for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    none.remove(QString::fromLatin1(name));
  }
  // The second situation: a display is named but no server answers there, and the X11 platform is
  // forced so that Qt cannot fall back on another.
  QProcessEnvironment unreachable = none;
  unreachable.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4242"));
  unreachable.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  for (const QProcessEnvironment &env : {none, unreachable}) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TESSARO_APP), {});
    const Outcome o = finished(p);
    // Left to itself, Qt aborts when it cannot load a platform, which would be a crash here. The
    // program has to notice first and exit with its own message.
    EXPECT_FALSE(o.crashed);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.err.trimmed(), noDisplay);
  }
}

// What the image libraries and Qt have to say about a damaged picture or a missing runtime folder
// goes to the log: every command, and the window's snapshot, keep the terminal for their own
// messages.
TEST(CliQuiet, PictureWarningsAndAMissingRuntimeFolderStayInTheLog) {
  // A PNG with a damaged text chunk and a JPEG cut short, both still drawn.
  const QString pictures = QStringLiteral(WORD_TEST_DATA "/immagini-avvisi-lo.docx");
  const QString pdf = QStringLiteral(PDF_TEST_DATA "/two_columns_a.pdf");
  Scratch dir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Without this variable Qt warns that it has to choose a runtime folder itself; the test needs
  // that warning to arise in order to see where it goes.
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.folder("cache"));
  const struct {
    QString program;
    QStringList args;
  } runs[] = {
      {TESSARO_CLI, {"compare", pictures, pdf}},
      {TESSARO_CLI, {"dump", pictures, "--json"}},
      {TESSARO_CLI, {"render", pictures, pdf, "--out", dir.path("pagine")}},
      {TESSARO_CLI, {"export-pdf", pictures, pdf, dir.path("x.pdf"), "--layout", "both"}},
      {TESSARO_CLI, {"export-docx", pictures, sample("contratto-rivisto.docx"), dir.path("x.docx")}},
      {TESSARO_APP, {"--snapshot", dir.path("foto.png"), pictures, pdf}},
  };
  for (const auto &r : runs) {
    QProcess p;
    QProcessEnvironment offscreen = env;
    // Draws in memory, so the snapshot and the page commands run on a machine without a display.
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(offscreen);
    p.start(r.program, r.args);
    const Outcome o = finished(p);
    EXPECT_LE(o.code, 1) << r.args.first().toStdString() << ": " << o.err.toStdString();
    // Must be wholly empty: the run succeeds, so the program has nothing of its own to say, and
    // anything found here comes from a library.
    EXPECT_EQ(o.err, QString()) << r.args.first().toStdString();
  }
}

} // namespace
