// Word sides drawn from packages written in the tests: both versions read, compared and laid out
// as the window lays them out.
#pragma once

#include "core/compare.h"
#include "core/tokenizer.h"
#include "readers/readers.h"
#include "views/render_docx.h"
#include "views/word_page.h"
#include "word_model/model_fixture.h"

#include <algorithm>
#include <memory>

namespace tessaro::test {

struct Drawn {
  BuiltModel a, b;
  ComparisonResult r;
  RenderedSide left, right;
  const RenderedSide &side(int i) const { return i == 0 ? left : right; }
};

// The models stay where the drawn sides point to them: the pair is built in place.
inline std::unique_ptr<Drawn> drawPair(const DocxParts &a, const DocxParts &b) {
  auto d = std::make_unique<Drawn>();
  d->a = buildModel(a);
  d->b = buildModel(b);
  d->a.m.tk = tokenize(d->a.m.text);
  d->b.m.tk = tokenize(d->b.m.text);
  d->r = compare(d->a.m, d->b.m);
  standardReaders().addVisualHunks(d->r, d->a.m, d->b.m);
  d->left = renderWordSide(d->a.m, d->b.m, 0, d->r, false);
  d->right = renderWordSide(d->a.m, d->b.m, 1, d->r, false);
  return d;
}

inline std::unique_ptr<Drawn> drawPair(const QString &a, const QString &b) {
  return drawPair(DocxParts{a, {}, {}, {}, {}, {}}, DocxParts{b, {}, {}, {}, {}, {}});
}

// One document drawn against itself: no marks, just its pages.
inline std::unique_ptr<Drawn> drawOne(const DocxParts &parts) { return drawPair(parts, parts); }
inline std::unique_ptr<Drawn> drawOne(const QString &body) { return drawPair(body, body); }

struct PageMark {
  int page;
  MarkBox box;
};

inline std::vector<PageMark> marksOf(const RenderedSide &side, MarkKind kind) {
  std::vector<PageMark> out;
  for (size_t i = 0; i < side.pages.size(); ++i) {
    for (const MarkBox &m : side.pages[i].marks) {
      if (m.kind == kind) {
        out.push_back({static_cast<int>(i), m});
      }
    }
  }
  return out;
}

// The body's laid-out blocks of a page (before the header and footer).
inline std::vector<const PlacedBox *> bodyOf(const PagePlan &page, const RenderedSide &side) {
  std::vector<const PlacedBox *> out;
  const auto isPart = [](const std::vector<FurniturePart> &parts, const PlacedBox &b) {
    return std::any_of(parts.begin(), parts.end(), [&](const FurniturePart &p) {
      return (p.box && p.box == b.box) ||
             std::any_of(p.copies.begin(), p.copies.end(),
                         [&](const auto &copy) { return copy.second == b.box; });
    });
  };
  for (const PlacedBox &b : page.word->boxes) {
    if (!isPart(side.word->heads, b) && !isPart(side.word->feet, b)) {
      out.push_back(&b);
    }
  }
  return out;
}

// The underlines and strikes of a page, in page pixels.
inline std::vector<Decoration> decorationsOf(const PagePlan &page) {
  std::vector<Decoration> out;
  for (const PlacedBox &b : page.word->boxes) {
    for (const WordText &t : b.box->texts) {
      for (int i = t.line0; i < t.line1; ++i) {
        for (Decoration d : t.text->lines[static_cast<size_t>(i)].decorations) {
          const QPointF at = b.at + t.at;
          d.x0 += at.x();
          d.x1 += at.x();
          d.y += at.y();
          out.push_back(d);
        }
      }
    }
  }
  return out;
}

// A paragraph of one line exactly `tw` twips high.
inline QString exactLine(const QString &text, int tw) {
  return para(
      run(text),
      QStringLiteral(R"(<w:spacing w:before="0" w:after="0" w:line="%1" w:lineRule="exact"/>)")
          .arg(tw));
}

} // namespace tessaro::test
