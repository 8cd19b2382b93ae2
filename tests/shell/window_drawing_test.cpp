// What the main window draws once a comparison has settled, read back from its picture: every
// change's marks in their colours where the panes place them, and the ribbons across the gutter
// joining each change's two places.
#include "shell/main_window.h"

#include "nav/page_pane.h"
#include "nav/pane_linking.h"
#include "nav/ribbon_view.h"
#include "readers/readers.h"
#include "shell/workspace.h"
#include "support/docx_builder.h"
#include "support/files_and_drags.h"
#include "views/change_colors.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

constexpr int WAIT_MS = 20'000;
constexpr int PARAGRAPHS = 14;

QString paragraph(int i, const QString &word = QStringLiteral("prova")) {
  return QStringLiteral("Paragrafo %1 del testo di %2 con alcune parole per la riga.").arg(i).arg(word);
}

// Both versions fit on the first page: a word changed in 2, a paragraph added after 5 and
// paragraph 9 removed.
QString body(bool revised) {
  QString xml;
  for (int i = 0; i < PARAGRAPHS; ++i) {
    if (revised && i == 9) {
      continue;
    }
    const QString text = revised && i == 2 ? paragraph(i, QStringLiteral("modificato")) : paragraph(i);
    xml += QStringLiteral("<w:p><w:r><w:t>%1</w:t></w:r></w:p>").arg(text);
    if (revised && i == 5) {
      xml += QStringLiteral("<w:p><w:r><w:t>Un capoverso nuovo aggiunto alla revisione.</w:t></w:r></w:p>");
    }
  }
  return xml;
}

// A pixel shows `color` when it has its hue and enough of its saturation: the marks and bands
// are translucent over paper or the gutter, which are grey.
bool shows(QRgb pixel, QRgb color) {
  const QColor p = QColor::fromRgb(pixel).toHsv();
  const QColor c = QColor::fromRgb(color).toHsv();
  if (p.hsvSaturation() < 30 || p.hsvHue() < 0) {
    return false;
  }
  const int d = std::abs(p.hsvHue() - c.hsvHue());
  return std::min(d, 360 - d) <= 14;
}

// The share of the pixels of `r` (window pixels) that show `color`.
double shareShowing(const QImage &picture, const QRect &r, QRgb color) {
  const QRect inside = r.intersected(picture.rect());
  if (inside.isEmpty()) {
    return 0;
  }
  int hits = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      hits += shows(picture.pixel(x, y), color) ? 1 : 0;
    }
  }
  return double(hits) / (inside.width() * inside.height());
}

QRgb markColor(MarkClass cls) {
  switch (cls) {
  case MarkClass::Old:
    return OLD_COLOR.light;
  case MarkClass::New:
    return NEW_COLOR.light;
  case MarkClass::Move:
    return MOVE_COLOR.light;
  }
  return 0;
}

struct PlacedMark {
  MarkBox mark;
  QRect inWindow;
};

// The live marks of pane `side` that lie wholly in its viewport, in window pixels.
std::vector<PlacedMark> marksInView(const MainWindow &window, int side) {
  const PagePane *pane = window.workspace()->pane(side);
  const QPointF scroll(pane->horizontalScrollBar()->value(), pane->scrollY());
  const QPoint origin = pane->viewport()->mapTo(&window, QPoint());
  const double zoom = pane->column().zoom;
  std::vector<PlacedMark> out;
  const auto &pages = pane->side()->pages;
  for (size_t i = 0; i < pages.size(); ++i) {
    const QPointF page = pane->column().pages[i].topLeft();
    for (const MarkBox &m : pages[i].marks) {
      if (!m.live) {
        continue;
      }
      const QRectF view(page + m.rect.topLeft() * zoom - scroll, m.rect.size() * zoom);
      if (pane->viewport()->rect().contains(view.toAlignedRect())) {
        out.push_back({m, view.toAlignedRect().translated(origin)});
      }
    }
  }
  return out;
}

class WindowDrawingTest : public ::testing::Test {
protected:
  WindowDrawingTest() {
    window.resize(1440, 900);
    window.show();
    QApplication::setActiveWindow(&window);
  }

  testing::TempFiles files;
  QTemporaryDir dir;
  QSettings store{dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat};
  MainWindow window{standardReaders(), store};
};

