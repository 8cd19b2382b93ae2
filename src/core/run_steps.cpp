// The steps of a comparison run that need no screen: reading, date order, building, comparing.
#include "core/run.h"

#include "core/compare.h"
#include "core/strings.h"
#include "core/tokenizer.h"

#include <QFile>
#include <QLoggingCategory>

#include <cmath>
#include <future>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(logRun, "tessaro.run")

bool onlyWhiteSpace(const QString &text) {
  for (const QChar c : text) {
    if (!isTokenSpace(c.unicode()) && !c.isSpace()) {
      return false;
    }
  }
  return true;
}

} // namespace

Side readSide(const FileRef &file, const SideReaders &readers) {
  QFile f(file.path);
  if (!f.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot open " + file.path.toStdString() + ": " +
                             f.errorString().toStdString());
  }
  return readSide(file, f.readAll(), readers);
}

Side readSide(const FileRef &file, const QByteArray &bytes, const SideReaders &readers) {
  const QString name = file.name.toLower();
  Side side;
  side.file = file;
  if (name.endsWith(u".docx") || file.mime.contains(u"wordprocessingml")) {
    side.kind = QStringLiteral("docx");
    side.src = readers.loadDocx(bytes);
    side.mode = QStringLiteral("accept");
    return side;
  }
  if (name.endsWith(u".pdf") || file.mime == u"application/pdf") {
    side.kind = QStringLiteral("pdf");
    side.model = readers.loadPdf(bytes);
    if (onlyWhiteSpace(side.model.text)) {
      throw UserError(
          tx(QStringLiteral("“{name}” has no selectable text: it’s probably a scan."),
             {{QStringLiteral("name"), file.name}}));
    }
    return side;
  }
  if (readers.acceptText && name.endsWith(u".txt")) {
    side.kind = QStringLiteral("txt");
    side.model.kind = side.kind;
    side.model.text = QString::fromUtf8(bytes);
    return side;
  }
  if (name.endsWith(u".doc")) {
    throw UserError(tx(QStringLiteral(".doc files aren’t supported: save them as .docx from Word.")));
  }
  throw UserError(tx(QStringLiteral("“{name}” is not a .docx or .pdf file."),
                     {{QStringLiteral("name"), file.name}}));
}

void buildModel(Side &side, const SideReaders &readers) {
  if (side.kind == u"docx") {
    side.model = readers.buildDocxModel(*side.src, side.mode.value_or(QStringLiteral("accept")));
  }
  side.model.tk = tokenize(side.model.text, side.model.roles);
}

std::optional<QDateTime> innerDate(const Side &side, const SideReaders &readers) {
  if (side.kind == u"docx") {
    return side.src && readers.docxModified ? readers.docxModified(*side.src) : std::nullopt;
  }
  return side.model.modified;
}

std::optional<QDateTime> sideDate(const Side &side, const Side &other, const SideReaders &readers) {
  const auto own = innerDate(side, readers);
  const auto theirs = innerDate(other, readers);
  if (own && theirs && std::llabs(own->msecsTo(*theirs)) > DATE_THRESHOLD_MS) {
    return own;
  }
  if (side.file.lastModified != 0) {
    return QDateTime::fromMSecsSinceEpoch(side.file.lastModified, Qt::UTC);
  }
  return std::nullopt;
}

std::optional<QString> orderByDate(std::array<Side, 2> &sides, const SideReaders &readers) {
  const auto da = sideDate(sides[0], sides[1], readers);
  const auto db = sideDate(sides[1], sides[0], readers);
  if (!da || !db || db->msecsTo(*da) <= DATE_THRESHOLD_MS) {
    return std::nullopt;
  }
  std::swap(sides[0], sides[1]);
  return tx(QStringLiteral("The more recent version, “{name}” (modified {date}), is now on the "
                           "right. You can swap them whenever you like."),
            {{QStringLiteral("name"), sides[1].file.name}, {QStringLiteral("date"), fmtDate(*da)}});
}

ComparisonResult compareSides(std::array<Side, 2> &sides, const SideReaders &readers) {
  // The two models are independent: build and tokenize them at the same time.
  auto left = std::async(std::launch::async, [&] { buildModel(sides[0], readers); });
  buildModel(sides[1], readers);
  left.get();
  ComparisonResult result = compare(sides[0].model, sides[1].model);
  result.notes.clear();
  if (readers.addVisualHunks) {
    readers.addVisualHunks(result, sides[0].model, sides[1].model);
  }
  return result;
}

FailureText failureText(std::exception_ptr failure, const QString &general) {
  try {
    std::rethrow_exception(failure);
  } catch (const UserError &e) {
    qCInfo(logRun) << "user error:" << e.message();
    return {e.message(), true};
  } catch (const std::exception &e) {
    qCWarning(logRun) << "failure:" << e.what();
  } catch (...) {
    qCWarning(logRun) << "failure of an unknown kind";
  }
  return {tx(general), false};
}

AskRequest similarityQuestion(double sim) {
  const int pct = static_cast<int>(std::lround(sim * 100));
  return {tx(QStringLiteral("These documents look different")),
          tx(QStringLiteral("Only {pct}% of the text is shared. Did you pick the wrong file? You "
                            "can change it or see all the changes anyway."),
             {{QStringLiteral("pct"), QString::number(pct)}}),
          tx(QStringLiteral("Compare anyway")), tx(QStringLiteral("Change file")), pct};
}

} // namespace tessaro
