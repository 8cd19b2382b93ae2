#include "word/docx_model.h"

#include "core/limits.h"
#include "word/docx_fields.h"
#include "word/docx_numbering_labels.h"
#include "word/docx_page_setup.h"
#include "word/docx_pictures.h"
#include "word/picture_header.h"
#include "word/table_borders.h"
#include "word/table_style.h"
#include "word/docx_props_overlay.h"
#include "word/paragraph_spacing.h"
#include "word/docx_text_walk.h"
#include "word/xml_access.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tessaro {

const char *pieceTypeName(PieceType t) {
  switch (t) {
  case PieceType::Text:
    return "text";
  case PieceType::Tab:
    return "tab";
  case PieceType::Br:
    return "br";
  case PieceType::Page:
    return "page";
  case PieceType::Lrpb:
    return "lrpb";
  case PieceType::Field:
    return "field";
  case PieceType::Img:
    return "img";
  }
  return "";
}

namespace {

// The revision content stands under. Content both inserted and deleted (one author's insertion
// deleted by another) belongs to neither view: accepting removes it as deleted, rejecting as
// inserted.
enum class Rev { None, Ins, Del, Both };

// The revision of content marked `inner` inside content under `outer`.
Rev within(Rev outer, Rev inner) {
  return outer == Rev::None || outer == inner ? inner : Rev::Both;
}

// What a paragraph style gives every paragraph that uses it.
struct ParaStyle {
  ParaProps props; // document defaults with the style's paragraph properties over them
  RunProps base;   // default run properties with the style's over them, theme font filled in
};

// What a table style's regions give the paragraphs of one cell, under their own styles.
struct CellFormat {
  ParaProps p;
  RunProps r;
  std::string key; // the style and regions it comes from
};

// Word's cell margins left and right when neither the table nor its style set them, in twips.
constexpr int DEFAULT_CELL_MARGIN = 108;
// Text boxes nested deeper than this are read as paragraphs of the box around them.
constexpr int MAX_BOX_DEPTH = 2;
// Rows taller than a page of 22 inches are not Word's.
constexpr double MAX_ROW_HEIGHT = 31680;

// The complex field being read; only one is followed at a time.
struct FieldState {
  QString instr;
  bool result = false; // past the separator
  QString page;        // "PAGE" or "NUMPAGES" once a page-number field's result begins
};

// A note reference met in the body: which note, and the number it shows.
struct NoteRef {
  bool endnote = false;
  QString id;
  QString number;
  int shown = -1; // among the body's note numbers, in order; -1 when it shows none
};

bool isElement(pugi::xml_node n) { return n.type() == pugi::node_element; }

// The notes of a notes part by their w:id, skipping the separators and continuation notices,
// which Word draws around the notes and no reference points to.
QHash<QString, pugi::xml_node> notesById(const std::optional<PackagePart> &part) {
  QHash<QString, pugi::xml_node> out;
  if (!part || !part->doc) {
    return out;
  }
  for (pugi::xml_node root = part->doc->document_element(), n = root.first_child(); n;
       n = n.next_sibling()) {
    const std::string_view type = wa(n, "type").value();
    if (!isElement(n) || type == "separator" || type == "continuationSeparator" ||
        type == "continuationNotice") {
      continue;
    }
    const QString id = qs(wa(n, "id").value());
    if (!out.contains(id)) {
      out.insert(id, n);
    }
  }
  return out;
}

// The text boxes of a drawing, pict or object element (wps:txbx and v:textbox hold their content
// in w:txbxContent), each once: a Fallback inside repeats its Choice, and a box inside a box is
// read with the outer box's paragraphs.
std::vector<pugi::xml_node> textBoxes(pugi::xml_node el) {
  return outermostNamed(el, "txbxContent", {"Fallback"});
}

// Room for what the children of e will add: moving grown vectors of large records showed up in
// profiles of long documents.
size_t childCount(pugi::xml_node e) {
  size_t n = 0;
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
    ++n;
  }
  return n;
}

// All character data directly inside e (one node in practice, several around comments).
QString elementText(pugi::xml_node e) {
  pugi::xml_node c = e.first_child();
  if (c && !c.next_sibling() && (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)) {
    return QString::fromUtf8(c.value());
  }
  QByteArray utf8;
  for (; c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      utf8 += c.value();
    }
  }
  return QString::fromUtf8(utf8);
}

// The texts of all descendant t elements, joined (equations as plain text).
QString equationText(pugi::xml_node e) {
  QString out;
  for (pugi::xml_node t : allNamed(e, "t")) {
    out += elementText(t);
  }
  return out;
}

