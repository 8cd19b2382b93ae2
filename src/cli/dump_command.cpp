// `tessaro-cli dump FILE`: what Tessaro reads from one document, as JSON.
#include "cli/commands.h"

#include "cli/dump_docx_model.h"
#include "cli/dump_docx_package.h"
#include "cli/dump_pdf.h"
#include "cli/json_writer.h"
#include "core/records.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace tessaro::cli {
namespace {

struct DumpOptions {
  QString path;
  QString mode = QStringLiteral("accept");
  bool blocks = false;
};

DumpOptions parseOptions(const QStringList &args) {
  DumpOptions o;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    if (a == u"--json") {
      continue; // JSON is the only form
    }
    if (a == u"--blocks") {
      o.blocks = true;
    } else if (a == u"--mode") {
      if (i + 1 >= args.size() || (args[i + 1] != u"accept" && args[i + 1] != u"reject")) {
        throw UserError(QStringLiteral("--mode vuole accept o reject."));
      }
      o.mode = args[++i];
    } else if (a.startsWith(u"--")) {
      throw UserError(QStringLiteral("Opzione sconosciuta: %1").arg(a));
    } else if (o.path.isEmpty()) {
      o.path = a;
    } else {
      throw UserError(QStringLiteral("Serve un solo file: tessaro-cli dump FILE --json."));
    }
  }
  if (o.path.isEmpty()) {
    throw UserError(QStringLiteral("Serve un file: tessaro-cli dump FILE --json."));
  }
  return o;
}

QByteArray readAll(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    throw UserError(QStringLiteral("File non trovato: %1").arg(path));
  }
  return f.readAll();
}

int dumpDocx(const DumpOptions &o) {
  const auto pkg = loadDocx(readAll(o.path));
  JsonWriter out;
  out.beginObject().field("kind", "docx").field("mode", o.mode);
  writePackageJson(out, *pkg);
  writeModelJson(out, buildDocxModel(*pkg, o.mode), o.blocks);
  out.endObject();
  std::fputs(out.str().c_str(), stdout);
  std::fputc('\n', stdout);
  return EXIT_SAME;
}

} // namespace

int dumpCommand(const QStringList &args) {
  const DumpOptions o = parseOptions(args);
  const QString name = QFileInfo(o.path).fileName().toLower();
  if (name.endsWith(u".docx")) {
    return dumpDocx(o);
  }
  if (name.endsWith(u".pdf")) {
    return dumpPdf(o.path);
  }
  throw UserError(QStringLiteral("dump legge file .docx o .pdf: %1").arg(o.path));
}

} // namespace tessaro::cli
