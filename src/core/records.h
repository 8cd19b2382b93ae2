// The records every part of Tessaro passes around: the compared documents, their linear text
// models and tokens, the matched runs, the changes, and the outcome of one comparison.
// Every offset into a model's `text` counts UTF-16 code units.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tessaro {

// A failure whose message is meant for the user: the text is already translated and is shown
// exactly as it is.
class UserError : public std::runtime_error {
public:
  explicit UserError(const QString &message)
      : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString &message() const { return m_message; }

private:
  QString m_message;
};

// The user stopped a long step (the recognition of a scan) before it finished.
class Cancelled : public std::runtime_error {
public:
  Cancelled() : std::runtime_error("cancelled") {}
};

// A file as picked or dropped. The bytes are read again from `path` whenever they are needed.
struct FileRef {
  QString name;          // with extension
  qint64 size = 0;       // bytes
  QString mime;          // media type as the platform reports it, may be empty
  qint64 lastModified = 0; // ms since 1970, 0 when unknown
  QString path;
};

// Axis-aligned rectangle in page-space points, origin top-left, y downwards.
struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  friend bool operator==(const Rect &, const Rect &) = default;
};

// A digital signature of a PDF, named from its own certificate; never verified.
struct PdfSignature {
  QString name;             // signer's common name, else the dictionary's /Name
  QString ca;               // issuer's common name
  std::optional<QDateTime> date; // signing time (/M)
  qint64 end = 0;           // where the signed bytes end
  QString key;              // fingerprint: same key, same signature
  QString field;            // partial name of the signature field holding it
};

// What a visual item is. At the JSON edge and on the PDF helper's wire a picture is "img", a
// signature field "sig" and an annotation its subtype.
enum class VisualKind { Image, Signature, Annotation };
QString visualKindName(VisualKind kind, const QString &subtype);
// The kind named `name`; any name but "img" and "sig" is an annotation of that subtype.
VisualKind visualKindFromName(const QString &name);

// One non-text element of a document: a picture, a signature field or an annotation.
struct VisualItem {
  VisualKind kind = VisualKind::Image;
  QString subtype;       // annotations: the PDF subtype ("Stamp", "Ink", …); else empty
  bool visible = true;   // whether it can make a visual hunk
  // PDF
  int page = 0;
  Rect r;
  QString field;
  QString text;
  std::optional<PdfSignature> sig;
  // Word
  double w = 0, h = 0;   // points
  int pos = 0;           // offset in the linear text
  int vi = 0;            // own index in `vis`
  QString alt;
};

// What a visual hunk says about the element it stands for.
struct VisualChange {
  int side = 0;          // 0: only in the original (removed); 1: only in the new version (added)
  std::optional<int> page; // PDF items
  std::optional<Rect> r;   // PDF items
  std::optional<int> vi;   // Word items
  QString label;
  QString detail;
};

// The tokens of a text. Each token's normalised key, the form that is compared, is stored once
// per distinct key, in order of first appearance, and `k(i)` is the key of token `i`. A key
// that the text spells as it is, as nearly every key is, is read where the text has it; the
// others (folded spellings, keys added later) are kept in `keyText`.
struct TokenList {
  // Where key `c` lies: from `at` in `text`, or, when `at` is negative, from `~at` in `keyText`.
  struct KeySpan {
    int32_t at = 0;
    int32_t len = 0;
  };

  std::vector<int32_t> s;   // start offsets
  std::vector<int32_t> e;   // end offsets (exclusive)
  std::vector<int32_t> kid; // key index of each token
  QString text;                   // the text tokenized, shared with its model, not a copy
  QString keyText;                // the keys that `text` does not spell
  std::vector<KeySpan> keySpan;   // where each key lies
  std::vector<uint32_t> keyHash;  // each key's hash (tokenizer_p.h), so lists meet unhashed
  std::vector<int32_t> labels;    // tokens inside automatic list labels, ascending
  int n = 0;
  int keyCount() const { return static_cast<int>(keySpan.size()); }
  QStringView key(int c) const {
    const KeySpan &k = keySpan[static_cast<size_t>(c)];
    return k.at < 0 ? QStringView(keyText).sliced(~k.at, k.len)
                    : QStringView(text).sliced(k.at, k.len);
  }
  QStringView k(int i) const { return key(kid[static_cast<size_t>(i)]); }
};

