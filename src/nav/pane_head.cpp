/*
 * Gathers what a pane's head shows and lays it out in small widgets, several of which paint
 * themselves. headFacts() reduces a side to plain values, setFacts() writes them into the widgets,
 * and setPage() fills the page counter. setFacts() empties that counter, so setPage() has to
 * follow it. Visibility depends on the facts, remembered in m_hasDate and m_hasRevisions, and on
 * the width; applyNarrowRules() combines the two and runs after new facts and after a resize.
 * Clicks on the pager and choices in the selector leave the head as signals.
 */
#include "nav/pane_head.h"

#include "core/run.h"
#include "core/strings.h"
#include "nav/page_pager.h"
#include "pdf/pdf_model.h"
#include "pdf/pdf_signatures.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "word/docx_package.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolTip>

namespace tessaro {
namespace {

constexpr int HEAD_H = 48;
constexpr double META_PX = 12;
constexpr double PAGE_PX = 12.5;

// A filled circle of one theme colour.
class Dot : public QWidget {
public:
  Dot(Token color, int size, QWidget *parent) : QWidget(parent), m_color(color) {
    setFixedSize(size, size);
  }
  void setColor(Token color) {
    m_color = color;
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The colour is looked up at each paint, so a repaint is enough after a theme change.
    p.setBrush(tok(m_color));
    p.drawEllipse(QRectF(rect()));
  }

private:
  Token m_color;
};

// "DOCX" or "PDF", white on the format's colour.
class KindBadge : public QLabel {
public:
  explicit KindBadge(QWidget *parent) : QLabel(parent) {
    setObjectName(QStringLiteral("ftype"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  // An empty kind compares unequal to Pdf, which gives the DOCX colour and an empty label;
  // setFacts() hides the badge in that case.
  void setKind(std::optional<DocKind> kind) {
    m_pdf = kind == DocKind::Pdf;
    m_label = kind ? docKindName(*kind).toUpper() : QString();
    setAccessibleName(m_label);
    // The text is kept in m_label and not given to QLabel, so the layout has to be told that
    // sizeHint() has changed.
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    const QFontMetricsF fm(font());
    // Six pixels of room on each side and three above and below. Rounding up keeps a fraction from
    // being cut off: a text 30.2 wide gives 31 + 12 = 43.
    return {static_cast<int>(std::ceil(fm.horizontalAdvance(m_label))) + 12,
            static_cast<int>(std::ceil(fm.height())) + 6};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(m_pdf ? BADGE_PDF : BADGE_DOCX));
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, m_label);
  }

private:
  bool m_pdf = false;
  QString m_label; // the kind's name in capitals
};

// The file name on one line, cut with an ellipsis, never narrower than four characters.
class FileName : public QLabel {
public:
  explicit FileName(QWidget *parent) : QLabel(parent) {
    setObjectName(QStringLiteral("fname"));
    setFont(uiFont(UI_SIZE, 600));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The overload without arguments is picked by name, since QWidget has several update()
    // functions.
    connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
  }
  void setName(const QString &name) {
    // Only m_name holds the name, because QLabel would cut a long text without an ellipsis. The
    // tooltip and the accessible name carry it in full even when the painted one is shortened.
    m_name = name;
    setToolTip(name);
    setAccessibleName(name);
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_name) + 1, fm.height()};
  }
  QSize minimumSizeHint() const override {
    const QFontMetrics fm(font());
    // A name shorter than four average characters asks for its own width only, so no empty room is
    // reserved for it.
    return {std::min(sizeHint().width(), 4 * fm.averageCharWidth()), fm.height()};
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setPen(tok(Token::Ink));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(m_name, Qt::ElideRight, width()));
  }

private:
  QString m_name;
};

