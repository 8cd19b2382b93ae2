#include "views/change_list.h"

#include "core/compare.h"
#include "core/tokenizer.h"
#include "nav/change_list_view.h"
#include "nav/change_panel.h"
#include "nav/view_state.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// GoogleTest finds this by the type's own namespace, so it must stay in the global one, where
// QString lives. With it, a failed comparison prints readable text.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace tessaro {

// Kept outside the unnamed namespace for the same lookup reason. The style is printed as its
// number.
void PrintTo(const TextPiece &p, std::ostream *os) {
  *os << static_cast<int>(p.style) << ":\"" << p.text.toStdString() << '"';
}

namespace {

DocumentModel model(const QString &text) {
  DocumentModel m;
  m.kind = DocKind::Docx;
  m.text = text;
  m.tk = tokenize(text);
  return m;
}

// Two texts compared as the run compares them.
struct Pair {
  DocumentModel a, b;
  ComparisonResult result;
  // Left is the old text and right the new one, so a word found only on the right counts as added.
  Pair(const QString &left, const QString &right) : a(model(left)), b(model(right)) {
    result = compare(a, b);
  }
};

// A replacement, an addition and a removal, far enough apart to stay three changes.
const QString EDITS_LEFT =
    QStringLiteral("uno due tre quattro cinque sei sette otto nove dieci undici dodici");
// Against the left text, "due" becomes "DUE", "nuovo" is added and the final "dodici" is removed.
// That gives one hunk of each kind, two words added and two removed.
const QString EDITS_RIGHT =
    QStringLiteral("uno DUE tre quattro cinque sei sette nuovo otto nove dieci undici");

TEST(Snippet, CollapsesSpaceAndCutsLongTextAroundAnEllipsis) {
  const DocumentModel side = model(QStringLiteral("uno   due\n\ttre"));
  // The token range is half-open: 0 to 3 covers all three words, and any run of spaces, line
  // breaks or tabs between them becomes one space. An empty or reversed range gives an empty
  // string.
  EXPECT_EQ(snippet(side, 0, 3), QStringLiteral("uno due tre"));
  EXPECT_EQ(snippet(side, 2, 2), QString());
  EXPECT_EQ(snippet(side, 2, 1), QString());

  // A 500-character change: its first 132 characters, " … " and its last 66.
  const QString text = QString(QStringLiteral("abcdefghij")).repeated(50);
  const DocumentModel longSide = model(text);
  // Unbroken letters form a single token, so the cut has to fall inside a token and is counted in
  // characters.
  ASSERT_EQ(longSide.tk.n, 1);
  const QString cut = snippet(longSide, 0, 1);
  EXPECT_EQ(cut, text.left(132) + QStringLiteral(" … ") + text.right(66));
  // The tooltip's 120: 72 and 36.
  EXPECT_EQ(snippet(longSide, 0, 1, 120), text.left(72) + QStringLiteral(" … ") + text.right(36));
}

TEST(Context, FourTokensEitherSideAndNothingAtTheEnds) {
  const DocumentModel side = model(QStringLiteral("a b c d e f g h"));
  struct Case {
    // t is a boundary between tokens and dir the side to read: -1 takes up to four tokens before
    // it, 1 up to four after it. The space next to the boundary is kept, so that the context can
    // be joined directly to the changed text.
    int t, dir;
    QString expected;
  } cases[] = {
      {0, -1, QString()},                  // the very start has no leading context
      {2, -1, QStringLiteral("a b ")},     // fewer than four before
      {6, -1, QStringLiteral("c d e f ")}, // up to the start of token 6
      {2, 1, QStringLiteral(" c d e f")},  // after the tokens ending at 2
      {0, 1, QStringLiteral("a b c d")},   // from the start of the text
      {8, 1, QString()},                   // past the last token
      {6, 1, QStringLiteral(" g h")},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(context(side, c.t, c.dir), c.expected) << c.t << " " << c.dir;
  }
}

TEST(WordCount, PunctuationIsNotAWordAnyScriptIs) {
  const DocumentModel side = model(QStringLiteral("Città , 42 ; — Ελλάδα 東京 !"));
  // "Città", "42", "Ελλάδα" and "東京" are the four: numbers count as words, while commas, dashes
  // and other marks do not.
  EXPECT_EQ(wordCount(side.tk, 0, side.tk.n), 4);
  // The range holds the comma alone.
  EXPECT_EQ(wordCount(side.tk, 1, 2), 0);
}

TEST(PanelCounts, TitleWordLineAndChipsFollowTheHunks) {
  // Identical texts: no changes, no word line, only "All".
  Pair same(QStringLiteral("uno due tre"), QStringLiteral("uno due tre"));
  ChangeCounts c = countChanges(same.result, same.a.tk, same.b.tk);
  EXPECT_EQ(panelTitle(c.total), QStringLiteral("Nessuna differenza"));
  EXPECT_EQ(wordLineKind(c), WordLineKind::None);
  EXPECT_EQ(chipFilters(c), std::vector<QString>{QStringLiteral("all")});

  // Only punctuation changed: one change, but no words.
  Pair punct(QStringLiteral("uno due tre."), QStringLiteral("uno due tre!"));
  c = countChanges(punct.result, punct.a.tk, punct.b.tk);
  EXPECT_EQ(panelTitle(c.total), QStringLiteral("1 differenza"));
  EXPECT_EQ(wordLineText(c, {}, {}), QStringLiteral("Il testo è identico"));

  Pair edits(EDITS_LEFT, EDITS_RIGHT);
  c = countChanges(edits.result, edits.a.tk, edits.b.tk);
  EXPECT_EQ(c.total, 3);
  // Words, not hunks, are counted: "DUE" and "nuovo" are added, "due" and "dodici" removed. A
  // replacement counts on both sides, so these sums exceed the number of additions or removals.
  EXPECT_EQ(c.plus, 2);
  EXPECT_EQ(c.minus, 2);
  EXPECT_EQ(panelTitle(c.total), QStringLiteral("3 differenze"));
  // The two figures are passed in already formatted, sign included; the function only sets them in
  // the sentence.
  EXPECT_EQ(wordLineText(c, QStringLiteral("+2"), QStringLiteral("−2")),
            QStringLiteral("+2 parole aggiunte, −2 tolte"));
  // "All" comes first, followed by the kinds that occur; there is no move here, so no chip for
  // one.
  EXPECT_EQ(chipFilters(c), (std::vector<QString>{QStringLiteral("all"), QStringLiteral("mod"),
                                                  QStringLiteral("add"), QStringLiteral("del")}));
}

TEST(PanelCounts, AMovedPairCountsOnceAndIsListedOnce) {
  // The block goes from the front of the text to its end while the rest stays put, so the
  // comparison sees a move and not a removal with an addition.
  const QString block = QStringLiteral("questo blocco di testo viene spostato altrove");
  Pair moved(block + QStringLiteral(" alfa beta gamma delta epsilon zeta eta theta"),
             QStringLiteral("alfa beta gamma delta epsilon zeta eta theta ") + block);
  ChangeCounts c = countChanges(moved.result, moved.a.tk, moved.b.tk);
  // A move is stored as two hunks, one on each side, that name each other as partner. The total
  // and the chip count the pair once, hence 2 here and 1 below.
  ASSERT_EQ(c.move, 2);
  EXPECT_EQ(c.total, 1);
  EXPECT_EQ(chipCount(c, QStringLiteral("move")), 1);
  // Moved words are neither added nor removed, so the word line reports identical text.
  EXPECT_EQ(wordLineKind(c), WordLineKind::Identical);
  const std::vector<int> listed = listedHunks(moved.result.hunks, QStringLiteral("all"));
  ASSERT_EQ(listed.size(), 1u);
  const Hunk &h = moved.result.hunks[static_cast<size_t>(listed[0])];
  // The half on the left side stands for the pair in the list, and listedId leads from the other
  // half to it.
  EXPECT_EQ(h.moveSide, 0);
  EXPECT_EQ(listedId(moved.result.hunks, *h.partner), h.id);

  // The place reads the left page of the hunk and the right page of its partner.
  const std::map<int, int> left{{h.id, 2}};
  const std::map<int, int> right{{*h.partner, 3}};
  const auto items = panelItems(moved.result, moved.a, moved.b, {&left, &right}, listed);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].place, QStringLiteral("pag. 2 → 3"));
  EXPECT_EQ(items[0].body, (std::vector<TextPiece>{{PieceStyle::Moved, block}}));
}