// Kind-specific halves of a DocumentModel, defined by the readers that fill them.
struct WordContent; // word/docx_model.h: blocks, head, foot, page, defR
struct PdfContent;  // pdf/pdf_model.h: pages, items, cItem, cIdx, sigs

// A stretch of a model's text that is compared by what it is, not by how it is spelled.
enum class TextRole {
  PageNumber, // the number of a running header or footer line: never compared, no token
  Label,      // an automatic list label: equal to the other side's label when both have them
};
struct RoleRange {
  int s = 0, e = 0; // offsets in `text`, end exclusive
  TextRole role = TextRole::PageNumber;
};

// The format of a compared document: "docx", "pdf" or "txt" (plain UTF-8 text) at the JSON edge.
enum class DocKind { Docx, Pdf, Txt };
QString docKindName(DocKind kind);
std::optional<DocKind> docKindFromName(QStringView name);

struct DocumentModel {
  DocKind kind = DocKind::Txt;
  QString text;          // the linear text that is compared
  std::vector<RoleRange> roles; // ascending by `s`, not overlapping
  TokenList tk;
  int hints = 0;         // Word: saved page breaks; PDF: 1
  std::vector<VisualItem> vis;
  std::optional<QDateTime> modified; // PDF only
  std::shared_ptr<const WordContent> word;
  std::shared_ptr<const PdfContent> pdf;
};

struct Segment {
  bool eq = false;
  int a0 = 0, a1 = 0;
  int b0 = 0, b1 = 0;
  friend bool operator==(const Segment &, const Segment &) = default;
};

// "add", "del", "mod", "move" at the JSON edge.
enum class HunkType { Add, Del, Mod, Move };
QString hunkTypeName(HunkType type);
std::optional<HunkType> hunkTypeFromName(QStringView name);

struct Hunk {
  int id = 0;
  int a0 = 0, a1 = 0;
  int b0 = 0, b1 = 0;
  HunkType type = HunkType::Mod;
  std::optional<int> partner;    // moves only
  std::optional<int> moveSide;   // moves only: 0 removal half, 1 addition half
  std::optional<VisualChange> vis; // visual hunks only
  // Inner edits of a moved block: the id of the move's addition half (moveSide 1). Their left
  // range lies inside the removal half's, their right range inside the addition half's.
  std::optional<int> inMove = std::nullopt;
};

// Which version a note speaks of: "old" or "new" at the JSON edge.
enum class NoteClass { Old, New };
QString noteClassName(NoteClass cls);
std::optional<NoteClass> noteClassFromName(QStringView name);

struct ChangeNote {
  NoteClass cls = NoteClass::New;
  QString text;
};

struct ComparisonResult {
  std::vector<Hunk> hunks;
  std::vector<Segment> segs;
  double sim = 1;
  std::vector<ChangeNote> notes;
};

struct WordPackage; // word/docx_package.h

// How a Word side shows its tracked revisions: all accepted or all rejected; "accept" or
// "reject" on the command line and at the JSON edge.
enum class RevisionMode { Accept, Reject };
QString revisionModeName(RevisionMode mode);
std::optional<RevisionMode> revisionModeFromName(QStringView name);

struct Side {
  FileRef file;
  DocKind kind = DocKind::Txt;
  std::shared_ptr<const WordPackage> src;  // Word only
  std::optional<RevisionMode> mode;        // Word only
  DocumentModel model;
};

} // namespace tessaro
