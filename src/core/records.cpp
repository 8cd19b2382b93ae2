/*
 * Translates the record enums to their short text names and back. Apart from the visual kinds,
 * each reverse lookup tries a list of enumerators against the forward function, so the spellings
 * are written once and the two directions agree.
 */
#include "core/records.h"

#include <array>

namespace tessaro {
namespace {

// The kind among `all` that `nameOf` names `name`.
template <typename Kind, size_t N>
std::optional<Kind> named(QStringView name, const std::array<Kind, N> &all,
                          QString (*nameOf)(Kind)) {
  // The comparison is exact and case-sensitive: "pdf" yields DocKind::Pdf, while "PDF" or an empty
  // name yields nullopt.
  for (const Kind kind : all) {
    if (name == nameOf(kind)) {
      return kind;
    }
  }
  return std::nullopt;
}

} // namespace

// `subtype` matters for annotations only, where it is itself the name.
QString visualKindName(VisualKind kind, const QString &subtype) {
  switch (kind) {
  case VisualKind::Image:
    return QStringLiteral("img");
  case VisualKind::Signature:
    return QStringLiteral("sig");
  case VisualKind::Annotation:
    return subtype;
  }
  return subtype;
}

VisualKind visualKindFromName(const QString &name) {
  if (name == u"img") {
    return VisualKind::Image;
  }
  if (name == u"sig") {
    return VisualKind::Signature;
  }
  // The name is not kept in the result, so a caller that needs the subtype must store it
  // separately.
  return VisualKind::Annotation;
}

QString docKindName(DocKind kind) {
  switch (kind) {
  case DocKind::Docx:
    return QStringLiteral("docx");
  case DocKind::Pdf:
    return QStringLiteral("pdf");
  case DocKind::Txt:
    return QStringLiteral("txt");
  }
  return {};
}

std::optional<DocKind> docKindFromName(QStringView name) {
  // A new enumerator must be added to this list as well as to the switch, or its name won't be
  // read back.
  return named(name, std::array{DocKind::Docx, DocKind::Pdf, DocKind::Txt}, &docKindName);
}

QString hunkTypeName(HunkType type) {
  switch (type) {
  case HunkType::Add:
    return QStringLiteral("add");
  case HunkType::Del:
    return QStringLiteral("del");
  case HunkType::Mod:
    return QStringLiteral("mod");
  case HunkType::Move:
    return QStringLiteral("move");
  }
  // Reached only by a value outside the enumerators; the result is then a null string.
  return {};
}

std::optional<HunkType> hunkTypeFromName(QStringView name) {
  return named(name, std::array{HunkType::Add, HunkType::Del, HunkType::Mod, HunkType::Move},
               &hunkTypeName);
}

QString noteClassName(NoteClass cls) {
  switch (cls) {
  case NoteClass::Old:
    return QStringLiteral("old");
  case NoteClass::New:
    return QStringLiteral("new");
  }
  return {};
}

std::optional<NoteClass> noteClassFromName(QStringView name) {
  return named(name, std::array{NoteClass::Old, NoteClass::New}, &noteClassName);
}

QString revisionModeName(RevisionMode mode) {
  switch (mode) {
  case RevisionMode::Accept:
    return QStringLiteral("accept");
  case RevisionMode::Reject:
    return QStringLiteral("reject");
  }
  return {};
}

std::optional<RevisionMode> revisionModeFromName(QStringView name) {
  return named(name, std::array{RevisionMode::Accept, RevisionMode::Reject}, &revisionModeName);
}

} // namespace tessaro
