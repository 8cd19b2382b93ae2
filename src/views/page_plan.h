// Page plans: one side's pages as plain records laid out once at zoom 1, in pixels (a point is
// 4/3 px), with every change's mark as a box tagged with its hunk id. The page painter draws them
// onto any QPainter; geometry, hit-testing and the exports read the same records.
#pragma once

#include "core/records.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tessaro {

inline constexpr double PX = 4.0 / 3.0; // pixels per point at zoom 1

// The colour of a change: the original's, the new version's, or moved text.
enum class MarkClass { Old, New, Move };

// What a mark box stands for.
enum class MarkKind {
  Mark,    // highlighted text
  Caret,   // a place where something exists only on the other side
  Picture, // a changed Word picture: outline and badge
  Box,     // a changed PDF element: outline and tag
  Ghost,   // where the other PDF has a changed element: dashed outline
};

// "old", "new", "move" and "mark", "caret", "pic", "box", "ghost": the names at the JSON edge.
const char *markClassName(MarkClass cls);
const char *markKindName(MarkKind kind);

struct MarkBox {
  int h = 0; // hunk id
  MarkClass cls = MarkClass::New;
  MarkKind kind = MarkKind::Mark;
  QRectF rect;       // page pixels at zoom 1, origin at the page's top left
  bool live = true;  // false in the quiet copies of a header or footer: drawn, never measured
  int s = 0, e = 0;  // Mark: the offsets of the side's text that the box covers
  QString label;     // Picture, Box: the tag shown ("Aggiunta", "Tolta")
  // Mark: removed text of the redline form, drawn in the text itself; the box only locates it.
  bool redline = false;
};

struct WordPageContent; // views: the laid-out lines, pictures and furniture of one Word page

struct PagePlan {
  QSizeF size;    // page pixels at zoom 1
  int number = 1; // from 1
  std::vector<MarkBox> marks;
  std::shared_ptr<const WordPageContent> word; // Word pages
  int pdfPage = -1;                            // PDF pages: index of the page in the document
  // PDF pages: words recognised from a scan with low confidence, outlined with dots for the
  // reviewer to check (page pixels at zoom 1).
  std::vector<QRectF> unsure;
};

struct WordLayout; // views: what a Word side's layout keeps to locate any one character

// What drawing one side yields: its pages at zoom 1 and where each change first shows.
struct RenderedSide {
  DocKind kind = DocKind::Txt;
  std::vector<PagePlan> pages;
  std::map<int, int> hunkPage; // hunk id -> page number from 1
  double pageW = 0;            // widest page, px at zoom 1
  bool capped = false;         // Word: the page limit was reached, the rest is on the last page
  const DocumentModel *model = nullptr;
  std::vector<int> nodeStarts; // Word: text offset where each drawn fragment begins, ascending
  std::shared_ptr<const WordLayout> word;
};

// The box of one character of the side's text, for measuring where a token stands.
struct CharBox {
  int page = 0; // index into `pages`
  QRectF rect;  // page pixels at zoom 1
};

} // namespace tessaro
