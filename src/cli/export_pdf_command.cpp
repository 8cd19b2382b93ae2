// `tessaro-cli export-pdf LEFT RIGHT OUT.pdf --layout redline|both|original|new`: the comparison
// as PDF, as the window's Download menu makes it.
#include "cli/commands.h"

#include "cli/options.h"
#include "cli/readers.h"
#include "core/output_file.h"
#include "core/run.h"
#include "core/strings.h"
#include "print/pdf_export.h"
#include "views/render_docx.h"
#include "views/render_pass.h"

#include <QLoggingCategory>

#include <array>
#include <cstdio>
#include <future>
#include <optional>

namespace tessaro::cli {
namespace {

struct ExportOptions {
  std::array<QString, 3> files; // left, right, output
  PrintLayout layout = PrintLayout::Both;
  std::array<RevisionMode, 2> modes;
  std::optional<QString> ocr;
};

ExportOptions parseOptions(const QStringList &args) {
  const Arguments a =
      parseArguments(args, withOcr({{}, {QStringLiteral("--layout"), MODE_OPTIONS[0], MODE_OPTIONS[1]}}));
  const std::optional<QString> layoutName = a.value(QStringLiteral("--layout"));
  if (a.files.size() != 3 || !layoutName) {
    throw UserError(QStringLiteral("Servono tre file e un'impaginazione: tessaro-cli export-pdf "
                                   "ORIGINALE NUOVO USCITA.pdf --layout redline|both|original|new.") +
                    SEE_HELP);
  }
  const std::optional<PrintLayout> layout = parsePrintLayout(*layoutName);
  if (!layout) {
    throw UserError(QStringLiteral("--layout vuole redline, both, original o new.") + SEE_HELP);
  }
  return {{a.files[0], a.files[1], a.files[2]}, *layout, sideModes(a), ocrLanguages(a)};
}

Q_LOGGING_CATEGORY(logExport, "tessaro.cli.export")

// A comparison note, with the file it is about: stderr has no colour to tell the side.
QString sideNote(const std::array<Side, 2> &sides, const ChangeNote &note) {
  return sides[note.cls == NoteClass::New ? 1 : 0].file.name + QStringLiteral(": ") + note.text;
}

// The pages done, on one line of the terminal written over as the export goes on.
void printPages(int done, int total) {
  const QString text = tx(QStringLiteral("Preparing the PDF… page {n} of {total}"),
                          {{QStringLiteral("n"), QString::number(done)},
                           {QStringLiteral("total"), QString::number(total)}});
  std::fprintf(stderr, "\r%s%s", text.toUtf8().constData(), done >= total ? "\n" : "");
}

} // namespace

int exportPdfCommand(const QStringList &args) {
  const ExportOptions o = parseOptions(args);
  const OutputTarget target = outputFor(o.files[2], o.files[0], o.files[1]);
  // Progress is for someone watching a long export.
  const bool shown = stderrWatched();
  // Notes are for every reader of stderr: what a side's reading left out is not in the PDF.
  const auto [sides, result] = compareFiles(
      {o.files[0], o.files[1], o.modes, false, shown ? printMessage : nullptr, printMessage, o.ocr});
  for (const ChangeNote &note : result.notes) {
    printMessage(sideNote(sides, note));
  }
  QByteArray pdf;
  // A failed export has one message whatever the cause; the cause goes to the log.
  try {
    // Both sides, and the redline pages of a Word new version, are laid out at the same time.
    std::array<std::future<RenderedSide>, 2> laidOut;
    for (int i = 0; i < 2; ++i) {
      laidOut[static_cast<size_t>(i)] = std::async(
          std::launch::async, [&sides, &result, i] { return renderSide(sides, i, result); });
    }
    std::future<RenderedSide> redline;
    if (o.layout == PrintLayout::Redline && sides[1].kind == DocKind::Docx) {
      redline = std::async(std::launch::async, [&sides, &result] {
        return renderWordSide(sides[0].model, sides[1].model, 1, result, true);
      });
    }
    const std::array<RenderedSide, 2> rendered{laidOut[0].get(), laidOut[1].get()};
    // What the printed pages cannot show as the file does, such as pages past the limit.
    for (const ChangeNote &note : drawingNotes(rendered)) {
      printMessage(sideNote(sides, note));
    }
    const std::optional<RenderedSide> redlinePages =
        redline.valid() ? std::optional(redline.get()) : std::nullopt;
    PrintSource source;
    source.sides = {&sides[0], &sides[1]};
    source.result = &result;
    source.pages = {&rendered[0], &rendered[1]};
    source.dates = printDates(sides[0], sides[1]);
    source.created = QDateTime::currentDateTime();
    source.redlinePages = redlinePages ? &*redlinePages : nullptr;
    pdf = comparisonPdf(source, o.layout, shown ? printPages : PrintProgress{});
  } catch (const std::exception &e) {
    qCWarning(logExport) << "export-pdf failed:" << e.what();
    throw UserError(tx(QStringLiteral("The PDF couldn’t be prepared.")));
  }
  saveOutputFile(target, pdf);
  return EXIT_SAME;
}

} // namespace tessaro::cli