TEST(PanelCounts, AFilterWithNothingLeftFallsBackToAll) {
  // The counts are set by hand: two additions and nothing else. A filter stays only if its kind
  // occurs; a kind with no changes and an unknown name both become "all".
  ChangeCounts c;
  c.add = 2;
  c.total = 2;
  EXPECT_EQ(effectiveFilter(QStringLiteral("add"), c), QStringLiteral("add"));
  EXPECT_EQ(effectiveFilter(QStringLiteral("move"), c), QStringLiteral("all"));
  EXPECT_EQ(effectiveFilter(QStringLiteral("bogus"), c), QStringLiteral("all"));
}

TEST(ChangeItems, BodyShowsContextAroundRemovedAndInsertedText) {
  Pair edit(QStringLiteral("Il canone mensile è di mille euro da pagare entro il mese"),
            QStringLiteral("Il canone mensile è di duemila euro da pagare entro il mese"));
  ASSERT_EQ(edit.result.hunks.size(), 1u);
  // No page maps are passed, so the place shows a dash instead of a page number.
  const auto items = panelItems(edit.result, edit.a, edit.b, {}, {0});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].place, QStringLiteral("pag. –"));
  // Four tokens are kept on each side of the change. "Il" before them and "il mese" after them are
  // left out, and each cut is marked with an ellipsis.
  EXPECT_EQ(items[0].body, (std::vector<TextPiece>{
                               {PieceStyle::Context, QStringLiteral("…canone mensile è di ")},
                               {PieceStyle::Removed, QStringLiteral("mille")},
                               {PieceStyle::Context, QStringLiteral(" ")},
                               {PieceStyle::Inserted, QStringLiteral("duemila")},
                               {PieceStyle::Context, QStringLiteral(" euro da pagare entro…")}}));

  // At the very start: no leading context and no leading "…".
  Pair first(QStringLiteral("uno due tre"), QStringLiteral("zero uno due tre"));
  const auto start = panelItems(first.result, first.a, first.b, {}, {0});
  ASSERT_EQ(start.size(), 1u);
  // "zero" is the first token on the right, so nothing stands before it and the item opens with
  // the inserted text itself.
  EXPECT_EQ(start[0].body.front(), (TextPiece{PieceStyle::Inserted, QStringLiteral("zero")}));
}