TEST_F(WindowDrawingTest, MarksAndRibbonsAreDrawnInTheChangeColoursAtTheChangesPlaces) {
  window.openFiles(fileRefFor(files.make(QStringLiteral("a.docx"), test::minimalDocx(body(false)))),
                   fileRefFor(files.make(QStringLiteral("b.docx"), test::minimalDocx(body(true)))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.workspace()->isVisible(); }, WAIT_MS));
  Workspace &ws = *window.workspace();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return window.isSettled() && !ws.linking().busy() && ws.pane(0)->firstPagesShown() &&
               ws.pane(1)->firstPagesShown();
      },
      WAIT_MS));
  const QImage picture = window.grab().toImage();
  ASSERT_EQ(picture.size(), window.size()) << "the picture is taken at one pixel per point";
  const auto &hunks = ws.renderer().layout()->result.hunks;
  ASSERT_EQ(hunks.size(), 3u);

  // Highlighted text is tinted with its change's colour over most of its box.
  std::array<int, 2> highlighted{};
  for (int side = 0; side < 2; ++side) {
    for (const PlacedMark &placed : marksInView(window, side)) {
      if (placed.mark.kind != MarkKind::Mark || placed.mark.redline) {
        continue;
      }
      ++highlighted[static_cast<size_t>(side)];
      EXPECT_GE(shareShowing(picture, placed.inWindow.adjusted(1, 1, -1, -1),
                             markColor(placed.mark.cls)),
                0.3)
          << "side " << side << ", change " << placed.mark.h;
    }
  }
  EXPECT_GE(highlighted[0], 1) << "the removed and changed text is marked on the left";
  EXPECT_GE(highlighted[1], 1) << "the added and changed text is marked on the right";
  // The paper away from the marks carries no change colour.
  const PagePane *left = ws.pane(0);
  const QRect margin = QRect(left->column().pages[0].topLeft().toPoint() +
                                 QPoint(4, 4) - QPoint(left->horizontalScrollBar()->value(), left->scrollY()),
                             QSize(20, 20))
                           .translated(left->viewport()->mapTo(&window, QPoint()));
  EXPECT_EQ(shareShowing(picture, margin, OLD_COLOR.light), 0);

  // Each change's band leaves the gutter's left edge at its place in the left pane and meets the
  // right edge at its place in the right pane, in the colour of the side it stands for there.
  const RibbonView *ribbons = ws.linking().ribbons();
  const QRect gutter(ribbons->mapTo(&window, QPoint()), ribbons->size());
  int joined = 0;
  for (const Hunk &h : hunks) {
    std::array<std::optional<int>, 2> at;
    for (int side = 0; side < 2; ++side) {
      for (const PlacedMark &placed : marksInView(window, side)) {
        if (placed.mark.h == h.id) {
          at[static_cast<size_t>(side)] = placed.inWindow.center().y();
          break;
        }
      }
    }
    ASSERT_TRUE(at[0] && at[1]) << "change " << h.id << " is placed in both panes";
    const QRgb leftEnd = h.type == HunkType::Add ? NEW_COLOR.light : OLD_COLOR.light;
    const QRgb rightEnd = h.type == HunkType::Del ? OLD_COLOR.light : NEW_COLOR.light;
    EXPECT_GT(shareShowing(picture, QRect(gutter.left(), *at[0] - 1, 3, 3), leftEnd), 0.5)
        << "change " << h.id << " at the gutter's left edge";
    EXPECT_GT(shareShowing(picture, QRect(gutter.right() - 2, *at[1] - 1, 3, 3), rightEnd), 0.5)
        << "change " << h.id << " at the gutter's right edge";
    ++joined;
  }
  EXPECT_EQ(joined, 3);
  // Below the last change the gutter is bare.
  int lowest = 0;
  for (int side = 0; side < 2; ++side) {
    for (const PlacedMark &placed : marksInView(window, side)) {
      lowest = std::max(lowest, placed.inWindow.bottom());
    }
  }
  const QRect below(gutter.left(), lowest + 20, gutter.width(), 40);
  EXPECT_EQ(shareShowing(picture, below, OLD_COLOR.light) + shareShowing(picture, below, NEW_COLOR.light), 0);
}

} // namespace
} // namespace tessaro
