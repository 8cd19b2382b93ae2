/*
 * Checks addVisualHunks, which pairs the pictures, annotations and signatures of two documents and
 * adds what finds no partner to their text comparison. The helpers build small models with known
 * token places and rectangles, and segments that say which tokens correspond. An unpaired visible
 * item becomes a hunk at a token, found from page and top in a PDF or from the text offset in a
 * Word document, and the segments give the place on the other side. Hunks are then sorted and
 * numbered anew. Signatures without a visible box and remarks on how a PDF was read become notes.
 */
#include "pdf/visual_hunks.h"

#include "pdf/pdf_model.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// A PDF model whose tokens are one word per line, line i on page i / 10 with top 20 + 30·(i % 10).
DocumentModel pdfModel(int words, std::vector<VisualItem> vis = {},
                       std::vector<PdfSignature> sigs = {}) {
  DocumentModel m;
  m.kind = DocKind::Pdf;
  auto c = std::make_shared<PdfContent>();
  for (int i = 0; i < words; ++i) {
    TextRun r;
    r.page = i / 10;
    r.top = 20 + 30 * (i % 10);
    c->items.push_back(r);
    // Each word adds two characters, "w" and a newline, so token i starts at offset 2i. The
    // newline belongs to no run, hence the -1 in both maps.
    m.tk.s.push_back(static_cast<int32_t>(m.text.size()));
    m.tk.e.push_back(static_cast<int32_t>(m.text.size() + 1));
    m.text += u"w\n"_qs;
    c->cItem.insert(c->cItem.end(), {i, -1});
    c->cIdx.insert(c->cIdx.end(), {0, -1});
  }
  m.tk.n = words;
  c->sigs = std::move(sigs);
  m.vis = std::move(vis);
  m.pdf = std::move(c);
  return m;
}

// Three tokens at offsets 0, 10 and 20, without text or PDF content: a Word picture is placed by
// comparing its offset with the token starts.
DocumentModel wordModel(std::vector<VisualItem> vis) {
  DocumentModel m;
  m.kind = DocKind::Docx;
  m.tk.s = {0, 10, 20};
  m.tk.e = {5, 15, 25};
  m.tk.n = 3;
  m.vis = std::move(vis);
  return m;
}

VisualItem pdfItem(const char16_t *kind, int page, Rect r) {
  VisualItem v;
  v.kind = visualKindFromName(QString::fromUtf16(kind));
  v.subtype = v.kind == VisualKind::Annotation ? QString::fromUtf16(kind) : QString();
  v.page = page;
  v.r = r;
  // Both sides must be more than 2 points long: a stroke of 2 by 40 is not visible, a note of 10
  // by 10 is.
  v.visible = r.width() > 2 && r.height() > 2;
  return v;
}

// Sizes are in points and are shown in centimetres: 144 by 72 becomes 5,1 × 2,5 cm, as 144 / 72 *
// 2.54 = 5.08. pos is an offset into the text.
VisualItem picture(double w, double h, int pos = 0, int vi = 0) {
  VisualItem v;
  v.kind = VisualKind::Image;
  v.w = w;
  v.h = h;
  v.pos = pos;
  v.vi = vi;
  return v;
}

PdfSignature signature(const char16_t *key, const char16_t *name = u"Anna") {
  PdfSignature s;
  s.key = QString::fromUtf16(key);
  s.name = QString::fromUtf16(name);
  return s;
}

ComparisonResult sameText(int n) {
  ComparisonResult r;
  // One equal segment over 0 to n on both sides, so a token index means the same place in either
  // document.
  r.segs = {{true, 0, n, 0, n}};
  return r;
}

TEST(VisualHunks, PairedItemsMakeNothing) {
  VisualItem box = pdfItem(u"sig", 1, {100, 100, 200, 140});
  box.sig = signature(u"k1");
  // The stamps measure 50 by 30 and 53 by 34 points, 3 and 4 apart, and so pair across pages. The
  // signature boxes share the key k1 and pair although they stand at different places in the two
  // lists.
  VisualItem stampA = pdfItem(u"Stamp", 0, {10, 10, 60, 40});
  VisualItem stampB = pdfItem(u"Stamp", 1, {200, 300, 253, 334}); // other page, same size ±6
  ComparisonResult r = sameText(20);
  addVisualHunks(r, pdfModel(20, {box, stampA}, {*box.sig}),
                 pdfModel(20, {stampB, box}, {*box.sig}));
  EXPECT_TRUE(r.hunks.empty());
  EXPECT_TRUE(r.notes.empty());
}