TEST(ChangeItems, NotesComeFirstThenTheEmptyStateWithoutHunks) {
  ComparisonResult result;
  result.notes.push_back({NoteClass::New, QStringLiteral("Firma digitale aggiunta: Rossi")});
  const DocumentModel empty = model(QString());
  const auto items = panelItems(result, empty, empty, {}, {});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, ItemKind::Note);
  EXPECT_EQ(items[1].kind, ItemKind::Empty);

  // A visual hunk shows its label as an addition and its detail after it.
  Hunk sig;
  sig.type = HunkType::Add;
  sig.vis = VisualChange{
      1, 0, {}, {}, QStringLiteral("Firma digitale di Rossi"), QStringLiteral("5 mar 2026")};
  result.hunks.push_back(sig);
  const auto withSig = panelItems(result, empty, empty, {}, {0});
  ASSERT_EQ(withSig.size(), 2u);
  EXPECT_EQ(
      withSig[1].body,
      (std::vector<TextPiece>{{PieceStyle::LabelAdded, QStringLiteral("Firma digitale di Rossi")},
                              {PieceStyle::Context, QStringLiteral(" 5 mar 2026")}}));
}

// The panel widget with a comparison of a few edits.
class ChangePanelTest : public ::testing::Test {
protected:
  // The panel is built on state, so state has to be declared before it. The width is set because
  // the items are laid out to fit it.
  ChangePanelTest() : pair(EDITS_LEFT, EDITS_RIGHT), panel(state) { panel.resize(360, 700); }
  Pair pair;
  ViewState state;
  ChangePanel panel;
};

