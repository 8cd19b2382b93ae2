#include "export/word_export.h"

#include "core/compare.h"
#include "core/run.h"
#include "core/strings.h"
#include "core/tokenizer.h"
#include "export/export_check.h"
#include "export/macro_free.h"
#include "export/model_paragraphs.h"
#include "export/plain_docx.h"
#include "export/real_text.h"
#include "export/revision_marks.h"
#include "export/revision_resolve.h"
#include "export/xml_edit.h"
#include "export/xml_output.h"
#include "export/zip_writer.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <stdexcept>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(logExport, "tessaro.export")

// The text hunks; a moved block's inner edits among them, which go inside its addition half.
std::vector<Hunk> textHunks(const std::vector<Hunk> &hunks) {
  std::vector<Hunk> out;
  for (const Hunk &h : hunks) {
    if (!h.vis) {
      out.push_back(h);
    }
  }
  return out;
}

// The main document's body; a document that lost it gets an empty one, which can still take the
// original's text as deleted paragraphs.
pugi::xml_node bodyOf(pugi::xml_document &doc) {
  pugi::xml_node body = firstNamed(doc, "body", W);
  pugi::xml_node root = doc.document_element();
  if (!body && isNs(root, W, "document")) {
    // The new element takes the root's prefix, so w:document gets w:body. Under any other root
    // nothing is added and the caller receives a null node.
    body = root.append_child(nameLike(root, "body").c_str());
  }
  return body;
}

// A part the export writes anew, under its path in the package.
struct RewrittenPart {
  QString path;
  XmlDoc doc;
  bool changed = false; // by its own revisions resolved or by ours
};

// How the differences to write are found: those on screen, or a comparison in which list labels
// and note numbers match only their own kind.
enum class Hunks { OnScreen, LabelsApart };

std::vector<Hunk> hunksFor(Hunks how, const std::vector<Hunk> &onScreen, const DocumentModel &a,
                           const DocumentModel &b) {
  return textHunks(how == Hunks::OnScreen ? onScreen : compare(keyedApart(a), keyedApart(b)).hunks);
}

QByteArray fromPdf(const Side &original, const Side &revised, const std::vector<Hunk> &hunks,
                   const QDateTime &when, Hunks how) {
  PlainDocument plain = plainDocx(revised.model);
  pugi::xml_node body = plain.doc->document_element().first_child();
  markRevisions(original.model, revised.model, plain.pieces,
                hunksFor(how, hunks, original.model, revised.model), revisionDate(when), body);
  std::vector<ZipOutEntry> entries;
  for (const auto &[name, text] : plainParts(plain)) {
    entries.push_back({name, text, std::nullopt});
  }
  entries.push_back({QStringLiteral("word/styles.xml"), plain.styles, std::nullopt});
  for (const auto &[name, part] :
       {std::pair{"word/header.xml", &plain.header}, std::pair{"word/footer.xml", &plain.footer}}) {
    if (*part) {
      entries.push_back({QLatin1String(name), QString::fromUtf8(serialise(**part)), std::nullopt});
    }
  }
  const PackedText document = packText(serialise(*plain.doc));
  entries.push_back({QStringLiteral("word/document.xml"), std::nullopt, document.entry});
  return writeZip(entries, when);
}

// The archive, and in `accepted` what its accepted view must read. The package and the model
// are gone by the time the archive is checked.
QByteArray fromWord(const Side &original, const Side &revised, const QByteArray &bytes,
                    const std::vector<Hunk> &hunks, const QDateTime &when, Hunks how,
                    ViewReference &accepted) {
  const ZipArchive zip = openZip(bytes);
  // A fresh package of our own: the one behind the screen stays as it is. Pictures are not
  // needed here and go with the reader's copy.
  WordPackage pkg = *loadDocx(bytes);
  pkg.media = {};
  // Every part whose text the model reads can receive revisions: the main document, every
  // section's headers and footers, the notes.
  std::vector<RewrittenPart> parts{{pkg.docPath, pkg.doc}};
  std::vector<PackagePart *> others;
  for (std::optional<PackagePart> *part :
       {&pkg.header, &pkg.footer, &pkg.footnotes, &pkg.endnotes}) {
    if (*part) {
      others.push_back(&**part);
    }
  }
  for (std::vector<PackagePart> *list : {&pkg.otherHeaders, &pkg.otherFooters}) {
    for (PackagePart &part : *list) {
      others.push_back(&part);
    }
  }
  for (PackagePart *part : others) {
    // One part read twice would be written twice from two trees: the first is kept.
    const bool taken = std::any_of(parts.begin(), parts.end(),
                                   [&](const RewrittenPart &p) { return p.path == part->path; });
    if (taken) {
      part->doc.reset();
    } else if (part->doc) {
      parts.push_back({part->path, part->doc});
    }
  }
  const RevisionMode mode = revised.mode.value_or(RevisionMode::Accept);
  for (RewrittenPart &part : parts) {
    // Only the element the model reads is written back.
    const pugi::xml_node root =
        part.doc == pkg.doc ? bodyOf(*part.doc) : part.doc->document_element();
    if (root) {
      keepOnlyRootOf(root);
    }
    makeXmlSafe(*part.doc);
    part.changed = resolveRevisions(*part.doc, mode);
  }

  DocumentModel b = buildDocxModel(pkg, RevisionMode::Accept);
  b.tk = tokenize(b.text, b.roles);
  const std::vector<Hunk> marked = how == Hunks::OnScreen && b.text != revised.model.text
                                       ? textHunks(compare(original.model, b).hunks)
                                       : hunksFor(how, hunks, original.model, b);
  std::vector<MarkPiece> pieces;
  eachPara(b, [&](const ParagraphBlock &para) {
    for (const Piece &piece : para.pieces) {
      if (piece.el) {
        pieces.push_back({piece.el, piece.s, piece.e});
      }
    }
  });
  for (pugi::xml_node doc :
       markRevisions(original.model, b, pieces, marked, revisionDate(when), bodyOf(*pkg.doc))) {
    for (RewrittenPart &part : parts) {
      part.changed = part.changed || pugi::xml_node(*part.doc) == doc;
    }
  }
  accepted = viewReference(b);

  QSet<QString> writtenAnew;
  for (const RewrittenPart &part : parts) {
    writtenAnew.insert(part.path);
  }
  const PackageFixes fixes = cleanPackage(zip, writtenAnew);
  for (const QString &name : fixes.damaged) {
    qCWarning(logExport) << "left out of the export, damaged in the new version:" << name;
  }
  std::vector<ZipOutEntry> entries;
  entries.reserve(zip.names.size());
  // New parts go in compressed as they are serialised, so that no part is held as text twice.
  std::vector<PackedText> packed;
  packed.reserve(parts.size() + fixes.rewritten.size());
  for (const QString &name : names(zip)) {
    // A part left alone is copied as it was.
    const auto part = std::find_if(parts.begin(), parts.end(), [&](const RewrittenPart &p) {
      return p.changed && p.path == name;
    });
    if (part != parts.end()) {
      entries.push_back(
          {name, std::nullopt, packed.emplace_back(packText(serialise(*part->doc))).entry});
    } else if (const auto fixed = fixes.rewritten.find(name); fixed != fixes.rewritten.end()) {
      entries.push_back({name, std::nullopt, packed.emplace_back(packText(fixed->second)).entry});
    } else if (!fixes.dropped.contains(name)) {
      entries.push_back({name, std::nullopt, raw(zip, name)});
    }
  }
  return writeZip(entries, when);
}

} // namespace

