// The main window as a reviewer uses it, on two real Word files read by the real readers: the
// current change through filters, zoom, resizes and the panel; the page buttons under synchronised
// scrolling; the change tooltip and the lit halves of a move.
#include "shell/main_window.h"

#include "nav/change_list_view.h"
#include "nav/change_panel.h"
#include "nav/change_tooltip.h"
#include "nav/page_pane.h"
#include "nav/pane_head.h"
#include "nav/pane_linking.h"
#include "nav/view_state.h"
#include "nav/workspace_chrome.h"
#include "readers/readers.h"
#include "shell/top_bar.h"
#include "shell/workspace.h"
#include "support/docx_builder.h"
#include "views/pdf_view.h"
#include "views/render_docx.h"
#include "ui/buttons.h"
#include "ui/file_intake.h"
#include "ui/download_menu.h"
#include "ui/landing_screen.h"
#include "support/files_and_drags.h"
#include "ui/toast.h"
#include "shell/saved_file.h"
#include "shell/word_download.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Only a failing wait lasts this long: qWaitFor returns as soon as its condition holds.
constexpr int WAIT_MS = 20'000;
// Indices run from 0 to 159, and the highest one treated specially in newVersion() is 140. The
// text must also stay long enough for both panes to scroll, as the paging tests depend on that.
constexpr int PARAGRAPHS = 160;

// The original's paragraph `i`.
QString paragraph(int i, const QString &word = QStringLiteral("prova")) {
  return QStringLiteral("Paragrafo %1 del testo di %2 con alcune parole in piu per riempire la riga.")
      .arg(i)
      .arg(word);
}

// Wraps each string in a paragraph with a single run. The text goes in unescaped, so the
// paragraphs must not contain characters that are special in XML, such as & or <.
QString body(const QStringList &paragraphs) {
  QString xml;
  for (const QString &p : paragraphs) {
    xml += QStringLiteral("<w:p><w:r><w:t>%1</w:t></w:r></w:p>").arg(p);
  }
  return xml;
}

// The new version: words changed in 10, 40, 95 and 130; paragraphs 60 and 100 removed; one added
// after 20 and one after 140; the paragraph about the moved text goes from 5 to after 80.
QStringList newVersion() {
  QStringList out;
  // Must match the sentence in original() letter for letter, because the tests count on a move
  // being found between the two places.
  const QString moved = QStringLiteral("Questo capoverso spostato racconta di un viaggio lungo e lento.");
  for (int i = 0; i < PARAGRAPHS; ++i) {
    // Nothing is written for these three. Three paragraphs fall out, two new ones and the moved
    // one come in, so this version also has 160 paragraphs (160 - 3 + 3).
    if (i == 5 || i == 60 || i == 100) {
      continue;
    }
    out << (i == 10 || i == 40 || i == 95 || i == 130 ? paragraph(i, QStringLiteral("modificato"))
                                                      : paragraph(i));
    // Checked after the numbered paragraph has been written, so the new text follows it. The same
    // order puts the moved sentence behind paragraph 80.
    if (i == 20 || i == 140) {
      out << QStringLiteral("Un capoverso nuovo numero %1 aggiunto alla nuova versione.").arg(i);
    }
    if (i == 80) {
      out << moved;
    }
  }
  return out;
}

// The moved sentence stands in for paragraph 5, so the numbered text "Paragrafo 5" appears in
// neither version.
QStringList original() {
  QStringList out;
  for (int i = 0; i < PARAGRAPHS; ++i) {
    out << (i == 5 ? QStringLiteral("Questo capoverso spostato racconta di un viaggio lungo e lento.")
                   : paragraph(i));
  }
  return out;
}

// Gives each test its own window, settings file and temporary folder. A test loads a comparison
// with open() or openSamples(), acts on the window, and calls settle() before it reads positions,
// because the result of an action may arrive through the event loop.
class ReviewerWindowTest : public ::testing::Test {
protected:
  ReviewerWindowTest() {
    window.resize(1440, 900);
    window.show();
    // Key and focus checks need this: hasFocus() is true only for a widget in the active window.
    QApplication::setActiveWindow(&window);
  }