TEST(VisualHunks, UnpairedItemsBecomeHunksInReadingOrder) {
  // Both stamps are 50 by 30 and share a strip 15 wide, 450 of the 2550 square points they cover
  // together, about 0.18. A stamp moved that far on its own page is one removed and one added.
  VisualItem moved = pdfItem(u"Stamp", 0, {10, 10, 60, 40});
  VisualItem there = pdfItem(u"Stamp", 0, {45, 10, 95, 40}); // overlap below 0.3
  // Page 1 begins with token 10, and its lines have their tops at 20, 50 and 80, so a box with top
  // 75 goes to token 12.
  VisualItem box = pdfItem(u"sig", 1, {100, 75, 200, 110});
  PdfSignature s = signature(u"k1", u"Mario Rossi");
  s.ca = QStringLiteral("Test CA");
  // Built in the system's time zone so that the detail reads 14:07 whatever zone the machine is
  // set to.
  s.date = QDateTime(QDate(2026, 3, 5), QTime(14, 7), QTimeZone::systemTimeZone());
  box.sig = s;
  ComparisonResult r = sameText(20);
  // A text change at token 0, where the stamps land too: their top of 10 lies above the first line
  // at 20.
  Hunk text;
  text.type = HunkType::Mod;
  text.a0 = 0, text.a1 = 1, text.b0 = 0, text.b1 = 1;
  r.hunks = {text};
  addVisualHunks(r, pdfModel(20, {moved}), pdfModel(20, {there, box}, {s}));
  ASSERT_EQ(r.hunks.size(), 4u);
  EXPECT_EQ(r.hunks[0].type, HunkType::Mod); // text first at the same place
  EXPECT_EQ(r.hunks[1].type, HunkType::Del);
  EXPECT_EQ(r.hunks[1].vis->label, u"Timbro"_qs);
  EXPECT_EQ(r.hunks[2].type, HunkType::Add);
  EXPECT_EQ(r.hunks[3].b0, 12); // page 1, the first line whose top (80) is at or below 75
  // The first document has no such box; its position is token 12 carried across the equal segment.
  EXPECT_EQ(r.hunks[3].a0, 12);
  EXPECT_EQ(r.hunks[3].vis->label, u"Firma digitale di Mario Rossi"_qs);
  EXPECT_EQ(r.hunks[3].vis->detail, u"5 mar 2026, 14:07 · certificato Test CA"_qs);
  EXPECT_EQ(r.hunks[3].vis->page, 1);
  // Ids follow the sorted order, so each one equals the index of its hunk.
  for (size_t i = 0; i < r.hunks.size(); ++i) {
    EXPECT_EQ(r.hunks[i].id, static_cast<int>(i));
  }
  EXPECT_TRUE(r.notes.empty()); // the added signature shows as its box
}

// Pictures with their digests, page, top and size; the model's other items have none.
DocumentModel withDigests(std::vector<VisualItem> vis, std::vector<quint64> digests) {
  DocumentModel m = pdfModel(20, std::move(vis));
  // The content is copied, given its digests and put in place of the old one, not changed through
  // m.pdf. Digests stand in the same order as the items.
  auto c = std::make_shared<PdfContent>(*m.pdf);
  c->digests = std::move(digests);
  m.pdf = std::move(c);
  return m;
}

TEST(VisualHunks, PicturesPairByContentAndSizeBeforePosition) {
  // Text above grew: both pictures moved down their page, out of their old places.
  const VisualItem logo = pdfItem(u"img", 0, {10, 10, 60, 40});
  // These pictures are all 50 by 30, so size cannot tell logo from chart. The digests 11 and 22
  // can, even with the second list in the opposite order.
  const VisualItem chart = pdfItem(u"img", 0, {10, 50, 60, 80});
  const VisualItem logoLower = pdfItem(u"img", 0, {10, 100, 60, 130});
  const VisualItem chartLower = pdfItem(u"img", 0, {10, 140, 60, 170});
  ComparisonResult r = sameText(20);
  addVisualHunks(r, withDigests({logo, chart}, {11, 22}),
                 withDigests({chartLower, logoLower}, {22, 11}));
  EXPECT_TRUE(r.hunks.empty());
  // A new picture of the same size comes first: the logo still finds its own copy.
  const VisualItem added = pdfItem(u"img", 0, {200, 10, 250, 40});
  r = sameText(20);
  addVisualHunks(r, withDigests({logo}, {11}), withDigests({added, logoLower}, {33, 11}));
  ASSERT_EQ(r.hunks.size(), 1u);
  // Pairing by size in list order would have given the logo to the new picture and reported
  // logoLower as added.
  EXPECT_EQ(r.hunks[0].vis->r, added.r);

  // Without digests a same-size picture that moved on its page still pairs, as one that moved
  // to another page does; a picture of another size there does not.
  r = sameText(20);
  addVisualHunks(r, pdfModel(20, {logo}), pdfModel(20, {logoLower}));
  EXPECT_TRUE(r.hunks.empty());
  r = sameText(20);
  // 80 by 60 against 50 by 30 finds no partner, which makes one removed and one added.
  addVisualHunks(r, pdfModel(20, {logo}), pdfModel(20, {pdfItem(u"img", 0, {10, 100, 90, 160})}));
  EXPECT_EQ(r.hunks.size(), 2u);
}