// The character of a w:sym's w:char (hexadecimal), or absent when it names none.
std::optional<char32_t> symbolCode(pugi::xml_node sym) {
  const char *hex = wa(sym, "char").value();
  if (!*hex) {
    return std::nullopt;
  }
  char *end = nullptr;
  const unsigned long code = std::strtoul(hex, &end, 16);
  if (*end || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return static_cast<char32_t>(code);
}

// Calls f for each child of `parent` named `local`, also for those wrapped in content controls
// or custom XML elements: rows and cells of forms and templates stand in such wrappers, and
// skipping them would lose their text.
template <typename F> void forEachWrapped(pugi::xml_node parent, std::string_view local, F &&f) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (!isElement(c)) {
      continue;
    }
    const std::string_view name = localName(c);
    if (name == local) {
      f(c);
    } else if (name == "sdt") {
      forEachWrapped(kid(c, "sdtContent"), local, f);
    } else if (name == "customXml") {
      forEachWrapped(c, local, f);
    }
  }
}

class Builder {
public:
  // Uses of pictures left undecoded because their header declares too many pixels.
  int hugePictures() const { return m_hugePictures; }
  Builder(const WordPackage &src, bool reject) : m_src(src), m_reject(reject) {
    RunProps defaults;
    defaults.sz = 20;
    overlay(defaults, src.styles.dr);
    m_defR = fix(std::move(defaults));
  }

  const RunProps &defR() const { return m_defR; }
  int hints() const { return m_hints; }
  // The first sectPr child of the root of the part read last.
  pugi::xml_node sectPr() const { return m_sectPr; }
  // The sections that end inside the body read last, in order.
  std::vector<Section> &sections() { return m_sections; }
  // About the length of the linear text of what was read so far (its text pieces).
  qsizetype chars() const { return m_chars; }

  // One part: its root's children as blocks, and a last paragraph for text carried past the
  // part's last paragraph mark.
  std::vector<Block> parse(pugi::xml_node root, const Rels *rels) {
    m_rels = rels;
    m_carry.clear();
    m_boxes.clear();
    m_root = root;
    m_sectPr = {};
    m_sections.clear();
    std::vector<Block> out;
    out.reserve(childCount(root));
    blocks(root, out);
    if (!m_carry.empty()) {
      ParagraphBlock last;
      last.base = m_defR;
      last.pieces = std::move(m_carry);
      m_carry.clear();
      out.emplace_back(std::move(last));
      readBoxes(out, out.size() - 1);
    }
    readBoxes(out);
    spaceParagraphs(out, m_sections);
    return out;
  }

  // The body; its note references are kept for `notes`.
  std::vector<Block> parseBody(pugi::xml_node body, const Rels *rels) {
    m_inBody = true;
    std::vector<Block> out = parse(body, rels);
    m_inBody = false;
    return out;
  }

  // The notes that the body referenced, each once, in order of first reference, each opening
  // with its number.
  void notes(std::vector<Block> &out, std::vector<NoteSpan> &spans) {
    const QHash<QString, pugi::xml_node> foot = notesById(m_src.footnotes);
    const QHash<QString, pugi::xml_node> end = notesById(m_src.endnotes);
    std::set<std::pair<bool, QString>> read;
    for (const NoteRef &ref : std::exchange(m_noteRefs, {})) {
      const pugi::xml_node note = (ref.endnote ? end : foot).value(ref.id);
      if (!note || !read.emplace(ref.endnote, ref.id).second) {
        continue;
      }
      const std::optional<PackagePart> &part = ref.endnote ? m_src.endnotes : m_src.footnotes;
      m_note = ref.number;
      m_noteNumbered = false;
      std::vector<Block> blocks = parse(note, &part->rels);
      // A note with a custom mark opens with the mark its own text holds.
      if (!m_noteNumbered && !ref.number.isEmpty()) {
        auto *first = blocks.empty() ? nullptr : std::get_if<ParagraphBlock>(&blocks.front());
        if (!first) {
          ParagraphBlock numberOnly;
          numberOnly.base = m_defR;
          first = &std::get<ParagraphBlock>(*blocks.emplace(blocks.begin(), std::move(numberOnly)));
        }
        // Without a mark of its own the number is set apart from the note's first word.
        Piece space;
        space.text = QStringLiteral(" ");
        space.r = first->base;
        first->pieces.insert(first->pieces.begin(),
                             {noteNumber(ref.number, first->base), std::move(space)});
      }
      m_note.reset();
      std::move(blocks.begin(), blocks.end(), std::back_inserter(out));
      spans.push_back({out.size(), ref.endnote, ref.shown});
    }
  }

private:
  bool keep(Rev rev) const {
    switch (rev) {
    case Rev::None:
      return true;
    case Rev::Ins:
      return !m_reject;
    case Rev::Del:
      return m_reject;
    case Rev::Both:
      break;
    }
    return false;
  }

