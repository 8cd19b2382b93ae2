// The export's own check: the words of either view must be the reference's, and how closely
// their paragraphs read is told, exactly but for spaces at a paragraph's ends.
#include "export_fixture.h"

#include "export/export_check.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

QString para(const QString &runs) { return QStringLiteral("<w:p>%1</w:p>").arg(runs); }
// The text goes into the XML unescaped, so it must hold no markup characters. The preserve
// attribute keeps the spaces at its ends, which some cases are about.
QString run(const QString &text) {
  return QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(text);
}

// Builds the reference from a document rather than from a string, so it passes through the same
// model as the file that is checked.
ViewReference reference(const QString &body) {
  return viewReference(buildDocxModel(*loadDocx(minimalDocx(body)), RevisionMode::Accept));
}

TEST(ExportCheck, TellsParagraphsThatDifferAndRefusesLostWords) {
  const QString two = para(run(QStringLiteral("uno due"))) + para(run(QStringLiteral("tre")));
  const QByteArray file = minimalDocx(two);
  struct Case {
    const char *name;
    QString reference;
    bool exact;
  } cases[] = {
      {"the same paragraphs", two, true},
      {"spaces at the ends do not count",
       para(run(QStringLiteral(" uno due  "))) + para(run(QStringLiteral("tre "))), true},
      {"the same words in one paragraph", para(run(QStringLiteral("uno due tre"))), false},
      {"a tab for a space",
       para(run(QStringLiteral("uno")) + QStringLiteral("<w:r><w:tab/></w:r>") +
            run(QStringLiteral("due"))) +
           para(run(QStringLiteral("tre"))),
       false},
      {"two spaces for one", para(run(QStringLiteral("uno  due"))) + para(run(QStringLiteral("tre"))),
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ViewReference want = reference(c.reference);
    // The file has no tracked changes, so accepting and rejecting read the same and one reference
    // serves for both views.
    const ExportFit fit = checkWordExport(file, want, want);
    EXPECT_EQ(fit.exact(), c.exact) << fit.difference;
  }
  // The second reference lacks "tre", which the file has. Different words are an error, not merely
  // an inexact fit.
  EXPECT_THROW(checkWordExport(file, reference(two),
                               reference(para(run(QStringLiteral("uno due"))))),
               ExportCheckFailed);
  // Here the first reference lacks "due" and the second is right, so a mismatch in either view
  // alone is enough to be refused.
  EXPECT_THROW(checkWordExport(file, reference(para(run(QStringLiteral("uno tre")))),
                               reference(two)),
               ExportCheckFailed);
}

} // namespace
} // namespace tessaro::test