  // The bundled sample: the contract in Word against its revision as a PDF.
  void openSamples() {
    // TESSARO_SAMPLES has to expand to a string literal, since it is joined to the file name at
    // compile time.
    window.openFiles(fileRefFor(QStringLiteral(TESSARO_SAMPLES "/contratto-originale.docx")),
                     fileRefFor(QStringLiteral(TESSARO_SAMPLES "/contratto-rivisto.pdf")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.workspace()->isVisible(); }, WAIT_MS));
    settle();
  }
  // Writes both versions to the temporary folder and compares them, the original as side 0 and the
  // new version as side 1. Later tests look for the names a.docx and b.docx in menu items,
  // messages and waiting files.
  void open() {
    window.openFiles(
        fileRefFor(files.make(QStringLiteral("a.docx"), test::minimalDocx(body(original())))),
        fileRefFor(files.make(QStringLiteral("b.docx"), test::minimalDocx(body(newVersion())))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.workspace()->isVisible(); }, WAIT_MS));
    settle();
  }
  // Runs the event loop until the window reports that it is settled. A failed ASSERT in a helper
  // leaves only the helper, so the test itself goes on with the failure recorded.
  void settle() { ASSERT_TRUE(QTest::qWaitFor([&] { return window.isSettled(); }, WAIT_MS)); }

  ViewState &state() { return window.workspace()->viewState(); }
  Linker &linker() { return window.workspace()->linking().linker(); }
  PagePane *pane(int i) { return window.workspace()->pane(i); }
  QScrollBar *bar(int i) { return pane(i)->verticalScrollBar(); }
  // A hunk's id is its index in the result, which stays the same under every filter. The reference
  // points into the layout's result and must not be kept past that layout.
  const Hunk &hunk(int id) { return window.workspace()->renderer().layout()->result.hunks.at(static_cast<size_t>(id)); }
  // The hunk id of the current change.
  int currentId() { return linker().currentHunk(); }
  // The position in the list of the first change of `type` at or after position `from`.
  int firstOf(HunkType type, int from = 0) {
    const auto &view = linker().view();
    for (size_t n = static_cast<size_t>(from); n < view.size(); ++n) {
      if (hunk(view[n]).type == type) {
        return static_cast<int>(n);
      }
    }
    return -1;
  }
  // Where the first live mark of hunk `h` lies in pane `side`, in its viewport's pixels.
  std::optional<QPoint> markPoint(int side, int h) {
    const PagePane *p = pane(side);
    const auto &pages = p->side()->pages;
    for (size_t i = 0; i < pages.size(); ++i) {
      for (const MarkBox &m : pages[i].marks) {
        if (m.live && m.h == h && m.kind == MarkKind::Mark) {
          const QRectF &page = p->column().pages[i];
          const QPointF at = page.topLeft() + m.rect.center() * p->column().zoom -
                             QPointF(p->horizontalScrollBar()->value(), p->scrollY());
          return at.toPoint();
        }
      }
    }
    return std::nullopt;
  }
  // Takes a position in the filtered list, as firstOf() returns it.
  void goTo(int n) {
    window.workspace()->linking().goTo(n);
    settle();
  }
  // The user's wheel over pane `side`, then a scroll there.
  void scrollBy(int side, int dy) {
    // An angle of -120 is one notch of the wheel downwards.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pane(side)->viewport(), &wheel);
    // The value is read after the wheel event, so `dy` comes on top of whatever that event
    // scrolled. QScrollBar clamps the sum to its range.
    bar(side)->setValue(bar(side)->value() + dy);
    settle();
  }

  // The order of these members matters. The settings file lies in `dir` and the window uses
  // `store`, so both must exist before the window does. Destruction runs the other way, so the
  // window goes first.
  testing::TempFiles files;
  QTemporaryDir dir;
  QSettings store{dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat};
  MainWindow window{standardReaders(), store};
};