  QString themeFont(const QString &name) const {
    const std::optional<QString> &face =
        name.startsWith(QLatin1String("major")) ? m_src.theme.major : m_src.theme.minor;
    return face && !face->isEmpty() ? *face : QStringLiteral("Calibri");
  }

  RunProps fix(RunProps r) const {
    if (!r.font && r.fontTheme) {
      r.font = themeFont(*r.fontTheme);
    }
    return r;
  }

  void blocks(pugi::xml_node container, std::vector<Block> &out) {
    for (pugi::xml_node c = container.first_child(); c; c = c.next_sibling()) {
      if (!isElement(c)) {
        continue;
      }
      const std::string_view name = localName(c);
      if (name == "p") {
        para(c, out);
        if (container == m_root) {
          if (const pugi::xml_node sect = kid(kid(c, "pPr"), "sectPr")) {
            m_sections.push_back(readSection(sect));
            m_sections.back().end = out.size();
          }
        }
      } else if (name == "tbl") {
        table(c, out);
      } else if (name == "sdt") {
        blocks(kid(c, "sdtContent"), out);
      } else if (name == "customXml" || name == "ins") {
        blocks(c, out);
      } else if (name == "sectPr" && container == m_root && !m_sectPr) {
        m_sectPr = c;
      }
    }
  }

  // A table style read once per build.
  const TableStyle &tableStyle(std::string_view id) {
    auto it = m_tableStyles.find(id);
    if (it == m_tableStyles.end()) {
      it = m_tableStyles.emplace(id, readTableStyle(m_src.styles, id)).first;
    }
    return it->second;
  }

  void table(pugi::xml_node tbl, std::vector<Block> &out) {
    TableBlock t;
    for (pugi::xml_node col = kid(tbl, "tblGrid").first_child(); col; col = col.next_sibling()) {
      if (!isElement(col) || localName(col) != "gridCol") {
        continue;
      }
      const std::optional<double> w = measure(wa(col, "w"), 20);
      t.grid.push_back(w ? static_cast<int>(std::clamp(*w, 0.0, 1e6)) : 0);
      if (t.grid.size() > static_cast<size_t>(limits::TABLE_MAX_SPAN)) {
        break;
      }
    }
    const pugi::xml_node tblPr = kid(tbl, "tblPr");
    const TableStyle &style = tableStyle(wa(kid(tblPr, "tblStyle"), "val").value());
    const TableLook look = readTableLook(kid(tblPr, "tblLook"));
    const bool rtl = on(kid(tblPr, "bidiVisual"));
    BorderSet borders = style.borders;
    overlay(borders, readBorders(kid(tblPr, "tblBorders"), rtl));
    CellMargins margins{0, DEFAULT_CELL_MARGIN, 0, DEFAULT_CELL_MARGIN};
    if (style.mar) {
      overlay(margins, *style.mar);
    }
    overlay(margins, readMargins(kid(tblPr, "tblCellMar")));
    t.w = readWidth(kid(tblPr, "tblW")).value_or(TableWidth{});
    t.fixed = std::string_view(wa(kid(tblPr, "tblLayout"), "type").value()) == "fixed";
    t.ind = readIndent(kid(tblPr, "tblInd")).value_or(style.ind.value_or(0));
    t.jc = readTableJc(kid(tblPr, "jc")).value_or(style.jc.value_or(TableJc::Left));

    // The style's regions depend on the table's extent: count its rows and columns first.
    std::vector<pugi::xml_node> trs;
    forEachWrapped(tbl, "tr", [&](pugi::xml_node tr) { trs.push_back(tr); });
    TableExtent extent{static_cast<int>(trs.size()), static_cast<int>(t.grid.size())};
    std::vector<std::vector<pugi::xml_node>> tcs(trs.size());
    for (size_t r = 0; r < trs.size(); ++r) {
      forEachWrapped(trs[r], "tc", [&](pugi::xml_node tc) { tcs[r].push_back(tc); });
    }

    std::vector<std::vector<std::pair<CellPlace, BorderSet>>> places(trs.size());
    t.rows.reserve(trs.size());
    for (size_t r = 0; r < trs.size(); ++r) {
      std::vector<TableCell> &row = t.rows.emplace_back();
      t.rowProps.push_back(rowProps(kid(trs[r], "trPr")));
      int col = t.rowProps.back().gridBefore;
      row.reserve(tcs[r].size());
      for (size_t i = 0; i < tcs[r].size(); ++i) {
        TableCell &cell = row.emplace_back();
        const pugi::xml_node tcPr = kid(tcs[r][i], "tcPr");
        const std::optional<double> span = num(wa(kid(tcPr, "gridSpan"), "val"));
        if (span && *span >= 1) {
          cell.span = static_cast<int>(std::min<double>(*span, limits::TABLE_MAX_SPAN));
        }
        if (const pugi::xml_node merge = kid(tcPr, "vMerge")) {
          cell.cont = std::strcmp(wa(merge, "val").value(), "restart") != 0;
        }
        const CellPlace place{static_cast<int>(r), col, col + cell.span, static_cast<int>(i),
                              static_cast<int>(tcs[r].size())};
        col += cell.span;
        extent.cols = std::max(extent.cols, col);
        const std::vector<TableRegion> regions = cellRegions(style, look, extent, place);
        places[r].emplace_back(place, cellBorders(style, look, regions, extent, place,
                                                  readBorders(kid(tcPr, "tcBorders"), rtl)));
        CellFormat format;
        for (const TableRegion region : regions) {
          const RegionFormat &f = *style.regions[static_cast<size_t>(region)];
          overlay(format.p, f.p);
          overlay(format.r, f.r);
          if (f.shd) {
            cell.shd = f.shd;
          }
          cell.valign = f.valign.value_or(cell.valign);
        }
        if (const pugi::xml_node shd = kid(tcPr, "shd")) {
          cell.shd = shadingFill(shd);
        }
        cell.valign = readCellAlign(kid(tcPr, "vAlign")).value_or(cell.valign);
        cell.w = readWidth(kid(tcPr, "tcW")).value_or(TableWidth{});
        cell.mar = margins;
        overlay(cell.mar, readMargins(kid(tcPr, "tcMar")));
        // The cell's paragraphs take its regions' paragraph and run properties under their
        // own styles; a table nested in it brings its own.
        format.key = regionKey(&style, regions);
        const std::optional<CellFormat> outer = std::exchange(m_cell, std::move(format));
        blocks(tcs[r][i], cell.blocks);
        m_cell = outer;
      }
    }
    // Word before 2013, and LibreOffice for such files, stand a top-level table's left edge the
    // first cell's left margin left of its indent, so that the cell's text lines up with the
    // text around the table.
    if (!m_cell && m_src.compatibilityMode < 15 && t.jc == TableJc::Left && !t.rows.empty() &&
        !t.rows.front().empty()) {
      t.ind -= t.rows.front().front().mar.left.value_or(0);
    }
    const std::vector<std::vector<CellEdges>> edges = resolveEdges(places, borders);
    for (size_t r = 0; r < t.rows.size(); ++r) {
      for (size_t i = 0; i < t.rows[r].size(); ++i) {
        t.rows[r][i].borders = edges[r][i];
      }
    }
    out.emplace_back(std::move(t));
  }

