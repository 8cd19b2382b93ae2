#include "core/records.h"

namespace tessaro {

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
  for (const DocKind kind : {DocKind::Docx, DocKind::Pdf, DocKind::Txt}) {
    if (name == docKindName(kind)) {
      return kind;
    }
  }
  return std::nullopt;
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
  return {};
}

std::optional<HunkType> hunkTypeFromName(QStringView name) {
  for (const HunkType type : {HunkType::Add, HunkType::Del, HunkType::Mod, HunkType::Move}) {
    if (name == hunkTypeName(type)) {
      return type;
    }
  }
  return std::nullopt;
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
  for (const NoteClass cls : {NoteClass::Old, NoteClass::New}) {
    if (name == noteClassName(cls)) {
      return cls;
    }
  }
  return std::nullopt;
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
  for (const RevisionMode mode : {RevisionMode::Accept, RevisionMode::Reject}) {
    if (name == revisionModeName(mode)) {
      return mode;
    }
  }
  return std::nullopt;
}

} // namespace tessaro
