#include "core/records.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// The names are what the JSON output, the command line and the PDF helper's wire carry: each
// kind has its own, and reads back as itself; a name that is none of them is refused.
TEST(KindNames, EveryKindReadsBackFromItsName) {
  for (const HunkType t : {HunkType::Add, HunkType::Del, HunkType::Mod, HunkType::Move}) {
    EXPECT_EQ(hunkTypeFromName(hunkTypeName(t)), t);
  }
  for (const DocKind k : {DocKind::Docx, DocKind::Pdf, DocKind::Txt}) {
    EXPECT_EQ(docKindFromName(docKindName(k)), k);
  }
  for (const NoteClass c : {NoteClass::Old, NoteClass::New}) {
    EXPECT_EQ(noteClassFromName(noteClassName(c)), c);
  }
  for (const RevisionMode m : {RevisionMode::Accept, RevisionMode::Reject}) {
    EXPECT_EQ(revisionModeFromName(revisionModeName(m)), m);
  }
  EXPECT_EQ(hunkTypeName(HunkType::Move), u"move");
  EXPECT_EQ(docKindName(DocKind::Txt), u"txt");
  EXPECT_EQ(hunkTypeFromName(u"moved"), std::nullopt);
  EXPECT_EQ(docKindFromName(u""), std::nullopt);
  EXPECT_EQ(revisionModeFromName(u"Reject"), std::nullopt);
}

TEST(KindNames, AnAnnotationIsNamedByItsSubtype) {
  EXPECT_EQ(visualKindName(VisualKind::Image, QString()), u"img");
  EXPECT_EQ(visualKindName(VisualKind::Signature, QString()), u"sig");
  EXPECT_EQ(visualKindName(VisualKind::Annotation, QStringLiteral("Stamp")), u"Stamp");
  EXPECT_EQ(visualKindFromName(QStringLiteral("img")), VisualKind::Image);
  EXPECT_EQ(visualKindFromName(QStringLiteral("sig")), VisualKind::Signature);
  EXPECT_EQ(visualKindFromName(QStringLiteral("Ink")), VisualKind::Annotation);
}

} // namespace
} // namespace tessaro
