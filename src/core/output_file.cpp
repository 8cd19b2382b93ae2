/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target. The
 * target is checked before the temporary file is created and again just before the rename, and the
 * same check serves callers that only want to know whether a write would be refused. Failures
 * carry an errno value to a single place that logs it and throws the user's message. Until the
 * rename succeeds, the existing file is not touched.
 */
#include "core/output_file.h"

#include "core/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(logOutput, "tessaro.output")

constexpr int TEMP_NAME_ATTEMPTS = 64;

[[noreturn]] void refuse(const OutputTarget &target, const char16_t *source) {
  throw OutputRefused(tx(QString::fromUtf16(source), {{QStringLiteral("name"), target.name()}}));
}

// Returns the untranslated template; refuse() translates it and fills in the name.
const char16_t *reasonFor(int error) {
  switch (error) {
  case ENOSPC:
  case EDQUOT:
    return u"“{name}” can’t be written: the disk is full.";
  case EROFS:
    return u"“{name}” can’t be written: the disk is read-only.";
  case EACCES:
  case EPERM:
    return u"“{name}” can’t be written: you don’t have permission to write in its folder.";
  case ENOENT:
  case ENOTDIR:
    return u"“{name}” can’t be written: its folder doesn’t exist.";
  case EISDIR:
    return u"“{name}” can’t be written: there is a folder with that name.";
  case ENAMETOOLONG:
    return u"“{name}” can’t be written: the name is too long.";
  default:
    return u"“{name}” can’t be written.";
  }
}

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// The file that a write to `path` replaces: a link is followed to its end. Empty when nothing is
// there yet; `st` is then untouched.
QByteArray resolvedTarget(const OutputTarget &target, struct stat &st, bool &exists) {
  const QByteArray given = encoded(target.path);
  exists = false;
  struct stat own {};
  // lstat looks at the link itself, so a link that leads nowhere can be told from a name that is
  // still free.
  if (::lstat(given.constData(), &own) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return given; // a new name; its folder is checked by the caller
    }
    throwWriteError(target, errno);
  }
  if (!S_ISLNK(own.st_mode)) {
    st = own;
    exists = true;
    return given;
  }
  if (::stat(given.constData(), &st) != 0) {
    if (errno == ENOENT) {
      refuse(target, u"“{name}” can’t be written: it is a link to a file that doesn’t exist.");
    }
    throwWriteError(target, errno);
  }
  exists = true;
  char real[PATH_MAX];
  if (::realpath(given.constData(), real) == nullptr) {
    throwWriteError(target, errno);
  }
  return QByteArray(real);
}

// Device and inode identify the file whatever path, symbolic link or hard link leads to it. An
// input that can't be examined counts as different.
bool sameFile(const struct stat &a, const char *path) {
  struct stat b {};
  return ::stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
QByteArray folderOf(const QByteArray &path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) {
    return QByteArrayLiteral(".");
  }
  return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The target checked, and the path that is to be replaced.
QByteArray checkedTarget(const OutputTarget &target, mode_t &mode, bool &exists) {
  if (target.path.isEmpty()) {
    refuse(target, u"“{name}” can’t be written.");
  }
  struct stat st {};
  const QByteArray final = resolvedTarget(target, st, exists);
  if (exists) {
    if (S_ISDIR(st.st_mode)) {
      refuse(target, u"“{name}” can’t be written: there is a folder with that name.");
    }
    if (!S_ISREG(st.st_mode)) {
      refuse(target, u"“{name}” can’t be written: it is not an ordinary file (a device, a pipe "
                     u"or a socket).");
    }
    for (const QString &input : target.inputs) {
      if (sameFile(st, encoded(input).constData())) {
        refuse(target, u"“{name}” is one of the files being compared: choose another name for "
                       u"the result.");
      }
    }
    // The rename needs write permission on the folder only, so without this test a read-only file
    // would be replaced.
    if (::access(final.constData(), W_OK) != 0) {
      if (errno == EACCES || errno == EPERM) {
        refuse(target, u"“{name}” can’t be written: the file is read-only.");
      }
      throwWriteError(target, errno);
    }
    mode = st.st_mode & 07777;
    return final;
  }
  struct stat folder {};
  const QByteArray dir = folderOf(final);
  if (::stat(dir.constData(), &folder) != 0) {
    throwWriteError(target, errno == ENOTDIR ? ENOENT : errno);
  }
  if (!S_ISDIR(folder.st_mode)) {
    throwWriteError(target, ENOENT);
  }
  return final;
}

// A new, empty file beside `final`, hidden by its leading dot; the system's umask applies.
int createTemporary(const QByteArray &final, QByteArray &temp, const OutputTarget &target) {
  const QByteArray dir = folderOf(final);
  const QByteArray base = final.mid(final.lastIndexOf('/') + 1);
  for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; ++attempt) {
    // The additions take at most 19 bytes: two dots, 13 base-36 digits for 64 bits, and ".tmp".
    // Cutting the base to NAME_MAX - 24 keeps a long name within the limit.
    temp = dir + "/." + base.left(NAME_MAX - 24) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
    // O_EXCL makes open fail on a name already taken instead of opening that file; only this
    // failure leads to another attempt.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      return fd;
    }
    if (errno != EEXIST) {
      throwWriteError(target, errno);
    }
  }
  throwWriteError(target, EEXIST);
}

// 0 when all of `bytes` reached the disk, else the error number.
int writeAll(int fd, const QByteArray &bytes) {
  const char *p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    // write may accept only part of the data, so the loop goes on from where it stopped.
    p += n;
    left -= n;
  }
  // A full disk may show only when the data is flushed.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    return errno;
  }
  return 0;
}

} // namespace

QString OutputTarget::name() const {
  return QDir::toNativeSeparators(shown.isEmpty() ? path : shown);
}

void throwWriteError(const OutputTarget &target, int error) {
  // The log gets the full path and the system's wording, the user only the display name and a
  // translated reason.
  qCWarning(logOutput) << "cannot write" << target.path << ":" << std::strerror(error);
  refuse(target, reasonFor(error));
}

void checkOutputTarget(const OutputTarget &target) {
  mode_t mode = 0;
  bool exists = false;
  checkedTarget(target, mode, exists);
}

void saveOutputFile(const OutputTarget &target, const QByteArray &bytes) {
  mode_t mode = 0;
  bool exists = false;
  const QByteArray final = checkedTarget(target, mode, exists);
  QByteArray temp;
  const int fd = createTemporary(final, temp, target);
  // A replaced file keeps its permission bits, which the rename would otherwise swap for those of
  // the temporary file. A new file keeps what the umask left.
  int error = exists && ::fchmod(fd, mode) != 0 ? errno : 0;
  if (error == 0) {
    error = writeAll(fd, bytes);
  }
  // close runs even after a failure so the descriptor isn't leaked, and its own error counts only
  // when there was none before.
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0) {
    // What is there now may have changed while the file was written.
    try {
      checkedTarget(target, mode, exists);
    } catch (...) {
      ::unlink(temp.constData());
      throw;
    }
    // rename swaps the name in one step, so a reader opening the target finds either the old file
    // or the complete new one.
    if (::rename(temp.constData(), final.constData()) != 0) {
      error = errno;
    }
  }
  // `error` already holds the cause, so an unlink that changes errno can't alter the reason
  // reported.
  if (error != 0) {
    ::unlink(temp.constData());
    throwWriteError(target, error);
  }
}

} // namespace tessaro