  static RowProps rowProps(pugi::xml_node trPr) {
    RowProps row{on(kid(trPr, "tblHeader")), on(kid(trPr, "cantSplit"))};
    const pugi::xml_node height = kid(trPr, "trHeight");
    if (const std::optional<double> v = measure(wa(height, "val"), 20); v && *v > 0) {
      const std::string_view rule = wa(height, "hRule").value();
      if (rule != "auto") {
        row.height = static_cast<int>(std::min(*v, MAX_ROW_HEIGHT));
        row.exact = rule == "exact";
      }
    }
    const auto count = [&](std::string_view name) {
      const std::optional<double> n = num(wa(kid(trPr, name), "val"));
      return n ? static_cast<int>(std::clamp(*n, 0.0, double(limits::TABLE_MAX_SPAN))) : 0;
    };
    row.gridBefore = count("gridBefore");
    row.gridAfter = count("gridAfter");
    return row;
  }

  // Which style and regions formatted a cell, to share the paragraph styles made over them.
  static std::string regionKey(const TableStyle *style, const std::vector<TableRegion> &regions) {
    std::string key(reinterpret_cast<const char *>(&style), sizeof style);
    for (const TableRegion r : regions) {
      key += static_cast<char>('a' + static_cast<int>(r));
    }
    return key;
  }

