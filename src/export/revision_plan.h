// Where the differences go in the new version's parts, worked out before any element changes:
// which characters are inserted, at which text element every removed stretch is written, and
// which removed lines become whole deleted paragraphs.
#pragma once

#include "core/records.h"

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <vector>

namespace tessaro {

// A piece of the new version that has an element: `s` and `e` are its offsets in the text the
// revisions are written against.
struct MarkPiece {
  pugi::xml_node el;
  int s = 0, e = 0;
};

// A w:t or w:delText piece, with the paragraph (index into RevisionPlan::paras) that holds it.
struct TextElement {
  int piece = 0;
  int para = 0;
};

struct InlineDeletion {
  int at = 0; // offset in the new version's text
  QString text;
};

// Removed lines written as whole paragraphs beside a paragraph of the new version.
struct DeletedParagraphs {
  int para = -1; // -1: the new version has no text element at all; they go into the body
  bool after = false;
  QStringList texts;
  pugi::xml_node rPr; // of the run holding the anchor, copied onto the deleted runs
};

struct RevisionPlan {
  std::vector<char> insB;               // per character of the new text, plus one
  std::vector<TextElement> texts;       // in piece order
  std::vector<pugi::xml_node> paras;    // the paragraphs of the text elements, first seen first
  std::vector<std::vector<int>> paraTexts; // per paragraph, its text elements in order
  std::vector<std::vector<InlineDeletion>> deletions; // per text element, in recording order
  std::vector<char> paraHasDeletion;
  std::vector<DeletedParagraphs> groups; // in recording order
};

bool isTextElement(pugi::xml_node el);

// `oldText`: the characters of `text` flagged in `real` from x up to y, every run of white space
// other than a line break made one space.
QString oldText(const QString &text, const std::vector<char> &real, int x, int y);

// `a` and `b` carry their tokens; `hunks` are text hunks between them.
RevisionPlan planRevisions(const DocumentModel &a, const DocumentModel &b,
                           const std::vector<MarkPiece> &pieces, const std::vector<Hunk> &hunks);

} // namespace tessaro