TEST_F(ReviewerWindowTest, TheCurrentChangeStaysPutThroughZoomResizeAndThePanel) {
  open();
  // Four rewordings, two removals and two additions already make eight, and the moved paragraph
  // comes on top of these.
  ASSERT_GE(linker().view().size(), 8u);
  // A new comparison opens at its first change.
  EXPECT_EQ(state().current(), 0);
  goTo(4);
  // The id is remembered rather than the position, because the id names the change itself.
  const int id = currentId();
  TopBar *bar = window.topBar();
  for (int step = 0; step < 2; ++step) {
    QTest::mouseClick(bar->zoomInButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(currentId(), id) << "zoom in " << step;
  }
  QTest::mouseClick(bar->zoomOutButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(currentId(), id) << "zoom out";
  const double zoom = state().zoom();
  window.resize(1000, 700);
  // The narrower window has to change the zoom by itself, even after the zoom buttons were used.
  // Waiting for that first makes sure settle() is not satisfied by the state from before the
  // resize.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().zoom() != zoom; }, WAIT_MS));
  settle();
  EXPECT_EQ(currentId(), id) << "narrower";
  QTest::mouseClick(bar->panelButton(), Qt::LeftButton); // the panel shown in a narrow window
  settle();
  EXPECT_EQ(currentId(), id) << "panel";
  // The user's own scrolling moves it again.
  scrollBy(0, pane(0)->viewport()->height());
  EXPECT_NE(currentId(), id);
}

TEST_F(ReviewerWindowTest, AFilterKeepsTheChangeOrTakesTheOneNearestTheReadingLine) {
  open();
  const int mod = firstOf(HunkType::Mod);
  // The start must not be position 0. Otherwise the check for position 0 after filtering would
  // also pass if the old index were simply kept.
  ASSERT_GE(mod, 1);
  goTo(mod); // paragraph 10's change, well before the removals of 60 and 100
  state().setFilter(QStringLiteral("del"));
  settle();
  // Only the paragraphs 60 and 100 count as removals here. The old place of the moved paragraph
  // belongs to the move and is not listed.
  ASSERT_EQ(linker().view().size(), 2u);
  // Not the same position in the shorter list: the removal nearest the reading line.
  EXPECT_EQ(state().current(), 0);
  window.workspace()->linking().step(1);
  EXPECT_EQ(state().current(), 1); // J skips nothing the filter shows
  settle();
  // Taken while the filter is on. The position of this removal changes when the full list returns,
  // but its id does not.
  const int delId = currentId();
  // Back to every change: the same removal stays current.
  state().setFilter(QStringLiteral("all"));
  settle();
  EXPECT_EQ(currentId(), delId);
  EXPECT_EQ(hunk(delId).type, HunkType::Del);
}

TEST_F(ReviewerWindowTest, APageButtonMakesItsPaneLeadAndTheOtherFollows) {
  open();
  // Pane 0 comes last on purpose: the check after the loop maps from pane 0 to pane 1 and so needs
  // pane 0 as the leader. In each round the button turns one pane's page and the scroll value of
  // the other is compared.
  for (const int side : {1, 0}) {
    const int before = bar(1 - side)->value();
    QTest::mouseClick(window.chrome()->head(side)->nextPage(), Qt::LeftButton);
    settle();
    EXPECT_GT(bar(1 - side)->value(), before) << "the pane beside " << side << " followed";
    EXPECT_EQ(linker().driver(), side);
  }
  // The other pane follows as far as the same text, not just the same offset.
  const double y = bar(0)->value() + READING_LINE * pane(0)->viewport()->height();
  // mapY() carries this height over to pane 1 by way of the anchors. Scroll bars hold whole
  // pixels, so the two sides may differ by a rounding, hence the tolerance of 2.
  EXPECT_NEAR(bar(1)->value() + READING_LINE * pane(1)->viewport()->height(),
              mapY(linker().geometry().anchors, y, 0), 2);
}

TEST_F(ReviewerWindowTest, HoveringAMarkShowsItsTooltipAndLightsBothHalvesOfAMove) {
  open();
  const int mod = firstOf(HunkType::Mod);
  // Brings the mark into the viewport, without which the point from markPoint() could not be
  // hovered.
  goTo(mod);
  const int id = currentId();
  const auto at = markPoint(0, id);
  ASSERT_TRUE(at);
  QTest::mouseMove(pane(0)->viewport(), *at);
  ChangeTip *tip = window.chrome()->tip();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }, WAIT_MS));
  EXPECT_EQ(tip->content().kind, QStringLiteral("Modifica"));
  EXPECT_EQ(state().hovered(), id);
  // Beside the pointer, within the window.
  const QPoint pointer = pane(0)->viewport()->mapTo(&window, *at);
  // The bubble's corner is compared in window coordinates, so the pointer is mapped from the
  // viewport first. The bubble sits 14 px right of the pointer and 18 px below it.
  EXPECT_EQ(tip->bubbleGeometry().topLeft(), pointer + QPoint(14, 18));
  QTest::mouseMove(pane(0)->viewport(), QPoint(3, 3)); // the margin beside the pages
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tip->isVisible(); }, WAIT_MS));
  // -1 stands for no hovered change, so leaving the mark clears the state as well as hiding the
  // bubble.
  EXPECT_EQ(state().hovered(), -1);

  const int move = firstOf(HunkType::Move);
  ASSERT_GE(move, 0);
  goTo(move);
  // The first move in the list is expected to be the half in the original, since paragraph 5 comes
  // long before the new place after paragraph 80. The point is looked up in pane 0, which shows
  // the original.
  const Hunk &removal = hunk(currentId());
  ASSERT_TRUE(removal.partner);
  const auto moved = markPoint(0, removal.id);
  ASSERT_TRUE(moved);
  QTest::mouseMove(pane(0)->viewport(), *moved);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }, WAIT_MS));
  EXPECT_EQ(tip->content().kind, QStringLiteral("Spostamento"));
  // Both panes receive the same pair of ids, the hovered half and its partner, whichever of the
  // two they draw.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(pane(i)->markState().lit, removal.id) << "pane " << i;
    EXPECT_EQ(pane(i)->markState().partner, *removal.partner) << "pane " << i;
  }
}

