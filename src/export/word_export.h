// The Word download: the new version as a .docx in which every text difference from the
// original is a tracked revision to accept or reject.
#pragma once

#include "core/records.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

namespace tessaro {

// The archive of the export. `original` and `revised` are the two Sides as compared, their
// models with tokens; `hunks` the comparison's (visual ones are left out here); `when` the moment
// the export began. A Word new version is read again from `revisedBytes`, its own tracked
// changes applied as `revised.mode` shows them; a PDF new version becomes a plain document. The
// result is read back and checked before it is returned; any failure throws.
QByteArray wordWithRevisions(const Side &original, const Side &revised,
                             const QByteArray &revisedBytes, const std::vector<Hunk> &hunks,
                             const QDateTime &when = QDateTime::currentDateTime());
// The same, reading the new version's file again from its path.
QByteArray wordWithRevisions(const Side &original, const Side &revised,
                             const std::vector<Hunk> &hunks,
                             const QDateTime &when = QDateTime::currentDateTime());

// The note under the menu's Word item, for the new version's Side.
QString wordNote(const Side &revised);

// "{name} - con revisioni.docx" for the new version's file name.
QString wordDownloadName(const QString &fileName);

} // namespace tessaro
