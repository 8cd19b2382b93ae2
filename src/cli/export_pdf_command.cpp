// `tessaro-cli export-pdf LEFT RIGHT OUT.pdf --layout redline|both|original|new`: the comparison
// as PDF, as the window's Download menu makes it.
#include "cli/commands.h"

#include "cli/readers.h"
#include "core/run.h"
#include "core/strings.h"
#include "print/pdf_export.h"
#include "views/render_docx.h"
#include "views/render_pass.h"

#include <QThreadPool>

#include <array>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>

namespace tessaro::cli {
namespace {

struct ExportOptions {
  std::array<QString, 3> files; // left, right, output
  PrintLayout layout = PrintLayout::Both;
  std::array<QString, 2> modes{QStringLiteral("accept"), QStringLiteral("accept")};
};

ExportOptions parseOptions(const QStringList &args) {
  ExportOptions o;
  QStringList files;
  bool layoutGiven = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (takeModeOption(args, i, o.modes)) {
      continue;
    }
    const QString &a = args[i];
    if (a == u"--layout") {
      const auto layout = i + 1 < args.size() ? parsePrintLayout(args[++i]) : std::nullopt;
      if (!layout) {
        throw UserError(QStringLiteral("--layout vuole redline, both, original o new."));
      }
      o.layout = *layout;
      layoutGiven = true;
    } else if (a.startsWith(u"--")) {
      throw UserError(QStringLiteral("Opzione sconosciuta: %1").arg(a));
    } else {
      files << a;
    }
  }
  if (files.size() != 3 || !layoutGiven) {
    throw UserError(
        QStringLiteral("Servono tre file e un'impaginazione: tessaro-cli export-pdf "
                       "SINISTRA DESTRA USCITA.pdf --layout redline|both|original|new."));
  }
  o.files = {files[0], files[1], files[2]};
  return o;
}

int fail(std::exception_ptr e, const QString &general) {
  std::fprintf(stderr, "%s\n", failureText(e, general).text.toUtf8().constData());
  return EXIT_USER_ERROR;
}

// Whatever went wrong while the PDF was made, the user is told one thing; the cause is logged.
int failPdf(std::exception_ptr e) {
  const QString general = QStringLiteral("The PDF couldn’t be prepared.");
  failureText(e, general);
  std::fprintf(stderr, "%s\n", tx(general).toUtf8().constData());
  return EXIT_USER_ERROR;
}

} // namespace

int exportPdfCommand(const QStringList &args) {
  const ExportOptions o = parseOptions(args);
  const SideReaders readers = cliReaders();
  std::array<Side, 2> sides;
  ComparisonResult result;
  try {
    for (size_t i = 0; i < 2; ++i) {
      sides[i] = readSide(fileRef(o.files[i]), readers);
      if (sides[i].kind == u"docx") {
        sides[i].mode = o.modes[i];
      }
    }
    result = compareSides(sides, readers);
  } catch (...) {
    return fail(std::current_exception(),
                QStringLiteral("Something went wrong while reading the files."));
  }
  try {
    // The sides (and a Word redline) laid out at once on threads that live until the end: a
    // text layout keeps the font engines of the thread that made it, and they go with the thread.
    QThreadPool pool;
    pool.setExpiryTimeout(-1);
    pool.setMaxThreadCount(3);
    const auto later = [&pool](auto work) {
      auto promise = std::make_shared<std::promise<RenderedSide>>();
      pool.start([promise, work] {
        try {
          promise->set_value(work());
        } catch (...) {
          promise->set_exception(std::current_exception());
        }
      });
      return promise->get_future();
    };
    std::array<std::future<RenderedSide>, 2> laidOut;
    for (int i = 0; i < 2; ++i) {
      laidOut[static_cast<size_t>(i)] =
          later([&sides, &result, i] { return renderSide(sides, i, result); });
    }
    std::future<RenderedSide> redline;
    if (o.layout == PrintLayout::Redline && sides[1].kind == u"docx") {
      redline = later([&sides, &result] {
        return renderWordSide(sides[0].model, sides[1].model, 1, result, true);
      });
    }
    const std::array<RenderedSide, 2> rendered{laidOut[0].get(), laidOut[1].get()};
    const std::optional<RenderedSide> redlinePages =
        redline.valid() ? std::optional(redline.get()) : std::nullopt;
    PrintSource source;
    source.sides = {&sides[0], &sides[1]};
    source.result = &result;
    source.pages = {&rendered[0], &rendered[1]};
    source.dates = printDates(sides[0], sides[1]);
    source.created = QDateTime::currentDateTime();
    source.redlinePages = redlinePages ? &*redlinePages : nullptr;
    writePdfFile(o.files[2], comparisonPdf(source, o.layout));
  } catch (...) {
    return failPdf(std::current_exception());
  }
  return EXIT_SAME;
}

} // namespace tessaro::cli