// The visible children of `parent` that overlap one another or stick out of it.
QStringList clashes(const QWidget *parent) {
  QStringList found;
  std::vector<const QWidget *> shown;
  for (const QObject *o : parent->children()) {
    const auto *w = qobject_cast<const QWidget *>(o);
    // Hidden children take no room. A child that is a window has its geometry in screen
    // coordinates, which cannot be compared with the others.
    if (w && w->isVisible() && !w->isWindow()) {
      shown.push_back(w);
    }
  }
  const auto name = [](const QWidget *w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
  };
  for (size_t i = 0; i < shown.size(); ++i) {
    if (!parent->rect().contains(shown[i]->geometry())) {
      found << name(shown[i]) + QStringLiteral(" outside");
    }
    // Starting at i + 1 reports each pair once and never compares a child with itself.
    for (size_t j = i + 1; j < shown.size(); ++j) {
      if (shown[i]->geometry().intersects(shown[j]->geometry())) {
        found << name(shown[i]) + QStringLiteral(" over ") + name(shown[j]);
      }
    }
  }
  return found;
}

TEST_F(ReviewerWindowTest, AtItsSmallestTheTopBarAndThePaneHeadsFitWithoutOverlaps) {
  openSamples();
  // Asks for less than the window allows, so the size that results is the minimum.
  window.resize(400, 300);
  QApplication::processEvents();
  EXPECT_EQ(window.size(), QSize(820, 560)); // the minimum holds
  // Goes from wide to narrow and ends at the minimum width, the state that the checks after the
  // loop expect.
  for (const int width : {1440, 1100, 900, 820}) {
    window.resize(width, 700);
    settle();
    TopBar *bar = window.topBar();
    EXPECT_LE(bar->neededWidth(), bar->width()) << width;
    EXPECT_EQ(clashes(bar), QStringList()) << width;
    // The counter and the zoom value sit in groups of their own, which the check of the bar's
    // direct children does not look into.
    for (QWidget *group : {bar->counter()->parentWidget(), bar->zoomValueButton()->parentWidget()}) {
      EXPECT_EQ(clashes(group), QStringList()) << width;
      // A group narrower than its size hint would have its content squeezed even without an
      // overlap.
      EXPECT_GE(group->width(), group->sizeHint().width()) << width;
    }
    EXPECT_GE(bar->counter()->width(), 112) << width;
    EXPECT_GE(bar->homeButton()->width(), bar->homeButton()->sizeHint().width()) << width;
    for (int i = 0; i < 2; ++i) {
      PaneHead *head = window.chrome()->head(i);
      EXPECT_GE(head->pageLabel()->width(), head->pageLabel()->sizeHint().width()) << width;
      EXPECT_TRUE(head->rect().contains(head->nextPage()->geometry())) << width;
      EXPECT_FALSE(head->pageLabel()->geometry().intersects(head->nextPage()->geometry()));
    }
  }
  // At its smallest the new comparison is an icon that still names itself.
  EXPECT_TRUE(window.topBar()->newButton()->iconOnly());
  EXPECT_EQ(window.topBar()->newButton()->toolTip(), QStringLiteral("Nuovo confronto"));
  // Widening again shows that the short form of the button is undone and not only applied once.
  window.resize(1440, 900);
  settle();
  EXPECT_FALSE(window.topBar()->newButton()->iconOnly());
}