  void para(pugi::xml_node p, std::vector<Block> &out) {
    const pugi::xml_node pPr = kid(p, "pPr");
    const pugi::xml_attribute styleId = wa(kid(pPr, "pStyle"), "val");
    const ParaStyle &style = m_cell ? cellParaStyle(styleId) : paraStyle(styleId);
    ParaProps props = style.props;
    const ParaProps direct = readPPr(pPr);

    ParaProps numbering;
    if (direct.numId) {
      numbering.numId = direct.numId;
      numbering.ilvl = direct.ilvl.value_or(0);
    } else {
      numbering.numId = props.numId;
      numbering.ilvl = direct.ilvl ? direct.ilvl : props.ilvl;
    }

    const pugi::xml_node markPr = kid(pPr, "rPr");
    Rev mark = Rev::None;
    if (kid(markPr, "ins") || kid(markPr, "moveTo")) {
      mark = Rev::Ins;
    }
    if (kid(markPr, "del") || kid(markPr, "moveFrom")) {
      mark = within(mark, Rev::Del);
    }

    RunProps base = style.base;
    std::vector<Piece> pieces = std::move(m_carry);
    m_carry.clear();
    pieces.reserve(pieces.size() + childCount(p));
    inlines(p, Rev::None, base, pieces);
    if (!keep(mark)) {
      m_carry = std::move(pieces);
      return;
    }

    ParagraphBlock block;
    const std::optional<NumLabel> label = numLabel(m_counters, m_src.numbering, numbering);
    if (label) {
      overlay(props, label->level->p);
    }
    overlay(props, direct);
    props.numId = numbering.numId;
    props.ilvl = numbering.ilvl;
    block.p = std::move(props);
    if (label) {
      if (!label->text.isEmpty()) {
        block.label = label->text;
      }
      RunProps labelR = base;
      overlay(labelR, label->level->r);
      block.labelR = fix(std::move(labelR));
      block.suff = label->level->suff;
    }
    // An empty paragraph is as tall as its mark's font, as Word and LibreOffice set it.
    block.base = pieces.empty() && !label ? runProps(markPr, base) : std::move(base);
    block.pieces = std::move(pieces);
    out.emplace_back(std::move(block));
    readBoxes(out, out.size() - 1);
  }

  // The paragraphs of the text boxes anchored since the last paragraph was made, after the
  // paragraph `anchor` of `out` (none: after whatever came last). A paragraph whose mark is
  // removed leaves them to the paragraph that takes its text. A floating box becomes a frame of
  // its paragraph unless it holds a table or boxes nested too deep; its paragraphs stand one box
  // deeper.
  void readBoxes(std::vector<Block> &out, std::optional<size_t> anchor = std::nullopt) {
    for (auto &[box, shape] : std::exchange(m_boxes, {})) {
      const size_t first = out.size();
      blocks(box, out);
      if (!shape || !anchor) {
        continue;
      }
      bool framed = true;
      for (size_t i = first; i < out.size() && framed; ++i) {
        const auto *para = std::get_if<ParagraphBlock>(&out[i]);
        framed = para && para->boxDepth < MAX_BOX_DEPTH;
      }
      if (!framed) {
        continue;
      }
      for (size_t i = first; i < out.size(); ++i) {
        ++std::get<ParagraphBlock>(out[i]).boxDepth;
      }
      std::get<ParagraphBlock>(out[*anchor]).frames.push_back({*shape, out.size() - first, nullptr});
    }
  }

  // The number of the next note of one kind, in its format.
  QString nextNote(bool endnote) {
    const NoteFormat &f = endnote ? m_src.noteNumbering.end : m_src.noteNumbering.foot;
    int &count = endnote ? m_endnotes : m_footnotes;
    return fmtNum(static_cast<long long>(f.start) + count++, f.fmt);
  }

  Piece noteNumber(const QString &number, const RunProps &props) const {
    Piece piece;
    piece.text = number;
    piece.r = props;
    piece.r.va = QStringLiteral("superscript");
    piece.autoNumber = true;
    return piece;
  }

  void inlines(pugi::xml_node container, Rev rev, const RunProps &base, std::vector<Piece> &out) {
    for (pugi::xml_node c = container.first_child(); c; c = c.next_sibling()) {
      if (!isElement(c)) {
        continue;
      }
      const std::string_view name = localName(c);
      if (name == "r") {
        run(c, rev, base, out);
      } else if (name == "ins" || name == "moveTo") {
        inlines(c, within(rev, Rev::Ins), base, out);
      } else if (name == "del" || name == "moveFrom") {
        inlines(c, within(rev, Rev::Del), base, out);
      } else if (name == "fldSimple") {
        QString field = pageField(qs(wa(c, "instr").value()));
        if (field.isEmpty()) {
          inlines(c, rev, base, out);
        } else if (keep(rev)) {
          Piece &piece = out.emplace_back();
          piece.t = PieceType::Field;
          piece.field = std::move(field);
          piece.fieldFormat = fieldNumberFormat(qs(wa(c, "instr").value()));
          piece.r = base;
        }
      } else if (name == "hyperlink" || name == "smartTag" || name == "customXml" ||
                 name == "bdo" || name == "dir") {
        inlines(c, rev, base, out);
      } else if (name == "sdt") {
        inlines(kid(c, "sdtContent"), rev, base, out);
      } else if (name == "oMath" || name == "oMathPara") {
        QString text = equationText(c);
        if (!text.isEmpty() && keep(rev)) {
          Piece &piece = out.emplace_back();
          piece.text = std::move(text);
          piece.r = base;
        }
      }
    }
  }