// The pen icon and the number of signatures, with the signers in its tooltip.
class SignaturesTag : public QLabel {
public:
  explicit SignaturesTag(QWidget *parent) : QLabel(parent) {
    setObjectName(QStringLiteral("sigs"));
    setFont(uiFont(META_PX));
    setCursor(Qt::WhatsThisCursor);
    setFocusPolicy(Qt::TabFocus); // the tooltip's text is read out with it
    connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
  }
  void setSignatures(const std::vector<PdfSignature> &sigs) {
    m_text = signaturesText(static_cast<int>(sigs.size()));
    setToolTip(signaturesTip(sigs));
    setAccessibleName(m_text);
    // Reads the tooltip back, so it has to come after setToolTip().
    setAccessibleDescription(toolTip());
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    // The icon's 14 pixels and a gap of 5 make the 19 at which paintEvent() starts the text, with
    // one pixel to spare at the end. Change these numbers in both places.
    return {14 + 5 + fontMetrics().horizontalAdvance(m_text) + 1, 20};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  // Keyboard users get the signers as well: the tooltip shows while the tag has the focus.
  void focusInEvent(QFocusEvent *event) override {
    QLabel::focusInEvent(event);
    // Opens at the tag's lower left corner, so the tag itself stays readable.
    QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this);
    update();
  }
  void focusOutEvent(QFocusEvent *event) override {
    QLabel::focusOutEvent(event);
    QToolTip::hideText();
    update();
  }
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor muted = tok(Token::Muted);
    paintIcon(p, Icon::Pen, QRectF(0, (height() - 14) / 2.0, 14, 14), muted);
    p.setPen(muted);
    p.setFont(font());
    p.drawText(QRect(19, 0, width() - 19, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    if (hasFocus()) {
      p.setPen(QPen(tok(Token::Focus), 2));
      p.setBrush(Qt::NoBrush);
      // A pen 2 wide reaches one pixel to each side of its path, so the inset of 1 keeps the whole
      // ring inside the widget.
      p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
  }

private:
  QString m_text;
};

QLabel *metaLabel(const QString &name, double px, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setObjectName(name);
  label->setFont(uiFont(px));
  return label;
}

// These labels are painted by QLabel from their palette, which holds a fixed colour and not a
// token. The colour therefore has to be written again after each theme change, which the PaneHead
// constructor arranges.
void paintLabels(std::initializer_list<QLabel *> labels) {
  for (QLabel *label : labels) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, tok(Token::Muted));
    label->setPalette(pal);
  }
}