TEST_F(ChangePanelTest, ChipsFilterTheListAndFallBackToAll) {
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  panel.renderPanel(pair.result, pair.a, pair.b);
  panel.renderPanel(pair.result, pair.a, pair.b); // new chips in a row of the same size
  // Side by side in their row, even when the row kept its size.
  ASSERT_EQ(panel.chips().size(), 4u);
  for (size_t i = 1; i < panel.chips().size(); ++i) {
    EXPECT_FALSE(panel.chips()[i]->geometry().intersects(panel.chips()[i - 1]->geometry()));
  }
  EXPECT_EQ(panel.title(), QStringLiteral("3 differenze"));
  ASSERT_EQ(panel.view().size(), 3u);
  QSignalSpy viewChanged(&panel, &ChangePanel::viewChanged);
  FilterChip *add = nullptr;
  for (FilterChip *chip : panel.chips()) {
    EXPECT_EQ(chip->isChecked(), chip->filter() == QLatin1String("all"));
    if (chip->filter() == QLatin1String("add")) {
      add = chip;
    }
  }
  ASSERT_NE(add, nullptr);
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(state.filter(), QStringLiteral("add"));
  ASSERT_EQ(panel.view().size(), 1u);
  EXPECT_EQ(pair.result.hunks[static_cast<size_t>(panel.view()[0])].type, HunkType::Add);
  EXPECT_EQ(viewChanged.count(), 1);

  // A new comparison without additions: the filter falls back to "all", the chip follows.
  Pair other(QStringLiteral("uno due tre"), QStringLiteral("uno tre"));
  state.setCurrent(5);
  panel.renderPanel(other.result, other.a, other.b);
  EXPECT_EQ(state.filter(), QStringLiteral("all"));
  EXPECT_EQ(panel.view().size(), 1u);
  EXPECT_EQ(state.current(), 0); // clamped to the new list
  ASSERT_EQ(panel.chips().size(), 2u);
  EXPECT_TRUE(panel.chips()[0]->isChecked());
}

TEST_F(ChangePanelTest, ItemsReadOutAndAClickAsksToGoThere) {
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  panel.renderPanel(pair.result, pair.a, pair.b);
  ChangeListView *list = panel.list();
  const QModelIndex second = list->changes()->index(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list->visualRect(second).isEmpty(); }));
  // A screen reader reads each item: its number, kind, place and text.
  QAccessibleInterface *listAccess = QAccessible::queryAccessibleInterface(list);
  ASSERT_NE(listAccess, nullptr);
  EXPECT_EQ(listAccess->role(), QAccessible::List);
  EXPECT_EQ(listAccess->text(QAccessible::Name), QStringLiteral("Elenco delle modifiche"));
  ASSERT_GE(listAccess->childCount(), 3);
  EXPECT_TRUE(listAccess->child(1)->text(QAccessible::Name).startsWith(QStringLiteral("2. ")));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(panel.chips()[0])->text(QAccessible::Name),
            QStringLiteral("Tutte, 3"));
  QSignalSpy goTo(&panel, &ChangePanel::goToRequested);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
  ASSERT_EQ(goTo.count(), 1);
  EXPECT_EQ(goTo.at(0).at(0).toInt(), 1);

  // Entering an item lights its change; leaving the list ends it.
  QTest::mouseMove(list->viewport(), list->visualRect(second).center());
  EXPECT_EQ(state.hovered(), panel.view()[1]);
}

TEST_F(ChangePanelTest, FiveThousandChangesArePaintedNotWidgets) {
  QStringList left, right;
  for (int i = 0; i < 5000; ++i) {
    left << QStringLiteral("fisso%1 a%1 b%1 c%1").arg(i);
    right << QStringLiteral("fisso%1 a%1 X%1 c%1").arg(i);
  }
  Pair big(left.join(QLatin1Char(' ')), right.join(QLatin1Char(' ')));
  ASSERT_EQ(big.result.hunks.size(), 5000u);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  panel.renderPanel(big.result, big.a, big.b);
  ChangeListView *list = panel.list();

  // No widget per item: the list's viewport keeps its few children.
  EXPECT_LT(list->findChildren<QWidget *>().size(), 20);
  // The last change, made current before the list is measured that far, still comes into view.
  state.setCurrent(4999);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return list->viewport()->rect().intersects(list->visualRect(list->changes()->index(4999)));
      },
      20000));
  // Measured slice by slice, the items still stand one under the other in list order.
  for (int row = 1; row < list->changes()->rowCount(); ++row) {
    const QRect above = list->visualRect(list->changes()->index(row - 1));
    const QRect item = list->visualRect(list->changes()->index(row));
    ASSERT_GT(item.height(), 0) << row;
    ASSERT_EQ(item.top(), above.bottom() + 1) << row;
  }
}

} // namespace
} // namespace tessaro
