/*
 * Checks the change tooltip in three layers: the content built from a hunk and the two documents,
 * the position worked out from pointer, tip size and window size, and the widget that shows both.
 * The first two are plain function calls, while the last needs an exposed window.
 */
#include "nav/change_tooltip.h"

#include "core/tokenizer.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

DocumentModel model(const QString &text) {
  DocumentModel m;
  m.text = text;
  m.tk = tokenize(text);
  return m;
}

TEST(TipContent, KindThenWhatChanged) {
  const DocumentModel a = model(QStringLiteral("uno due tre"));
  const DocumentModel b = model(QStringLiteral("uno DUE tre"));
  // The ranges count tokens and exclude their end: 1 to 2 is the second word on each side, "due"
  // against "DUE".
  Hunk mod{0, 1, 2, 1, 2, HunkType::Mod, {}, {}, {}};
  TipContent c = tipContent(mod, a, b);
  EXPECT_EQ(c.kind, QStringLiteral("Modifica"));
  EXPECT_EQ(c.body, (std::vector<TextPiece>{{PieceStyle::Removed, QStringLiteral("due")},
                                            {PieceStyle::Context, QStringLiteral(" → ")},
                                            {PieceStyle::Inserted, QStringLiteral("DUE")}}));

  // A move shows the original's text, or the new version's when the original's is empty.
  Hunk arrival{1, 0, 0, 1, 2, HunkType::Move, 0, 1, {}};
  // The original's range, 0 to 0, is empty, so the text comes from token 1 of the new version.
  c = tipContent(arrival, a, b);
  EXPECT_EQ(c.body, (std::vector<TextPiece>{{PieceStyle::Context, QStringLiteral("DUE")}}));

  // At most 120 characters of a long change: 72, " … ", 36.
  const QString longText = QString(QStringLiteral("0123456789")).repeated(30);
  // Three hundred digits without a break, all covered by the token range 0 to 1; they shorten to
  // 72 + 3 + 36 = 111 characters.
  const DocumentModel big = model(longText);
  Hunk del{2, 0, 1, 0, 0, HunkType::Del, {}, {}, {}};
  c = tipContent(del, big, a);
  ASSERT_EQ(c.body.size(), 1u);
  EXPECT_EQ(c.body[0].text, longText.left(72) + QStringLiteral(" … ") + longText.right(36));

  Hunk sig{3, 0, 0, 0, 0, HunkType::Del, {}, {}, VisualChange{}};
  sig.vis->label = QStringLiteral("Immagine");
  sig.vis->detail = QStringLiteral("4,0 × 3,0 cm");
  // Both token ranges are empty, so the body is the visual change's label, and its detail stays
  // apart.
  c = tipContent(sig, a, b);
  EXPECT_EQ(c.kind, QStringLiteral("Eliminazione"));
  EXPECT_EQ(c.body,
            (std::vector<TextPiece>{{PieceStyle::LabelRemoved, QStringLiteral("Immagine")}}));
  EXPECT_EQ(c.detail, QStringLiteral("4,0 × 3,0 cm"));
}

TEST(TipPlacement, StaysClearOfTheRightEdgeAndOpensAboveNearTheBottom) {
  const QSize window(1200, 800);
  const QSize tip(300, 60);
  EXPECT_EQ(tipPosition({100, 100}, tip, window), QPoint(114, 118));
  // At 1150 + 14 the tip would end at 1464, past the edge, so it is pulled back to leave a margin
  // of 12.
  EXPECT_EQ(tipPosition({1150, 100}, tip, window).x(), 1200 - 300 - 12);
  // Below the pointer it would end at 760 + 18 + 60 = 838, past 800, so it opens 12 above the
  // pointer instead.
  EXPECT_EQ(tipPosition({100, 760}, tip, window).y(), 760 - 60 - 12);
}

TEST(ChangeTip, FollowsThePointerAndNeverTakesIt) {
  QWidget window;
  window.resize(1000, 700);
  ChangeTip tip(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  TipContent c;
  c.kind = QStringLiteral("Aggiunta");
  c.body = {{PieceStyle::Inserted, QString(QStringLiteral("parola ")).repeated(40)}};
  tip.showTip(c, {990, 690});
  EXPECT_TRUE(tip.isVisible());
  EXPECT_TRUE(tip.testAttribute(Qt::WA_TransparentForMouseEvents));
  const QRect bubble = tip.bubbleGeometry();
  EXPECT_LE(bubble.width(), 340);
  // QRect::right() is left + width - 1, hence the + 1 to get the true edge; bottom() works alike.
  EXPECT_EQ(bubble.right() + 1, 1000 - 12);
  EXPECT_EQ(bubble.bottom() + 1, 690 - 12);
  tip.hideTip();
  EXPECT_FALSE(tip.isVisible());
}

} // namespace
} // namespace tessaro