TEST(VisualHunks, WhatReadingLeftOutIsNotedInItsSidesColour) {
  DocumentModel a = pdfModel(20), b = pdfModel(20);
  auto noted = [](const DocumentModel &m, PdfReadNotes n) {
    auto c = std::make_shared<PdfContent>(*m.pdf);
    c->notes = std::move(n);
    DocumentModel out = m;
    out.pdf = std::move(c);
    return out;
  };
  PdfReadNotes left;
  left.repaired = true;
  PdfReadNotes right;
  // Page indexes count from 0 and the notes from 1: cut page 4 is told as 5, and textCutAt 6 as
  // page 7. Of the eleven slow pages ten are listed and an ellipsis stands for the last.
  right.slowPages = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  right.cutPages = {4};
  right.textCutAt = 6;
  right.partPages = {1};
  ComparisonResult r = sameText(20);
  addVisualHunks(r, noted(a, left), noted(b, right));
  std::vector<std::pair<QString, QString>> notes;
  for (const ChangeNote &n : r.notes) {
    notes.emplace_back(noteClassName(n.cls), n.text);
  }
  EXPECT_EQ(notes,
            (std::vector<std::pair<QString, QString>>{
                {u"old"_qs, u"Il PDF era danneggiato ed è stato riparato: verifica che il testo "
                            u"sia completo."_qs},
                {u"new"_qs, u"Pagine tralasciate perché richiedevano troppo tempo: 1, 2, 3, 4, 5, "
                            u"6, 7, 8, 9, 10…."_qs},
                {u"new"_qs, u"Pagine il cui testo è stato troncato perché troppo lungo: 5."_qs},
                {u"new"_qs, u"Il PDF contiene più testo di quanto si possa confrontare: il testo "
                            u"dalla pagina 7 in poi è stato tralasciato."_qs},
                {u"new"_qs, u"Pagine lette solo in parte perché un oggetto illeggibile è "
                            u"stato tralasciato: 2."_qs}}));
}

TEST(VisualHunks, SignaturesWithDifferentKeysNeverPair) {
  VisualItem a = pdfItem(u"sig", 0, {10, 10, 100, 50});
  // The copy has the same page and rectangle, so the keys alone keep the two apart.
  VisualItem b = a;
  a.sig = signature(u"k1");
  b.sig = signature(u"k2");
  ComparisonResult r = sameText(5);
  addVisualHunks(r, pdfModel(5, {a}, {*a.sig}), pdfModel(5, {b}, {*b.sig}));
  ASSERT_EQ(r.hunks.size(), 2u);
  // At the same place the removed item comes ahead of the added one.
  EXPECT_EQ(r.hunks[0].type, HunkType::Del);
  EXPECT_EQ(r.hunks[1].type, HunkType::Add);
}

TEST(VisualHunks, SignaturesWithoutBoxesBecomeNotes) {
  // A rectangle without size is not visible, so this signature gets no hunk and is told in a note.
  VisualItem hidden = pdfItem(u"sig", 0, {10, 10, 10, 10});
  hidden.sig = signature(u"new", u"Luca");
  ComparisonResult r = sameText(5);
  // Notes from before are replaced, not added to: two come out below, and this one is not among
  // them.
  r.notes = {{NoteClass::Old, QStringLiteral("stale")}};
  addVisualHunks(r, pdfModel(5, {}, {signature(u"gone", u"")}),
                 pdfModel(5, {hidden}, {*hidden.sig}));
  EXPECT_TRUE(r.hunks.empty());
  ASSERT_EQ(r.notes.size(), 2u);
  EXPECT_EQ(r.notes[0].cls, NoteClass::New);
  EXPECT_EQ(r.notes[0].text, u"Firma digitale aggiunta: Luca"_qs);
  EXPECT_EQ(r.notes[1].cls, NoteClass::Old);
  // The removed signature has an empty name, so a phrase saying that no signer is given stands in
  // its place.
  EXPECT_EQ(r.notes[1].text, u"Firma digitale tolta: Firmatario non indicato"_qs);
}

