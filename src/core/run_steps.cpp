// The steps of a comparison run that need no screen: reading, date order, building, comparing.
#include "core/run.h"

#include "core/compare.h"
#include "core/limits.h"
#include "core/strings.h"
#include "core/tokenizer.h"
#include "core/utf8_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QLoggingCategory>

#include <algorithm>
#include <utility>
#include <array>
#include <cmath>
#include <future>
#include <memory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(logRun, "tessaro.run")

// Word packages under their other names: macro-enabled documents and templates. Macros are never
// run; only the text is read.
constexpr std::array<std::pair<const char16_t *, const char16_t *>, 6> KNOWN_TYPES = {{
    {u"docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {u"docm", u"application/vnd.ms-word.document.macroEnabled.12"},
    {u"dotx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.template"},
    {u"dotm", u"application/vnd.ms-word.template.macroEnabled.12"},
    {u"pdf", u"application/pdf"},
    {u"txt", u"text/plain"},
}};
// Small enough to stay in the cache while it is decoded, large enough to cost few reads.
constexpr qint64 TEXT_PIECE_BYTES = 256 << 10;

// Two files smaller than this together are read and built one after the other: starting a
// thread, with its stack and its heap, takes about half a millisecond.
constexpr qint64 SMALL_FILES_BYTES = 64 << 10;

// Compared with lower-cased names, so these stay in lower case.
constexpr std::array<const char16_t *, 4> WORD_EXTENSIONS = {u".docx", u".docm", u".dotx", u".dotm"};

// True for an empty text too, which is how a PDF without any text comes to be treated as a scan.
bool onlyWhiteSpace(const QString &text) {
  for (const QChar c : text) {
    if (!isTokenSpace(c.unicode()) && !c.isSpace()) {
      return false;
    }
  }
  return true;
}

// A refusal whose message names the file, from a source text with the placeholder {name}.
FileError namedError(const FileRef &file, const QString &source) {
  return FileError(file.name, tx(source, {{QStringLiteral("name"), file.name}}), true);
}

FileError tooLarge(const FileRef &file) {
  const QString most =
      QString::number(limits::INPUT_MAX_BYTES / 1'000'000) + QStringLiteral(" MB");
  return FileError(file.name,
                   tx(QStringLiteral("“{name}” is too large: Tessaro reads files up to {max}."),
                      {{QStringLiteral("name"), file.name}, {QStringLiteral("max"), most}}),
                   true);
}

// The file opened for reading once it is known to be an ordinary file within the size limit. It
// is opened without waiting, so that a pipe or a device is refused instead of read or waited on.
std::unique_ptr<QFile> openInput(const FileRef &file) {
  // O_NONBLOCK keeps the open from waiting for a pipe's other end, O_NOCTTY keeps a terminal from
  // becoming the controlling one, and O_CLOEXEC keeps the descriptor out of programs started
  // later.
  const int fd =
      ::open(QFile::encodeName(file.path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Copied at once, because the logging that follows may change errno.
    const int error = errno;
    qCInfo(logRun) << "cannot open" << file.path << std::strerror(error);
    if (error == ENOENT || error == ENOTDIR || error == ELOOP) {
      throw namedError(file, QStringLiteral("“{name}” can’t be found."));
    }
    throw namedError(file, error == EACCES || error == EPERM
                               ? QStringLiteral("“{name}” can’t be opened: you don’t have "
                                                "permission to read it.")
                               : QStringLiteral("“{name}” can’t be read."));
  }
  struct stat st {};
  // Asks about the open descriptor rather than the path, so the checks describe the very file that
  // will be read even if the path is replaced meanwhile.
  const bool known = ::fstat(fd, &st) == 0;
  // No object owns the descriptor yet, so each refusal has to close it before throwing.
  const auto refuse = [fd](const FileError &e) {
    ::close(fd);
    throw e;
  };
  if (!known) {
    refuse(namedError(file, QStringLiteral("“{name}” can’t be read.")));
  }
  // Opening a folder for reading succeeds on POSIX systems, so it has to be caught here.
  if (S_ISDIR(st.st_mode)) {
    refuse(namedError(file, QStringLiteral("“{name}” is a folder, not a file.")));
  }
  if (!S_ISREG(st.st_mode)) {
    refuse(namedError(file, QStringLiteral("“{name}” is not an ordinary file: Tessaro reads only "
                                           "files saved on disk.")));
  }
  if (st.st_size > limits::INPUT_MAX_BYTES) {
    refuse(tooLarge(file));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Non-blocking mode was wanted for the opening alone and is off by now. From here the QFile
  // takes over the descriptor and closes it when destroyed. It is unbuffered because the callers
  // read in large pieces of their own.
  auto f = std::make_unique<QFile>();
  if (!f->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    refuse(namedError(file, QStringLiteral("“{name}” can’t be read.")));
  }
  return f;
}

// Either the name or the media type is enough. Both are lower-cased first, which is why the types
// below are spelled "macroenabled".
bool isWordFile(const FileRef &file) {
  const QString name = file.name.toLower();
  const QString mime = file.mime.toLower();
  return std::any_of(WORD_EXTENSIONS.begin(), WORD_EXTENSIONS.end(),
                     [&](const char16_t *ext) { return name.endsWith(QStringView(ext)); }) ||
         mime.contains(u"wordprocessingml") ||
         mime.startsWith(u"application/vnd.ms-word.document.macroenabled") ||
         mime.startsWith(u"application/vnd.ms-word.template.macroenabled");
}

bool isPdfFile(const FileRef &file) {
  return file.name.toLower().endsWith(u".pdf") || file.mime == u"application/pdf";
}

// How two files are read, and their models built: side by side, unless both are so small that a
// second thread would cost more than it saves. PDFs are read by a helper process each, worth
// waiting for side by side whatever their size. Deferred work runs when its result is asked for.
std::launch sidesLaunch(const FileRef &left, const FileRef &right) {
  // Two text files of 30 KiB each add up to 60 KiB and are deferred; two of 40 KiB pass the 64 KiB
  // mark and get a second thread.
  return isPdfFile(left) || isPdfFile(right) || left.size + right.size > SMALL_FILES_BYTES
             ? std::launch::async
             : std::launch::deferred;
}

// The Word and PDF tests come first, so a file named .txt whose media type says PDF is not taken
// as text.
bool isTextFile(const FileRef &file, const SideReaders &readers) {
  return readers.acceptText && !isWordFile(file) && !isPdfFile(file) &&
         file.name.toLower().endsWith(u".txt");
}

// Call it once all the bytes are appended: the check covers what the reader has been given so far.
QString utf8Text(const FileRef &file, Utf8Reader &reader) {
  if (!reader.valid()) {
    throw namedError(file, QStringLiteral("“{name}” is not UTF-8 text."));
  }
  return reader.take();
}

// The text is stored without tokens, which buildModel adds later. There is no mode, since
// revisions belong to Word sides.
Side textSide(const FileRef &file, QString text) {
  Side side;
  side.file = file;
  side.kind = DocKind::Txt;
  side.model.kind = side.kind;
  side.model.text = std::move(text);
  return side;
}

// A plain-text side read and decoded a piece at a time: the file's bytes are never held whole.
Side readTextSide(const FileRef &file) {
  const std::unique_ptr<QFile> f = openInput(file);
  Utf8Reader reader(f->size());
  QByteArray piece(TEXT_PIECE_BYTES, Qt::Uninitialized);
  qint64 total = 0;
  bool ok = true;
  while (true) {
    const qint64 got = f->read(piece.data(), piece.size());
    // QFile::read gives 0 at the end and -1 on an error. Both leave the loop, and `ok` remembers
    // which it was.
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    total += got;
    // The size was checked on opening, but the file may grow while it is being read.
    if (total > limits::INPUT_MAX_BYTES) {
      throw tooLarge(file);
    }
    reader.append(QByteArrayView(piece.constData(), got));
  }
  if (!ok || f->error() != QFileDevice::NoError) {
    qCInfo(logRun) << "cannot read" << file.path << f->errorString();
    throw namedError(file, QStringLiteral("“{name}” can’t be read."));
  }
  return textSide(file, utf8Text(file, reader));
}

// Picks the reader by kind: Word first, then PDF, then text. A Word side gets just its package
// here and its model in buildModel, so the revision mode can change without reading the file
// again; the other kinds get their text at once.
Side readKnownKind(const FileRef &file, const QByteArray &bytes, const SideReaders &readers) {
  const QString name = file.name.toLower();
  Side side;
  side.file = file;
  if (isWordFile(file)) {
    side.kind = DocKind::Docx;
    side.src = readers.loadDocx(bytes);
    side.mode = RevisionMode::Accept;
    return side;
  }
  if (isPdfFile(file)) {
    side.kind = DocKind::Pdf;
    if (readers.recogniseScans && readers.recognisePdf) {
      side.model = readers.recognisePdf(bytes, [&](int done, int total) {
        // With nobody listening, recognition carries on to the last page.
        return !readers.recognising || readers.recognising(file, done, total);
      });
      if (onlyWhiteSpace(side.model.text)) {
        throw namedError(file, QStringLiteral("No text could be recognised in “{name}”."));
      }
      return side;
    }
    side.model = readers.loadPdf(bytes);
    if (onlyWhiteSpace(side.model.text)) {
      const QString source = QStringLiteral("“{name}” has no selectable text: it’s probably a scan.");
      // A type of its own, so that ComparisonRunner can offer recognition instead of reporting a
      // failure.
      throw ScanRefused(file.name, tx(source, {{QStringLiteral("name"), file.name}}), true);
    }
    return side;
  }
  if (isTextFile(file, readers)) {
    Utf8Reader reader(bytes.size());
    reader.append(bytes);
    return textSide(file, utf8Text(file, reader));
  }
  // A name ending in .docx doesn't match this. The message lacks the file's name, so a plain
  // UserError is thrown and readSide attaches the name.
  if (name.endsWith(u".doc")) {
    throw UserError(tx(QStringLiteral(".doc files aren’t supported: save them as .docx from Word.")));
  }
  throw namedError(file, QStringLiteral("“{name}” is not a .docx or .pdf file."));
}

} // namespace

QString FileError::withFileName() const {
  if (m_named) {
    return message();
  }
  return tx(QStringLiteral("“{name}”: {message}"),
            {{QStringLiteral("name"), m_file}, {QStringLiteral("message"), message()}});
}

FileRef localFile(const QString &path) {
  const QFileInfo info(path);
  FileRef f;
  // cleanPath drops a trailing slash, which would otherwise leave the name empty. The root folder
  // still has no name, and the path stands in for it.
  f.name = QFileInfo(QDir::cleanPath(path)).fileName();
  if (f.name.isEmpty()) {
    f.name = path;
  }
  f.path = info.absoluteFilePath();
  if (info.isFile()) {
    f.size = info.size();
    // The media-type database is slow to load: the types of the files Tessaro reads are known.
    const QString suffix = info.suffix().toLower();
    const auto known = std::find_if(KNOWN_TYPES.begin(), KNOWN_TYPES.end(),
                                    [&](const auto &t) { return suffix == QStringView(t.first); });
    f.mime = known != KNOWN_TYPES.end() ? QString::fromUtf16(known->second)
                                        : QMimeDatabase().mimeTypeForFile(info).name();
    f.lastModified = info.lastModified().toMSecsSinceEpoch();
  }
  return f;
}

// The file is opened for its checks alone; the returned pointer is dropped at once, which closes
// it.
void checkReadable(const FileRef &file) { openInput(file); }

QByteArray readFileBytes(const FileRef &file) {
  const std::unique_ptr<QFile> f = openInput(file);
  QByteArray bytes;
  // Read to the end, never past the limit: the size seen when the file was opened is a hint.
  while (true) {
    // Pieces of 4 MiB. An empty one means either the end or an error, and the test after the loop
    // tells them apart.
    QByteArray piece = f->read(TEXT_PIECE_BYTES * 16);
    if (piece.isEmpty()) {
      break;
    }
    bytes += piece;
    // Tested after each piece, so no more than one piece beyond the limit is ever held.
    if (bytes.size() > limits::INPUT_MAX_BYTES) {
      throw tooLarge(file);
    }
  }
  if (f->error() != QFileDevice::NoError) {
    qCInfo(logRun) << "cannot read" << file.path << f->errorString();
    throw namedError(file, QStringLiteral("“{name}” can’t be read."));
  }
  return bytes;
}

// Text is decoded piece by piece from the file, while the Word and PDF readers need all the bytes
// in memory.
Side readSide(const FileRef &file, const SideReaders &readers) {
  if (isTextFile(file, readers)) {
    return readTextSide(file);
  }
  return readSide(file, readFileBytes(file), readers);
}

Side readSide(const FileRef &file, const QByteArray &bytes, const SideReaders &readers) {
  try {
    return readKnownKind(file, bytes, readers);
  } catch (const FileError &) {
    // Rethrown as it is, so that a ScanRefused keeps its type for the runner to recognise.
    throw;
  } catch (const UserError &e) {
    // The readers do not know which of the two files they were given.
    throw FileError(file.name, e.message(), false);
  }
}

// A Word side must have its package, which is dereferenced unchecked. PDF and text models are kept
// from the reading and only get their tokens again.
void buildModel(Side &side, const SideReaders &readers) {
  if (side.kind == DocKind::Docx) {
    side.model = readers.buildDocxModel(*side.src, side.mode.value_or(RevisionMode::Accept));
  }
  side.model.tk = tokenize(side.model.text, side.model.roles);
}

std::optional<QDateTime> innerDate(const Side &side, const SideReaders &readers) {
  if (side.kind == DocKind::Docx) {
    return side.src && readers.docxModified ? readers.docxModified(*side.src) : std::nullopt;
  }
  return side.model.modified;
}

// The dates inside the files count only when both have one and they are more than a minute apart.
// The test gives the same answer for either side, so the two are judged by the same kind of date:
// with inner dates 30 seconds apart, both fall back to the file times.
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

std::optional<DateSwap> orderByDate(std::array<Side, 2> &sides, const SideReaders &readers) {
  const auto da = sideDate(sides[0], sides[1], readers);
  const auto db = sideDate(sides[1], sides[0], readers);
  // msecsTo gives the left date minus the right one here. Left at 10:05 and right at 10:00 makes
  // 300,000 ms, so they are swapped; exactly 60,000 ms, or a newer right side, leaves them alone.
  if (!da || !db || db->msecsTo(*da) <= DATE_THRESHOLD_MS) {
    return std::nullopt;
  }
  std::swap(sides[0], sides[1]);
  // After the swap the former left file sits at index 1, and `da` is still its date.
  return DateSwap{sides[1].file.name, *da};
}

QString swapNote(const DateSwap &swap) {
  return tx(QStringLiteral("The more recent version, “{name}” (modified {date}), is now on the "
                           "right. You can swap them whenever you like."),
            {{QStringLiteral("name"), swap.name}, {QStringLiteral("date"), fmtDate(swap.date)}});
}

QString swapNoteForTerminal(const DateSwap &swap) {
  return tx(QStringLiteral("The more recent version, “{name}” (modified {date}), is now on the "
                           "right."),
            {{QStringLiteral("name"), swap.name}, {QStringLiteral("date"), fmtDate(swap.date)}});
}

// Wraps the existing callback instead of replacing it: once cancelled, the answer is false and the
// callback isn't called any more.
SideReaders stoppableBy(SideReaders readers, const CancelToken &cancel) {
  readers.recognising = [told = std::move(readers.recognising), cancel](const FileRef &file,
                                                                        int done, int total) {
    return !cancel.cancelled() && (!told || told(file, done, total));
  };
  return readers;
}

std::array<Side, 2> readSides(const FileRef &left, const FileRef &right,
                              const SideReaders &readers, const CancelToken &cancel) {
  // Declared before the future on purpose. The left reading uses it by reference, and a future
  // from std::async waits for its thread when destroyed, so this outlives the thread even if the
  // right reading throws.
  const SideReaders stoppable = stoppableBy(readers, cancel);
  auto first = std::async(sidesLaunch(left, right), [&] {
    cancel.check();
    return readSide(left, stoppable);
  });
  cancel.check();
  // Read on the calling thread before the left result is asked for, so a failure here wins over
  // one on the left. When the launch is deferred, the left file is read after this one, inside
  // get().
  Side second = readSide(right, stoppable);
  std::array<Side, 2> sides{first.get(), std::move(second)};
  cancel.check();
  return sides;
}

ComparisonResult compareSides(std::array<Side, 2> &sides, const SideReaders &readers,
                              const CancelToken &cancel) {
  // The two models are independent: build and tokenize them at the same time.
  auto left = std::async(sidesLaunch(sides[0].file, sides[1].file), [&] {
    cancel.check();
    buildModel(sides[0], readers);
  });
  cancel.check();
  // Each of the two tasks writes to its own element of `sides`, so they need no lock.
  buildModel(sides[1], readers);
  // Both models must be finished before compare() reads them. This waits for the left one, or
  // builds it now when deferred, and rethrows its failure.
  left.get();
  cancel.check();
  ComparisonResult result = compare(sides[0].model, sides[1].model);
  result.notes.clear();
  cancel.check();
  if (readers.addVisualHunks) {
    readers.addVisualHunks(result, sides[0].model, sides[1].model);
  }
  return result;
}

FailureText failureText(std::exception_ptr failure, const QString &general) {
  try {
    // The handlers go from the most derived type to the most general: a FileError is also a
    // UserError, and caught as one it would lose its file name. Failures that are no UserError
    // show just the general text, and their details go to the log.
    std::rethrow_exception(failure);
  } catch (const FileError &e) {
    qCInfo(logRun) << "user error:" << e.withFileName();
    return {e.message(), true, e.withFileName(), e.file()};
  } catch (const UserError &e) {
    qCInfo(logRun) << "user error:" << e.message();
    return {e.message(), true, e.message(), {}};
  } catch (const std::exception &e) {
    qCWarning(logRun) << "failure:" << e.what();
  } catch (...) {
    qCWarning(logRun) << "failure of an unknown kind";
  }
  return {tx(general), false, tx(general), {}};
}

AskRequest scanQuestion(const QString &name) {
  return {tx(QStringLiteral("“{name}” is a scan"), {{QStringLiteral("name"), name}}),
          tx(QStringLiteral("This PDF has no selectable text. Do you want me to recognise the text "
                            "of its pages? It may take a few minutes.")),
          tx(QStringLiteral("Recognise the text")), tx(QStringLiteral("Cancel")), std::nullopt};
}

QString recognisingText(int done, int total) {
  // `done` counts finished pages, so the page under way is one more: 3 of 10 done shows page 4.
  // The minimum keeps the last report at 10 of 10 instead of 11.
  return tx(QStringLiteral("Recognising the text… page {n} of {total}"),
            {{QStringLiteral("n"), QString::number(std::min(done + 1, total))},
             {QStringLiteral("total"), QString::number(total)}});
}

AskRequest similarityQuestion(double sim) {
  // Rounded to the nearest whole number, so 0.256 shows as 26%. The text and the meter use the
  // same value.
  const int pct = static_cast<int>(std::lround(sim * 100));
  return {tx(QStringLiteral("These documents look different")),
          tx(QStringLiteral("Only {pct}% of the text is shared. Did you pick the wrong file? You "
                            "can change it or see all the changes anyway."),
             {{QStringLiteral("pct"), QString::number(pct)}}),
          tx(QStringLiteral("Compare anyway")), tx(QStringLiteral("Change file")), pct};
}

} // namespace tessaro