// The revisions count with its dot in the move colour.
class RevisionsBox : public QWidget {
public:
  // The layout makes this box the parent of `count` and `selector`, which were created as children
  // of the head. Hiding the box thus hides both, whatever their own visibility.
  RevisionsBox(QLabel *count, RevisionSelector *selector, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("revs"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_dot = new Dot(Token::Move, 7, this);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addWidget(count, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addWidget(selector, 0, Qt::AlignVCenter);
  }
  QWidget *dot() const { return m_dot; }

private:
  QWidget *m_dot;
};

} // namespace

HeadFacts headFacts(const Side &side, const Side &other) {
  HeadFacts f;
  f.kind = side.kind;
  f.name = side.file.name;
  // The head shows the date the run ordered the sides by.
  SideReaders dates;
  // Takes the date the loaded package already holds.
  dates.docxModified = [](const WordPackage &src) { return src.modified; };
  f.date = sideDate(side, other, dates);
  // A side without a Word package keeps the defaults: no revisions and no authors.
  if (side.src) {
    f.revisions = side.src->revs.count;
    f.authors = side.src->revs.authors;
  }
  f.mode = side.mode.value_or(RevisionMode::Accept);
  if (side.model.pdf) {
    f.sigs = side.model.pdf->sigs;
    // One recognised page is enough, so a PDF that is only partly scanned is marked too.
    f.scanned = !side.model.pdf->notes.scannedPages.empty();
  }
  return f;
}

QString signaturesText(int count) {
  return count == 1 ? tx(QStringLiteral("1 signature"))
                    : tx(QStringLiteral("{n} signatures"),
                         {{QStringLiteral("n"), QString::number(count)}});
}

// Builds the tooltip line by line: a heading, a line for each signer with an indented one below it
// when the issuer is known, a blank line and the closing note. Two signatures, one of them with an
// issuer, give six lines.
QString signaturesTip(const std::vector<PdfSignature> &sigs) {
  QStringList lines;
  lines << (sigs.size() == 1 ? tx(QStringLiteral("Digital signature:"))
                             : tx(QStringLiteral("Digital signatures:")));
  for (const PdfSignature &sig : sigs) {
    lines << QStringLiteral("• ") + sigLine(sig);
    if (!sig.ca.isEmpty()) {
      lines << QStringLiteral("   ") + tx(QStringLiteral("certificate issued by {ca}"),
                                          {{QStringLiteral("ca"), sig.ca}});
    }
  }
  lines << QString() << tx(QStringLiteral("The validity of the signatures is not checked."));
  return lines.join(QLatin1Char('\n'));
}

QString revisionsText(int count) {
  return count == 1 ? tx(QStringLiteral("1 tracked change"))
                    : tx(QStringLiteral("{n} tracked changes"),
                         {{QStringLiteral("n"), QString::number(count)}});
}

namespace {
// Shared by both tooltips below, so that they list the authors alike and in the order of the
// facts.
QString authorNames(const HeadFacts &facts) {
  QStringList names;
  for (const QString &a : facts.authors) {
    names << a;
  }
  return names.join(QStringLiteral(", "));
}
} // namespace

QString revisionsTip(const HeadFacts &facts) {
  if (facts.authors.empty()) {
    // Qt shows no tooltip for an empty text, so a heading without names never appears.
    return {};
  }
  return tx(QStringLiteral("Authors: {names}"), {{QStringLiteral("names"), authorNames(facts)}});
}

// The selector's tooltip includes the count because a narrow head hides the count's own label: "3
// tracked changes by A, B", or just the count when no author is known.
QString selectorTip(const HeadFacts &facts) {
  const QString count = revisionsText(facts.revisions);
  if (facts.authors.empty()) {
    return count;
  }
  return tx(QStringLiteral("{count} by {names}"),
            {{QStringLiteral("count"), count}, {QStringLiteral("names"), authorNames(facts)}});
}

PaneHead::PaneHead(int side, QWidget *parent)
    : QWidget(parent), m_badge(new KindBadge(this)), m_name(new FileName(this)),
      m_sigs(new SignaturesTag(this)), m_date(metaLabel(QStringLiteral("fdate"), META_PX, this)),
      m_scan(metaLabel(QStringLiteral("scan"), META_PX, this)),
      m_revCount(metaLabel(QStringLiteral("rev-count"), META_PX, this)),
      m_selector(new RevisionSelector(this)),
      m_prev(new IconButton(Icon::ChevronLeft, tx(QStringLiteral("Previous page")), this, 26, 15)),
      m_page(metaLabel(QStringLiteral("pg-label"), PAGE_PX, this)),
      m_next(new IconButton(Icon::ChevronRight, tx(QStringLiteral("Next page")), this, 26, 15)) {
  setObjectName(QStringLiteral("pane-head"));
  setFixedHeight(HEAD_H);
  m_badge->setFont(uiFont(10.5, 700));
  // Made here and not in the initialiser list: m_revs is declared before m_revCount and
  // m_selector, so up there it would be handed pointers not yet set.
  m_revs = new RevisionsBox(m_revCount, m_selector, this);
  m_prev->setObjectName(QStringLiteral("prevPage"));
  m_next->setObjectName(QStringLiteral("nextPage"));
  // Reserves room for two digits on both sides, so the pager's buttons keep still while the
  // numbers stay below 100; setPage() widens the label for longer ones.
  m_pageMinWidth = QFontMetrics(m_page->font()).horizontalAdvance(QStringLiteral("88 / 88"));
  m_page->setMinimumWidth(m_pageMinWidth);
  m_page->setAlignment(Qt::AlignCenter);

  auto *dot = new Dot(side == 0 ? Token::Old : Token::New, 8, this);
  dot->setObjectName(QStringLiteral("side-dot"));
  auto *row = new QHBoxLayout(this);
  // The bottom margin of 1 leaves the last pixel row to the line that paintEvent() draws.
  row->setContentsMargins(16, 0, 12, 1);
  row->setSpacing(10);
  m_scan->setText(tx(QStringLiteral("Scan")));
  m_scan->setToolTip(tx(QStringLiteral("Text recognised from a scan: check the differences on the pages.")));
  m_scan->setAccessibleName(m_scan->toolTip());
  // The order here is the order on screen. The casts give the list a single element type, as the
  // compiler cannot deduce one from mixed pointers.
  for (QWidget *w : {static_cast<QWidget *>(dot), m_badge, static_cast<QWidget *>(m_scan), m_name, m_sigs,
                     static_cast<QWidget *>(m_date), m_revs}) {
    row->addWidget(w, 0, Qt::AlignVCenter);
  }
  // Takes up the free width, which pushes the pager to the right edge.
  row->addStretch(1);
  auto *pager = new QHBoxLayout;
  pager->setSpacing(0);
  pager->addWidget(m_prev);
  pager->addWidget(m_page);
  pager->addWidget(m_next);
  row->addLayout(pager);

  connect(m_selector, &RevisionSelector::modeChosen, this, &PaneHead::modeChosen);
  connect(m_prev, &QAbstractButton::clicked, this, [this] { emit pageStepRequested(-1); });
  connect(m_next, &QAbstractButton::clicked, this, [this] { emit pageStepRequested(1); });
  connect(&theme(), &Theme::changed, this, [this] {
    paintLabels({m_date, m_scan, m_revCount, m_page});
    update();
  });
  paintLabels({m_date, m_scan, m_revCount, m_page});
  // Starts from the same state as an empty side. It touches nearly every child widget, so it has
  // to stay after their creation.
  setFacts({});
}

void PaneHead::setFacts(const HeadFacts &facts) {
  const bool known = facts.kind.has_value();
  m_badge->setVisible(known);
  static_cast<KindBadge *>(m_badge)->setKind(facts.kind);
  static_cast<FileName *>(m_name)->setName(facts.name);
  m_name->setVisible(known);
  // An empty kind fails this test as well. While hidden, the tag keeps its former text, which is
  // replaced before it is shown again.
  const bool signedPdf = facts.kind == DocKind::Pdf && !facts.sigs.empty();
  if (signedPdf) {
    static_cast<SignaturesTag *>(m_sigs)->setSignatures(facts.sigs);
  }
  m_sigs->setVisible(signedPdf);
  m_scan->setVisible(facts.kind == DocKind::Pdf && facts.scanned);
  m_hasDate = facts.date.has_value();
  if (m_hasDate) {
    m_date->setText(fmtDate(*facts.date, false));
    m_date->setToolTip(tx(QStringLiteral("Last modified: {date}"),
                          {{QStringLiteral("date"), fmtDate(*facts.date)}}));
    m_date->setAccessibleName(m_date->toolTip());
  }
  m_hasRevisions = facts.kind == DocKind::Docx && facts.revisions != 0;
  if (m_hasRevisions) {
    m_revCount->setText(revisionsText(facts.revisions));
    m_revCount->setToolTip(revisionsTip(facts));
    m_selector->setToolTip(selectorTip(facts));
    m_selector->setMode(facts.mode);
  }
  m_revs->setVisible(m_hasRevisions);
  // The old page number belongs to the former document and must not stand beside the new name.
  m_page->clear();
  m_page->setToolTip({});
  // Has to come last: it reads the two flags set above, and it alone decides whether the date and
  // the count are shown.
  applyNarrowRules();
}

void PaneHead::setPage(int page, int total) {
  if (total <= 0) {
    m_page->clear();
    m_page->setToolTip({});
    return;
  }
  // The qualifier is needed because the member pageLabel() hides the free function of that name.
  // The text is set before the minimum width, which is measured from it.
  m_page->setText(tessaro::pageLabel(page, total));
  // The counter is never cut: the file name gives way instead.
  m_page->setMinimumWidth(std::max(m_pageMinWidth, m_page->sizeHint().width()));
  m_page->setToolTip(pageLabelTip(page, total));
  m_page->setAccessibleName(m_page->toolTip());
}

RevisionSelector *PaneHead::selector() const { return m_hasRevisions ? m_selector : nullptr; }

// The limits differ at their edges: a head of exactly 620 still shows its date and count, while a
// window of exactly 1180 already hides the date. A head of 700 in a window of 1100 therefore loses
// the date but keeps the count. The selector stays at any width.
void PaneHead::applyNarrowRules() {
  const bool narrowHead = width() < HEAD_NARROW;
  const bool narrowWindow = window()->width() <= WINDOW_NARROW;
  m_date->setVisible(m_hasDate && !narrowHead && !narrowWindow);
  m_revCount->setVisible(m_hasRevisions && !narrowHead);
  static_cast<RevisionsBox *>(m_revs)->dot()->setVisible(!narrowHead);
}

void PaneHead::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  applyNarrowRules();
}

void PaneHead::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), mix(tok(Token::Canvas), tok(Token::Chrome), 0.7));
  p.fillRect(QRect(0, height() - 1, width(), 1), tok(Token::Line));
}

} // namespace tessaro