  // The defaults with a paragraph style over them, resolved once per style and build.
  const ParaStyle &paraStyle(pugi::xml_attribute id) {
    if (!id) {
      if (!m_defaultStyle) {
        m_defaultStyle = paraStyleOver(m_src.styles.defP);
      }
      return *m_defaultStyle;
    }
    const std::string_view key = id.value();
    auto it = m_paraStyles.find(key);
    if (it == m_paraStyles.end()) {
      it = m_paraStyles.emplace(key, paraStyleOver(qs(id.value()))).first;
    }
    return it->second;
  }

  // A paragraph style over the properties the table style gives the cell being read.
  const ParaStyle &cellParaStyle(pugi::xml_attribute id) {
    std::string key = m_cell->key;
    key += '\0';
    key += id ? id.value() : "\1";
    auto it = m_cellStyles.find(key);
    if (it == m_cellStyles.end()) {
      it = m_cellStyles
               .emplace(std::move(key), paraStyleOver(id ? qs(id.value()) : m_src.styles.defP,
                                                      &*m_cell))
               .first;
    }
    return it->second;
  }

  ParaStyle paraStyleOver(const std::optional<QString> &id,
                          const CellFormat *cell = nullptr) const {
    const ResolvedStyle resolved = resolveStyle(m_src.styles, id);
    ParaStyle style{m_src.styles.dp, m_defR};
    if (cell) {
      overlay(style.props, cell->p);
      overlay(style.base, cell->r);
    }
    overlay(style.props, resolved.p);
    overlay(style.base, resolved.r);
    style.base = fix(std::move(style.base));
    return style;
  }

  const RunProps &charStyle(pugi::xml_attribute id) {
    const std::string_view key = id.value();
    auto it = m_charStyles.find(key);
    if (it == m_charStyles.end()) {
      it = m_charStyles.emplace(key, resolveStyle(m_src.styles, qs(id.value())).r).first;
    }
    return it->second;
  }

  RunProps runProps(pugi::xml_node rPr, const RunProps &base) {
    RunProps r = base;
    if (const pugi::xml_attribute id = wa(kid(rPr, "rStyle"), "val")) {
      overlay(r, charStyle(id));
    }
    return fix(readRPr(rPr, std::move(r)));
  }