TEST_F(ReviewerWindowTest, KeysMoveTheFocusedPaneAndTheWindow) {
  open();
  PagePane *left = pane(0);
  left->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(left->hasFocus());
  QTest::keyClick(left, Qt::Key_End);
  settle();
  EXPECT_EQ(bar(0)->value(), bar(0)->maximum());
  // Returns to the top so that the next key starts from 0 and its distance can be compared exactly
  // with one page step.
  QTest::keyClick(left, Qt::Key_Home, Qt::ControlModifier);
  settle();
  EXPECT_EQ(bar(0)->value(), 0);
  QTest::keyClick(left, Qt::Key_PageDown);
  settle();
  EXPECT_EQ(bar(0)->value(), bar(0)->pageStep());
  EXPECT_GT(bar(1)->value(), 0); // the focused pane leads
  QTest::keyClick(left, Qt::Key_Down);
  settle();
  EXPECT_EQ(bar(0)->value(), bar(0)->pageStep() + bar(0)->singleStep());
  QTest::keyClick(left, Qt::Key_End, Qt::ControlModifier);
  settle();
  EXPECT_EQ(bar(0)->value(), bar(0)->maximum());

  // Both panes are in the Tab order.
  QWidget *w = window.topBar()->newButton();
  std::set<QWidget *> reached;
  for (int i = 0; i < 200 && reached.size() < 2; ++i) {
    w = w->nextInFocusChain();
    if ((w == pane(0) || w == pane(1)) && (w->focusPolicy() & Qt::TabFocus)) {
      reached.insert(w);
    }
  }
  EXPECT_EQ(reached.size(), 2u);

  // Control+P opens the Download menu with the texts its button shows.
  DownloadMenu *menu = window.topBar()->downloadMenu();
  // Sent to the window rather than to a pane, as the shortcut belongs to the window as a whole.
  QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
  ASSERT_TRUE(menu->isOpen());
  EXPECT_EQ(menu->items()[2]->accessibleName(), QStringLiteral("Solo originale, a.docx"));
  EXPECT_EQ(menu->items()[3]->accessibleName(), QStringLiteral("Solo nuova versione, b.docx"));
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(menu->isOpen());

  // Comes last because the window is gone from the screen afterwards.
  QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(ReviewerWindowTest, TheDownloadMenuOpensWithTheSameLayoutEveryTime) {
  // The samples are needed here: their second side is a PDF, which is what gives the Word item its
  // note.
  openSamples();
  DownloadMenu *menu = window.topBar()->downloadMenu();
  // Collects the menu's own rectangle and then those of its items, so a shift of any one of them
  // makes the comparison fail.
  const auto layoutOf = [&] {
    std::vector<QRect> rects{menu->geometry()};
    for (QAbstractButton *item : menu->items()) {
      rects.push_back(item->geometry());
    }
    return rects;
  };
  QTest::mouseClick(window.topBar()->downloadButton(), Qt::LeftButton);
  ASSERT_TRUE(menu->isOpen());
  const std::vector<QRect> first = layoutOf();
  // The Word item's note about the PDF side is there from the first opening, uncut.
  QAbstractButton *word = menu->items()[4];
  // heightForWidth() gives the height that the wrapped text needs at this width. An item lower
  // than that would cut its note.
  EXPECT_GE(word->height(), word->heightForWidth(word->width()));
  // A name longer than the bare title shows that the note is part of it too.
  EXPECT_GT(word->accessibleName().size(), QStringLiteral("Word con revisioni").size());
  // The same button closes the open menu, so the next click is a true second opening.
  QTest::mouseClick(window.topBar()->downloadButton(), Qt::LeftButton);
  ASSERT_FALSE(menu->isOpen());
  QTest::mouseClick(window.topBar()->downloadButton(), Qt::LeftButton);
  ASSERT_TRUE(menu->isOpen());
  EXPECT_EQ(layoutOf(), first);
}

TEST_F(ReviewerWindowTest, ASavedWordFileIsNamedInAToastThatOpensItsFolder) {
  open();
  // Proposed beside the new version, whose folder can be written to.
  EXPECT_EQ(saveFolder(files.path(QStringLiteral("b.docx"))),
            QFileInfo(files.path(QStringLiteral("b.docx"))).absolutePath());
  // No folder can be created under /proc, so the proposal falls back to the downloads folder.
  EXPECT_EQ(saveFolder(QStringLiteral("/proc/nessuna/b.docx")),
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
  auto *word = window.findChild<WordDownload *>();
  ASSERT_TRUE(word);
  // Connected before saveTo(), so that no signal can be missed.
  QSignalSpy done(word, &WordDownload::finished);
  const QString out = files.path(QStringLiteral("b - con revisioni.docx"));
  word->saveTo(out);
  // wait() needs a signal that comes after it has started. Saving must therefore finish later
  // through the event loop and not inside saveTo().
  ASSERT_TRUE(done.wait(WAIT_MS));
  EXPECT_TRUE(done.front().front().toBool());
  EXPECT_TRUE(QFileInfo::exists(out));
  Toast *toast = window.toastView();
  EXPECT_EQ(toast->message(), QStringLiteral("Ho salvato «b - con revisioni.docx»."));
  ASSERT_TRUE(toast->actionButton()->isVisible());
  EXPECT_EQ(toast->actionButton()->text(), QStringLiteral("Apri cartella"));
  // The button's geometry is relative to the toast and the toast's is relative to its parent.
  // Shifting by the toast's position puts both in the same coordinates.
  EXPECT_TRUE(toast->geometry().contains(toast->actionButton()->geometry().translated(toast->pos())));
  // A plain message afterwards has no button and lets the pointer through.
  window.toast(QStringLiteral("Scorrimento indipendente"));
  EXPECT_FALSE(toast->actionButton()->isVisible());
  EXPECT_TRUE(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(ReviewerWindowTest, AWordFileNamedAsAComparedFileIsRefusedAndThatFileStaysWhole) {
  open();
  auto *word = window.findChild<WordDownload *>();
  ASSERT_TRUE(word);
  const QString input = files.path(QStringLiteral("b.docx"));
  QFile before(input);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  // Kept from before the attempt, to be compared byte for byte with the file afterwards.
  const QByteArray bytes = before.readAll();
  QSignalSpy done(word, &WordDownload::finished);
  word->saveTo(input);
  // No wait here: the refusal has to be signalled inside saveTo() itself.
  ASSERT_FALSE(done.isEmpty()); // refused at once, before any work starts
  EXPECT_FALSE(done.front().front().toBool());
  EXPECT_EQ(window.toastView()->message(),
            QStringLiteral("«b.docx» è uno dei file confrontati: scegli un altro nome per il "
                           "risultato."));
  EXPECT_FALSE(window.toastView()->actionButton()->isVisible());
  QFile after(input);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), bytes);
}

// Where the character at `offset` of pane `side`'s text lies in its viewport.
QPoint charPoint(PagePane *pane, int offset, bool pdf) {
  const RenderedSide &side = *pane->side();
  const auto box = pdf ? pdfCharBox(*side.model, offset) : wordCharBox(side, offset);
  EXPECT_TRUE(box);
  const QRectF &page = pane->column().pages.at(static_cast<size_t>(box->page));
  const QPointF at = page.topLeft() + box->rect.center() * pane->column().zoom -
                     QPointF(pane->horizontalScrollBar()->value(), pane->scrollY());
  return at.toPoint();
}

TEST_F(ReviewerWindowTest, TextOnThePagesIsSelectedByDraggingAndCopied) {
  openSamples();
  for (int i = 0; i < 2; ++i) {
    PagePane *p = pane(i);
    const QString &text = p->side()->model->text;
    const int from = static_cast<int>(text.indexOf(QStringLiteral("Fornitore")));
    ASSERT_GE(from, 0);
    // The index of the last letter, not the one behind it. The word has 9 letters, so a start at
    // 100 gives 108.
    const int to = from + static_cast<int>(QStringLiteral("Fornitore").size()) - 1;
    const bool pdf = p->side()->kind == DocKind::Pdf;
    // Starting left of the first centre and ending right of the last one makes the drag take in
    // both outer letters.
    const QPoint start = charPoint(p, from, pdf) - QPoint(2, 0); // the first letter's left half
    const QPoint end = charPoint(p, to, pdf) + QPoint(2, 0);     // the last letter's right half
    QTest::mousePress(p->viewport(), Qt::LeftButton, {}, start);
    // Built by hand so that the move carries the held left button, which is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(end), p->viewport()->mapToGlobal(QPointF(end)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p->viewport(), &move);
    QTest::mouseRelease(p->viewport(), Qt::LeftButton, {}, end);
    EXPECT_EQ(p->selectedText(), QStringLiteral("Fornitore")) << "pane " << i;
    // The copy key goes to the pane, which takes the focus as it would for a user.
    p->setFocus();
    QTest::keyClick(p, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Fornitore")) << "pane " << i;
    // A plain click clears it.
    QTest::mouseClick(p->viewport(), Qt::LeftButton, {}, start);
    EXPECT_EQ(p->selectedText(), QString());
  }
}

TEST_F(ReviewerWindowTest, AChangeOfTheListIsCopiedWithControlC) {
  open();
  ChangeListView *list = window.chrome()->panel()->list();
  // Rows and change numbers are different counts, so the row is looked up. Change 1 is the
  // rewording of paragraph 10, which is why the copied text must contain "modificato"; change 0 is
  // the move of paragraph 5.
  const int row = list->changes()->rowOfIndex(1);
  ASSERT_GE(row, 0);
  list->setFocus();
  list->setCurrentIndex(list->changes()->index(row, 0));
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_EQ(copied, itemPlainText(list->changes()->item(row)));
  EXPECT_TRUE(copied.contains(QStringLiteral("modificato"))) << copied.toStdString();
}

TEST_F(ReviewerWindowTest, GoingBackKeepsTheFilesAndLeadsBackToTheComparison) {
  open();
  // Kept to compare identity later: a comparison that was run again would have another layout.
  const auto shown = window.workspace()->renderer().layout();
  // Both buttons lead to the landing screen, and each round takes a different way back: Escape
  // after the first, the compare button after the second. The cast gives the list elements the
  // single type that a braced list needs.
  for (QAbstractButton *back : {static_cast<QAbstractButton *>(window.topBar()->newButton()),
                                window.topBar()->homeButton()}) {
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_TRUE(window.landing()->isVisible());
    ASSERT_TRUE(window.runner().state().pendingFile(0) && window.runner().state().pendingFile(1));
    EXPECT_EQ(window.runner().state().pendingFile(0)->name, QStringLiteral("a.docx"));
    EXPECT_EQ(window.runner().state().pendingFile(1)->name, QStringLiteral("b.docx"));
    EXPECT_FALSE(window.intake().startIsPending()); // nothing starts by itself
    EXPECT_TRUE(window.landing()->compareButton()->isVisible());
    if (back == window.topBar()->newButton()) {
      QTest::keyClick(&window, Qt::Key_Escape);
    } else {
      QTest::mouseClick(window.landing()->compareButton(), Qt::LeftButton);
    }
    // Checked without waiting, since going back only shows the workspace that is already there.
    EXPECT_TRUE(window.workspace()->isVisible());
    // The same comparison, not a new one.
    EXPECT_EQ(window.workspace()->renderer().layout(), shown);
  }
}

TEST_F(ReviewerWindowTest, ADamagedFileIsNamedAndItsZoneGivesItUp) {
  window.openFiles(
      fileRefFor(files.make(QStringLiteral("a.docx"), test::minimalDocx(body(original())))),
      fileRefFor(files.make(QStringLiteral("rotto.pdf"), "%PDF-1.7 questo non è un PDF")));
  // Waits for the second slot to become empty, which is how the failed reading shows. The
  // workspace never opens here, so the usual wait in open() would not do.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.runner().state().pendingFile(1); }, WAIT_MS));
  EXPECT_TRUE(window.toastView()->message().contains(QStringLiteral("rotto.pdf")))
      << window.toastView()->message().toStdString();
  EXPECT_TRUE(window.landing()->isVisible());
  EXPECT_TRUE(window.runner().state().pendingFile(0)); // the good one stays
  // Comparing takes two files, and only one is left.
  EXPECT_FALSE(window.landing()->compareButton()->isVisible());
}

} // namespace
} // namespace tessaro