TEST(VisualHunks, WordPicturesPairBySizeAndMapThroughSegments) {
  const VisualItem wordPic = picture(100, 50, 12, 4);
  ComparisonResult r;
  // Tokens 1 and 2 of the first side have nothing opposite them: the unequal segment covers 1 to 3
  // there and is empty at 1 on the other side.
  r.segs = {{true, 0, 1, 0, 1}, {false, 1, 3, 1, 1}, {true, 3, 3, 1, 3}};
  // The PDF picture is 4 points wider and 10 higher and still pairs. At 20 higher, in the next
  // call, it does not.
  addVisualHunks(r, wordModel({wordPic}), pdfModel(3, {pdfItem(u"img", 0, {0, 0, 104, 60})}));
  EXPECT_TRUE(r.hunks.empty());

  addVisualHunks(r, wordModel({wordPic}), pdfModel(3, {pdfItem(u"img", 0, {0, 0, 100, 70})}));
  ASSERT_EQ(r.hunks.size(), 2u);
  const Hunk &add = r.hunks[0]; // the PDF picture stands before the first token
  const Hunk &del = r.hunks[1];
  EXPECT_EQ(add.type, HunkType::Add);
  EXPECT_EQ(del.a0, 2); // tokens starting before offset 12: 0 and 10
  EXPECT_EQ(del.b0, 1); // inside the unequal segment: its start on the other side
  EXPECT_EQ(del.vis->vi, 4);
  // A Word picture has no page to report; its vi is passed on instead.
  EXPECT_FALSE(del.vis->page);
  EXPECT_EQ(del.vis->detail, u"3,5 × 1,8 cm"_qs);
  EXPECT_EQ(add.vis->detail, u"3,5 × 2,5 cm"_qs);
}

TEST(VisualHunks, DescriptionsAndMovesAfterSorting) {
  VisualItem pic = picture(144, 72, 0, 0);
  pic.alt = QStringLiteral("Logo");
  VisualItem note = pdfItem(u"FreeText", 0, {0, 0, 10, 10});
  // Longer than a detail may be: of the 200 characters a detail of 160 comes out.
  note.text = QString(200, u'x');
  VisualItem ink = pdfItem(u"Ink", 0, {0, 0, 2, 40}); // too thin to show
  ComparisonResult r;
  r.segs = {{true, 0, 3, 0, 3}};
  Hunk moveA, moveB;
  moveA.type = moveB.type = HunkType::Move;
  // The two halves of a move name each other by id. The picture and the note sort ahead of them,
  // so ids 0 and 1 become 2 and 3, and the partners must be rewritten or they would point at the
  // visual hunks.
  moveA.id = 0, moveA.a0 = 2, moveA.a1 = 3, moveA.b0 = moveA.b1 = 0, moveA.partner = 1;
  moveB.id = 1, moveB.a0 = moveB.a1 = 0, moveB.b0 = 1, moveB.b1 = 2, moveB.partner = 0;
  r.hunks = {moveA, moveB};
  addVisualHunks(r, wordModel({pic}), pdfModel(3, {note, ink}));
  ASSERT_EQ(r.hunks.size(), 4u);
  EXPECT_EQ(r.hunks[0].vis->detail, u"Logo · 5,1 × 2,5 cm"_qs);
  EXPECT_EQ(r.hunks[1].vis->label, u"Nota"_qs);
  EXPECT_EQ(r.hunks[1].vis->detail.size(), 160);
  EXPECT_EQ(r.hunks[2].type, HunkType::Move);
  EXPECT_EQ(r.hunks[2].partner, 3);
  EXPECT_EQ(r.hunks[3].partner, 2);
  EXPECT_EQ(visLabel(u"Squiggly"_qs), u"Evidenziazione"_qs);
  EXPECT_EQ(visLabel(u"Redact"_qs), u"Annotazione"_qs);
}

} // namespace
} // namespace tessaro