  void run(pugi::xml_node r, Rev rev, const RunProps &base, std::vector<Piece> &out) {
    if (!keep(rev)) {
      return;
    }
    const RunProps props = runProps(kid(r, "rPr"), base);
    if (props.vanish.value_or(false)) {
      return;
    }
    const auto add = [&out](PieceType t, pugi::xml_node el) -> Piece & {
      Piece &piece = out.emplace_back();
      piece.t = t;
      piece.el = el;
      return piece;
    };
    const auto addText = [&](QString text, pugi::xml_node el) {
      m_chars += text.size();
      Piece &piece = add(PieceType::Text, el);
      piece.text = std::move(text);
      piece.r = props;
    };

    for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
      if (!isElement(c)) {
        continue;
      }
      const std::string_view name = localName(c);
      if (name == "fldChar") {
        fieldChar(c, props, out);
        continue;
      }
      // A deleted field code is met only where deleted content shows (the "reject" view), and
      // there the field is whole again.
      if (name == "instrText" || name == "delInstrText") {
        if (m_field) {
          m_field->instr += elementText(c);
        }
        continue;
      }
      if (m_field && (!m_field->result || !m_field->page.isEmpty())) {
        continue;
      }
      if (name == "t" || name == "delText") {
        QString text = elementText(c);
        if (!text.isEmpty()) {
          addText(std::move(text), c);
        }
      } else if (name == "tab") {
        add(PieceType::Tab, c);
      } else if (name == "ptab") {
        const std::string_view relative = wa(c, "relativeTo").value();
        add(PieceType::Tab, c).ptab = PositionalTab{
            tabAlign(wa(c, "alignment").value()), relative == "indent",
            tabLeader(wa(c, "leader").value())};
      } else if (name == "br" || name == "cr") {
        if (std::strcmp(wa(c, "type").value(), "page") == 0) {
          add(PieceType::Page, {});
          ++m_hints;
        } else {
          add(PieceType::Br, c);
        }
      } else if (name == "lastRenderedPageBreak") {
        add(PieceType::Lrpb, {});
        ++m_hints;
      } else if (name == "noBreakHyphen") {
        addText(QStringLiteral("-"), c);
      } else if (name == "sym") {
        if (const std::optional<char32_t> code = symbolCode(c)) {
          addText(bulletChar(QString::fromUcs4(&*code, 1)), c);
        }
      } else if ((name == "footnoteReference" || name == "endnoteReference") && !m_note) {
        // A reference inside a note would make notes read notes: only its number shows. A custom
        // mark stands in the run's text instead of a number, and takes none from the count.
        const bool endnote = name == "endnoteReference";
        const std::string_view custom = wa(c, "customMarkFollows").value();
        QString number =
            custom == "1" || custom == "true" || custom == "on" ? QString() : nextNote(endnote);
        if (!number.isEmpty()) {
          out.push_back(noteNumber(number, props));
        }
        if (m_inBody) {
          const int shown = number.isEmpty() ? -1 : m_shownRefs++;
          m_noteRefs.push_back({endnote, qs(wa(c, "id").value()), std::move(number), shown});
        }
      } else if ((name == "footnoteRef" || name == "endnoteRef") && m_note && !m_note->isEmpty()) {
        out.push_back(noteNumber(*m_note, props));
        m_noteNumbered = true;
      } else if (name == "drawing" || name == "pict" || name == "object") {
        shape(c, out);
      } else if (name == "AlternateContent") {
        // The choice, unless it draws nothing that is read here (a chart, a diagram): then the
        // picture its fallback holds.
        const size_t pieces = out.size(), boxes = m_boxes.size();
        shapes(kid(c, "Choice"), out);
        if (out.size() == pieces && m_boxes.size() == boxes) {
          shapes(kid(c, "Fallback"), out);
        }
      }
    }
  }

  void fieldChar(pugi::xml_node c, const RunProps &props, std::vector<Piece> &out) {
    const std::string_view type = wa(c, "fldCharType").value();
    if (type == "begin") {
      m_field = FieldState{};
    } else if (type == "separate" && m_field) {
      m_field->result = true;
      m_field->page = pageField(m_field->instr);
      if (!m_field->page.isEmpty()) {
        Piece &piece = out.emplace_back();
        piece.t = PieceType::Field;
        piece.field = m_field->page;
        piece.fieldFormat = fieldNumberFormat(m_field->instr);
        piece.r = props;
      }
    } else if (type == "end") {
      m_field.reset();
    }
  }

  void shapes(pugi::xml_node branch, std::vector<Piece> &out) {
    for (pugi::xml_node g = branch.first_child(); g; g = g.next_sibling()) {
      if (isElement(g) && (localName(g) == "drawing" || localName(g) == "pict")) {
        shape(g, out);
      }
    }
  }

  // A drawing, pict or object: its picture now, its text boxes after the paragraph, a floating
  // one with its frame.
  void shape(pugi::xml_node el, std::vector<Piece> &out) {
    const size_t pieces = out.size();
    picture(el, out);
    const std::vector<pugi::xml_node> boxes = textBoxes(el);
    if (boxes.empty() && out.size() == pieces && plainRectangle(el)) {
      // A filled or outlined rectangle without text: a frame with nothing in it.
      if (const std::optional<FrameShape> frame = readFrameShape(el);
          frame && (frame->fill || frame->line)) {
        m_boxes.emplace_back(pugi::xml_node(), frame);
      }
      return;
    }
    const std::optional<FrameShape> frame =
        boxes.size() == 1 ? readFrameShape(el) : std::nullopt;
    for (pugi::xml_node box : boxes) {
      m_boxes.emplace_back(box, frame);
    }
  }

  void picture(pugi::xml_node el, std::vector<Piece> &out) {
    std::optional<PictureRef> ref = readPicture(el);
    if (!ref) {
      return;
    }
    auto img = std::make_shared<PicturePiece>();
    if (const QString *path = m_rels ? m_rels->find(ref->rid) : nullptr) {
      if (const PictureResource *res = m_src.media.find(*path)) {
        // Read by its header alone: a picture past the limit is never decoded.
        const std::optional<PixelSize> size = declaredPixelSize(res->bytes);
        if (size && size->pixels() > limits::PICTURE_MAX_PIXELS) {
          ++m_hugePictures;
        } else {
          img->src = *res;
        }
      }
    }
    img->w = ref->w;
    img->h = ref->h;
    img->anchor = std::move(ref->anchor);
    img->alt = std::move(ref->alt);
    Piece &piece = out.emplace_back();
    piece.t = PieceType::Img;
    piece.img = std::move(img);
  }

  const WordPackage &m_src;
  const bool m_reject;
  RunProps m_defR;
  const Rels *m_rels = nullptr;
  pugi::xml_node m_root, m_sectPr;
  std::vector<Section> m_sections;
  std::vector<Piece> m_carry;
  // Text boxes waiting for their paragraph to be made, with the frame of a floating one.
  std::vector<std::pair<pugi::xml_node, std::optional<FrameShape>>> m_boxes;
  int m_hugePictures = 0; // uses of pictures too large to decode
  NumberingCounters m_counters;
  int m_footnotes = 0, m_endnotes = 0; // references numbered so far
  bool m_inBody = false;
  std::vector<NoteRef> m_noteRefs; // the body's, in order
  int m_shownRefs = 0;              // the body's note references that show a number
  std::optional<QString> m_note;   // the number of the note being read
  bool m_noteNumbered = false;     // whether its own mark gave the number
  int m_hints = 0;
  qsizetype m_chars = 0;
  std::optional<FieldState> m_field;
  // Keys point into the package's trees, which outlive the build.
  std::unordered_map<std::string_view, ParaStyle> m_paraStyles;
  std::optional<ParaStyle> m_defaultStyle;
  std::unordered_map<std::string_view, RunProps> m_charStyles;
  std::unordered_map<std::string_view, TableStyle> m_tableStyles;
  std::optional<CellFormat> m_cell; // what the table style gives the cell being read
  std::unordered_map<std::string, ParaStyle> m_cellStyles; // by cell format and style id
};

} // namespace

