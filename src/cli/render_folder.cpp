/*
 * Stages a render in a temporary folder inside the output folder and swaps it in by renaming. The
 * constructor checks what would be replaced and creates that folder; makeFolder, target and
 * writeFile fill it, and commit repeats the checks and moves the results to their final names. The
 * files must be complete before commit, and the subfolders passed to it must have been made with
 * makeFolder. The destructor deletes the temporary folder, with the replaced pages or an
 * unfinished render in it.
 */
#include "cli/render_folder.h"

#include "core/strings.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::cli {
namespace {

// Fits the names drawSide gives its pages, padded to four digits and longer beyond 9999:
// page-0001.png and page-10000.png match, page-1.png does not.
const QRegularExpression PAGE_FILE(QStringLiteral("^page-\\d{4,}\\.png$"));

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

bool sameAsAny(const struct stat &st, const QStringList &paths) {
  for (const QString &p : paths) {
    struct stat other {};
    // Device and inode together identify a file, so an input is recognised under another path,
    // through a symbolic link or as a hard link. An input that stat cannot reach counts as
    // different.
    if (::stat(encoded(p).constData(), &other) == 0 && other.st_dev == st.st_dev &&
        other.st_ino == st.st_ino) {
      return true;
    }
  }
  return false;
}

[[noreturn]] void refuse(const QString &path, const QString &source) {
  throw OutputRefused(tx(source, {{QStringLiteral("name"), QDir::toNativeSeparators(path)}}));
}

// Makes `path` and the folders above it; the error number of the first that cannot be made.
int makePath(const QString &path) {
  if (QDir().mkpath(path)) {
    return 0;
  }
  // Qt does not say why: ask the system for the deepest folder that is missing.
  QString missing = QDir::cleanPath(QDir(path).absolutePath());
  // For /a/b/c with only /a present, the walk stops at /a/b, the first folder whose parent exists.
  while (!QFileInfo::exists(QFileInfo(missing).path())) {
    missing = QFileInfo(missing).path();
  }
  return ::mkdir(encoded(missing).constData(), 0777) == 0 ? EIO : errno;
}

} // namespace

RenderFolder::RenderFolder(QString out, QStringList inputs)
    : m_out(std::move(out)), m_inputs(std::move(inputs)) {
  struct stat st {};
  // lstat looks at a link itself, so a link to a folder is accepted as the output while a dangling
  // one is refused rather than taken for a missing folder.
  if (::lstat(encoded(m_out).constData(), &st) != 0) {
    if (const int error = makePath(m_out)) {
      throwWriteError({m_out, {}, {}}, error);
    }
  } else if (!S_ISDIR(st.st_mode) && !(S_ISLNK(st.st_mode) && QFileInfo(m_out).isDir())) {
    refuse(m_out, QStringLiteral("“{name}” is not a folder."));
  }
  checkReplaceable(QStringLiteral("left"));
  checkReplaceable(QStringLiteral("right"));
  checkOutputTarget({QDir(m_out).filePath(QStringLiteral("render.json")), {}, m_inputs});
  // Placed inside the output folder because rename cannot cross file systems. It is made last in
  // the constructor: the destructor does not run when a constructor throws, so a check that fails
  // earlier leaves no temporary folder behind.
  QByteArray pattern = encoded(QDir(m_out).filePath(QStringLiteral(".tessaro-render-XXXXXX")));
  if (::mkdtemp(pattern.data()) == nullptr) {
    throwWriteError({m_out, {}, {}}, errno);
  }
  m_staging = QFile::decodeName(pattern);
}

RenderFolder::~RenderFolder() { QDir(m_staging).removeRecursively(); }

void RenderFolder::checkReplaceable(const QString &sub) const {
  const QString path = QDir(m_out).filePath(sub);
  struct stat st {};
  if (::lstat(encoded(path).constData(), &st) != 0) {
    return; // nothing there yet
  }
  if (!S_ISDIR(st.st_mode)) {
    refuse(path, QStringLiteral("“{name}” is not a folder."));
  }
  const QDir dir(path);
  for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                           QDir::NoDotAndDotDot)) {
    struct stat entry {};
    // An entry must pass every test, and one that fails refuses the whole render: a folder called
    // page-0001.png does so, and so does a page that is also one of the inputs.
    const bool page = PAGE_FILE.match(name).hasMatch() &&
                      ::lstat(encoded(dir.filePath(name)).constData(), &entry) == 0 &&
                      S_ISREG(entry.st_mode) && !sameAsAny(entry, m_inputs);
    if (!page) {
      refuse(path, QStringLiteral("“{name}” can’t be written: it holds other files besides the "
                                  "pages of an earlier render."));
    }
  }
}

OutputTarget RenderFolder::target(const QString &relative) const {
  return {QDir(m_staging).filePath(relative), QDir(m_out).filePath(relative), {}};
}

void RenderFolder::makeFolder(const QString &sub) const {
  if (::mkdir(encoded(QDir(m_staging).filePath(sub)).constData(), 0777) != 0 && errno != EEXIST) {
    throwWriteError({QDir(m_out).filePath(sub), {}, {}}, errno);
  }
}

void RenderFolder::writeFile(const QString &relative,
                             const std::function<void(FILE *)> &write) const {
  const OutputTarget file = target(relative); // named in messages by its final path
  FILE *stream = std::fopen(encoded(file.path).constData(), "wbe");
  if (stream == nullptr) {
    throwWriteError(file, errno);
  }
  errno = 0;
  try {
    write(stream);
  } catch (...) {
    std::fclose(stream);
    throw;
  }
  // The first failed write left its reason; a full disk may show only when the data is flushed.
  int error = 0;
  // fsync brings out write errors the system had put off, while the previous render is still in
  // place.
  if (std::ferror(stream)) {
    error = errno != 0 ? errno : EIO;
  } else if (std::fflush(stream) != 0 || ::fsync(::fileno(stream)) != 0) {
    error = errno;
  }
  if (std::fclose(stream) != 0 && error == 0) {
    error = errno;
  }
  if (error != 0) {
    throwWriteError(file, error);
  }
}

void RenderFolder::commit(const QStringList &subs, const QString &index) {
  // Checked again: the folder may have changed while the pages were drawn.
  for (const QString &sub : subs) {
    checkReplaceable(sub);
  }
  const QString indexPath = QDir(m_out).filePath(index);
  checkOutputTarget({indexPath, {}, m_inputs});
  for (const QString &sub : subs) {
    const QByteArray final = encoded(QDir(m_out).filePath(sub));
    const QByteArray old = encoded(QDir(m_staging).filePath(QStringLiteral("old-") + sub));
    // The old pages move into the temporary folder, which goes away with them.
    if (::rename(final.constData(), old.constData()) != 0 && errno != ENOENT) {
      throwWriteError({QDir(m_out).filePath(sub), {}, {}}, errno);
    }
    if (::rename(encoded(QDir(m_staging).filePath(sub)).constData(), final.constData()) != 0) {
      // Saved before the old folder is moved back, since that rename may change errno.
      const int error = errno;
      ::rename(old.constData(), final.constData());
      throwWriteError({QDir(m_out).filePath(sub), {}, {}}, error);
    }
  }
  // The index goes last, so that a new render.json appears only once the page folders it describes
  // are in place; rename replaces an older one in a single step.
  if (::rename(encoded(QDir(m_staging).filePath(index)).constData(),
               encoded(indexPath).constData()) != 0) {
    throwWriteError({indexPath, {}, {}}, errno);
  }
}

} // namespace tessaro::cli