QByteArray wordWithRevisions(const Side &original, const Side &revised,
                             const QByteArray &revisedBytes, const std::vector<Hunk> &hunks,
                             const QDateTime &when) {
  if (revised.kind != DocKind::Docx && revised.kind != DocKind::Pdf) {
    throw std::runtime_error("a Word export needs a Word or PDF new version");
  }
  struct Attempt {
    QByteArray docx;
    ExportFit fit;
  };
  const auto attempt = [&](Hunks how) {
    if (revised.kind == DocKind::Pdf) {
      QByteArray out = fromPdf(original, revised, hunks, when, how);
      // The plain document keeps the PDF's words, not its lines: both views are read by words.
      const ExportFit fit = checkWordExport(out, {std::nullopt, realTokens(original.model)},
                                            {std::nullopt, realTokens(revised.model)});
      return Attempt{out, fit};
    }
    ViewReference accepted;
    QByteArray out = fromWord(original, revised, revisedBytes, hunks, when, how, accepted);
    const ExportFit fit = checkWordExport(out, viewReference(original.model), accepted);
    return Attempt{out, fit};
  };
  // A list label of one side matched as a word of the other can keep the differences as written
  // from giving the original back; compared again with labels apart, they do. The first export
  // that reads exactly is taken, else the first that has every word.
  std::optional<Attempt> found;
  for (const Hunks how : {Hunks::OnScreen, Hunks::LabelsApart}) {
    try {
      Attempt a = attempt(how);
      if (a.fit.exact()) {
        return a.docx;
      }
      qCInfo(logExport) << "Word export:" << a.fit.difference.c_str();
      if (!found) {
        found = std::move(a);
      }
    } catch (const ExportCheckFailed &e) {
      if (how == Hunks::LabelsApart && !found) {
        throw;
      }
      qCInfo(logExport) << e.what();
    }
  }
  qCWarning(logExport) << "Word export handed over with its paragraphs not all exact:"
                       << found->fit.difference.c_str();
  return found->docx;
}

QByteArray wordWithRevisions(const Side &original, const Side &revised,
                             const std::vector<Hunk> &hunks, const QDateTime &when) {
  QByteArray bytes;
  if (revised.kind == DocKind::Docx) {
    // Read again as any input: an ordinary file within the limits, or a refusal naming it.
    bytes = readFileBytes(revised.file);
  }
  return wordWithRevisions(original, revised, bytes, hunks, when);
}

QString wordNote(const Side &revised) {
  if (revised.kind == DocKind::Pdf) {
    return tx(QStringLiteral("Only the text comes from the PDF: the formatting is simplified"));
  }
  if (revised.src && revised.src->revs.count > 0) {
    return revised.mode == RevisionMode::Reject
               ? tx(QStringLiteral("The tracked changes already in the file are rejected, as "
                                   "you see them now"))
               : tx(QStringLiteral("The tracked changes already in the file are accepted, as "
                                   "you see them now"));
  }
  return tx(QStringLiteral("The new version, with the changes to accept or reject"));
}

QString wordDownloadName(const QString &fileName) {
  // Macro-enabled documents and templates come out as plain documents too.
  static const QRegularExpression EXT(QStringLiteral("\\.(docx|pdf|docm|dotx|dotm)$"),
                                      QRegularExpression::CaseInsensitiveOption);
  QString name = fileName;
  // Only an ending at the very end goes, in any letter case: "a.docx.pdf" becomes "a.docx", and a
  // name with another ending is kept whole.
  name.remove(EXT);
  return tx(QStringLiteral("{name} - tracked changes.docx"), {{QStringLiteral("name"), name}});
}

} // namespace tessaro