int tableDepth(const std::vector<Block> &blocks) {
  // Without recursion: the nesting comes from the file.
  std::vector<std::pair<const std::vector<Block> *, int>> todo{{&blocks, 0}};
  int deepest = 0;
  while (!todo.empty()) {
    const auto [list, depth] = todo.back();
    todo.pop_back();
    deepest = std::max(deepest, depth);
    for (const Block &b : *list) {
      if (const auto *t = std::get_if<TableBlock>(&b)) {
        for (const std::vector<TableCell> &row : t->rows) {
          for (const TableCell &cell : row) {
            todo.emplace_back(&cell.blocks, depth + 1);
          }
        }
        deepest = std::max(deepest, depth + 1);
      }
    }
  }
  return deepest;
}

DocumentModel buildDocxModel(const WordPackage &src, RevisionMode mode) {
  Builder build(src, mode == RevisionMode::Reject);
  auto content = std::make_shared<WordContent>();

  const auto root = [](const PackagePart &part) {
    return part.doc ? part.doc->document_element() : pugi::xml_node();
  };
  const auto parseAll = [&](const std::vector<PackagePart> &parts) {
    std::vector<std::vector<Block>> out;
    for (const PackagePart &part : parts) {
      out.push_back(build.parse(root(part), &part.rels));
    }
    return out;
  };
  const pugi::xml_node body = src.doc ? firstNamed(*src.doc, "body", W) : pugi::xml_node();

  content->furniture = src.furniture;
  content->damagedParts = src.damagedParts;
  content->otherHeads = parseAll(src.otherHeaders);
  if (src.header) {
    content->head = build.parse(root(*src.header), &src.header->rels);
  }
  content->blocks = build.parseBody(body, &src.rels);
  content->page = readPageSetup(build.sectPr());
  content->notesAt = content->blocks.size();
  content->sections = std::move(build.sections());
  content->sections.push_back(readSection(build.sectPr()));
  content->sections.back().end = content->notesAt;
  build.notes(content->blocks, content->notes);
  content->otherFeet = parseAll(src.otherFooters);
  if (src.footer) {
    content->foot = build.parse(root(*src.footer), &src.footer->rels);
  }
  content->defR = build.defR();
  content->defaultTab = src.defaultTab;
  content->noLeading = src.noLeading;
  content->hugePictures = build.hugePictures();
  for (const std::vector<Block> *blocks : {&content->blocks, &content->head, &content->foot}) {
    content->deepTables =
        content->deepTables || tableDepth(*blocks) > limits::LAYOUT_MAX_TABLE_DEPTH;
  }

  DocumentModel model;
  model.kind = DocKind::Docx;
  model.hints = build.hints();
  // Text pieces, and a line feed, a label or a tab for some in ten.
  model.text.reserve(build.chars() + build.chars() / 10);
  TextWalk out{model.text, model.vis, model.roles};
  for (std::vector<Block> &blocks : content->otherHeads) {
    walk(blocks, out);
  }
  walk(content->head, out);
  walk(content->blocks, out);
  for (std::vector<Block> &blocks : content->otherFeet) {
    walk(blocks, out);
  }
  walk(content->foot, out);
  model.word = std::move(content);
  return model;
}

} // namespace tessaro
