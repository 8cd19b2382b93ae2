// Borders painted as their rules say: read back pixel by pixel.
#include "views/word_page.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// One box holding `rule`, painted on white at `zoom`.
QImage paintRule(const WordRule &rule, double zoom) {
  // The rule is given in unscaled units and the painter carries the zoom, so a level rule at y
  // 20.3 lands at device row 40.6 at zoom 2.
  auto box = std::make_shared<WordBox>();
  box->w = box->h = 100;
  box->rules.push_back(rule);
  WordPageContent content;
  content.boxes.push_back({box, QPointF(0, 0), true});
  QImage img(static_cast<int>(100 * zoom), static_cast<int>(100 * zoom), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(zoom, zoom);
  paintWordContent(p, content, 1, QRectF(0, 0, 100, 100));
  return img;
}

// Which device rows (a level rule) or columns (an upright one) around `at` are inked, as a
// string of '#' and '.', read across the middle of the rule.
std::string across(const QImage &img, bool level, int at, int span) {
  // `at` and `span` count device pixels, and nothing is clamped, so `at - span` to `at + span`
  // must lie inside the image. A span of 3 gives seven characters, with `at` as the fourth.
  std::string out;
  // The image is square, so half its width is also the middle row for an upright rule.
  const int mid = img.width() / 2;
  for (int k = at - span; k <= at + span; ++k) {
    const QRgb px = level ? img.pixel(mid, k) : img.pixel(k, mid);
    // Black that covers more than about 37% of a pixel takes its grey below 160 and counts as ink.
    out += qGray(px) < 160 ? '#' : '.';
  }
  return out;
}

TEST(WordBorders, RulesInkTheirStrandsAndNothingElse) {
  const auto level = [](double y, double width, BorderStyle style) {
    return WordRule{QLineF(10, y, 90, y), width, QColor(Qt::black), style};
  };
  const auto upright = [](double x, double width, BorderStyle style) {
    return WordRule{QLineF(x, 10, x, 90), width, QColor(Qt::black), style};
  };
  struct Case {
    const char *what;
    WordRule rule;
    double zoom;
    bool level;
    int at;
    std::string ink; // rows or columns at-3 .. at+3
  };
  // The strings demand strands on whole pixels. Left where it is, a width of 3 around 50 would
  // cover 48.5 to 51.5 and ink four columns, two of them by half; the expected ink is columns 49,
  // 50 and 51.
  const Case cases[] = {
      {"a hairline on one whole row", level(20.3, 0.67, BorderStyle::Single), 1, true, 20,
       "...#..."},
      {"a pixel's line twice as wide at zoom 2", level(20.3, 1, BorderStyle::Single), 2, true, 40,
       "...##.."},
      {"a thick border", upright(50, 3, BorderStyle::Single), 1, false, 50, "..###.."},
      {"a double border: two strands and the gap", upright(50, 3, BorderStyle::Double), 1, false,
       50, "..#.#.."},
      {"a triple border", level(50, 5, BorderStyle::Triple), 1, true, 50, ".#.#.#."},
      {"none", level(50, 3, BorderStyle::None), 1, true, 50, "......."},
  };
  for (const Case &c : cases) {
    const QImage img = paintRule(c.rule, c.zoom);
    EXPECT_EQ(across(img, c.level, c.at, 3), c.ink) << c.what;
  }
}

TEST(WordBorders, ColoursDashesAndTheTextColourForAuto) {
  // Exact equality needs row 30 covered in full: any white blended in at the edge of the 1.5 wide
  // line would change the colour.
  QImage img = paintRule({QLineF(10, 30, 90, 30), 1.5, QColor(0x1f, 0x38, 0x64), BorderStyle::Single}, 1);
  EXPECT_EQ(QColor(img.pixel(50, 30)), QColor(0x1f, 0x38, 0x64));
  // A default QColor is invalid, which is how a rule without a colour of its own is written here.
  img = paintRule({QLineF(10, 30, 90, 30), 1, QColor(), BorderStyle::Single}, 1);
  EXPECT_LT(qGray(img.pixel(50, 30)), 40) << "auto: the text colour";

  img = paintRule({QLineF(10, 30, 90, 30), 1, QColor(Qt::black), BorderStyle::Dashed}, 1);
  // The rule spans 80 columns, so a solid line would count 80 and fail the upper bound.
  int inked = 0;
  for (int x = 10; x < 90; ++x) {
    inked += qGray(img.pixel(x, 30)) < 160;
  }
  EXPECT_GT(inked, 30) << "dashes";
  EXPECT_LT(inked, 70) << "with gaps";
  EXPECT_EQ(qGray(img.pixel(5, 30)), 255) << "nothing before the rule's start";
}

} // namespace
} // namespace tessaro
