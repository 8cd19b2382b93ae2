// Feeds arbitrary bytes as the main document part of an otherwise valid Word package through the
// package reader, the content model in both revision views and the tokenizer. The package may be
// refused only as damaged (a UserError); the model must never fail and every offset it holds must
// lie inside its text, in text order. Anything else, a crash, a hang or runaway memory is a
// finding.
#include "core/records.h"
#include "core/tokenizer.h"
#include "support/docx_builder.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

using namespace tessaro;

[[noreturn]] void finding(const char *what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

void require(bool ok, const char *what) {
  if (!ok) {
    finding(what);
  }
}

// Pieces and labels in walk order: each within the text and none before the one read before it.
struct OffsetCheck {
  int size = 0;
  int at = 0;
  void span(int s, int e, const char *what) {
    require(at <= s && s <= e && e <= size, what);
    at = e;
  }
  void blocks(const std::vector<Block> &list) {
    for (const Block &b : list) {
      if (const auto *p = std::get_if<ParagraphBlock>(&b)) {
        if (p->label) {
          span(p->ls, p->le, "label offsets out of order or outside the text");
        }
        for (const Piece &piece : p->pieces) {
          span(piece.s, piece.e, "piece offsets out of order or outside the text");
        }
        continue;
      }
      for (const auto &row : std::get<TableBlock>(b).rows) {
        for (const TableCell &cell : row) {
          blocks(cell.blocks);
        }
      }
    }
  }
};

void checkModel(const DocumentModel &m) {
  const WordContent &w = *m.word;
  OffsetCheck check{static_cast<int>(m.text.size())};
  for (const auto &part : w.otherHeads) {
    check.blocks(part);
  }
  check.blocks(w.head);
  check.blocks(w.blocks);
  for (const auto &part : w.otherFeet) {
    check.blocks(part);
  }
  check.blocks(w.foot);
  require(w.notesAt <= w.blocks.size(), "notes start past the blocks");

  int roleEnd = 0;
  for (const RoleRange &r : m.roles) {
    require(roleEnd <= r.s && r.s < r.e && r.e <= m.text.size(), "roles overlap or leave the text");
    roleEnd = r.e;
  }
  int pos = 0;
  for (size_t i = 0; i < m.vis.size(); ++i) {
    require(m.vis[i].vi == static_cast<int>(i), "visual item out of its place");
    require(pos <= m.vis[i].pos && m.vis[i].pos <= m.text.size(), "picture outside the text");
    pos = m.vis[i].pos;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray document(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  auto parts = test::docxParts({});
  for (auto &[path, bytes] : parts) {
    if (path == QStringLiteral("word/document.xml")) {
      bytes = document;
    }
  }
  std::shared_ptr<const WordPackage> pkg;
  try {
    pkg = loadDocx(test::buildDocx(parts));
  } catch (const UserError &) {
    return 0;
  } catch (const std::exception &e) {
    finding(e.what());
  }
  try {
    for (const RevisionMode mode : {RevisionMode::Accept, RevisionMode::Reject}) {
      const DocumentModel m = buildDocxModel(*pkg, mode);
      checkModel(m);
      tokenize(m.text);
    }
  } catch (const std::exception &e) {
    finding(e.what()); // content never makes the build fail
  }
  return 0;
}
