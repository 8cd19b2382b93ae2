/*
 * Shows the start page, where the user picks or drops two documents and can swap them. Choices
 * made in the zones and drops on the page go to the FileIntake; the page itself keeps no files and
 * repaints its zones when RunState reports pendingChanged. layoutNow() derives the positions from
 * the widget's size, and resizing, painting and placing the compare button each call it, so child
 * widgets and painted text line up without stored geometry.
 */
#include "ui/landing_screen.h"

#include "ui/buttons.h"
#include "ui/drop_zone.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>

namespace tessaro {
namespace {

constexpr double PAD = 32;
constexpr double HERO_MAX_W = 880;
constexpr double TITLE_PX = 34;
constexpr double TITLE_LINE = TITLE_PX * 1.15;
constexpr double HINT_PX = 14.5;
constexpr double HINT_LINE = HINT_PX * 1.5;
constexpr double NOTES_GAP = 16;
constexpr double NOTES_H = 20;
constexpr double FOOT_H = 20 + 16 + 18; // 20 px above the 12 px line, 18 px below
constexpr int SWAP_D = 40;

const QString TITLE = QStringLiteral("Confronta due documenti");
const QString HINT =
    QStringLiteral("Word o PDF: l’originale a sinistra, la nuova versione a destra.");
const QString PRIVACY = QStringLiteral("I documenti restano sul tuo computer.");
const QString BOTH = QStringLiteral("Puoi trascinare anche entrambi i file insieme.");
const QString CREDIT = QStringLiteral("Una trovata di");
const QString MAKER = QStringLiteral("brevimo");

} // namespace

std::optional<QString> pickDocument(QWidget *parent, int side) {
  const QString title = side == 0 ? QStringLiteral("Scegli la versione originale")
                                  : QStringLiteral("Scegli la nuova versione");
  // The extensions are spelled in three ways for file dialogs that match case-sensitively; a mixed
  // form such as .pDf would not be listed there.
  const QString filter =
      QStringLiteral("Documenti Word o PDF (*.docx *.DOCX *.Docx *.pdf *.PDF *.Pdf)");
  // A documents folder that does not exist would land in the name field instead.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!QFileInfo(folder).isDir()) {
    folder = QDir::homePath();
  }
  const QString path = QFileDialog::getOpenFileName(parent, title, folder, filter);
  if (path.isEmpty()) {
    return std::nullopt;
  }
  return path;
}

// The intake is kept by reference and used by later clicks and drops, so it must outlive this
// widget. The compare button stays hidden until setCompareShown(true).
LandingScreen::LandingScreen(FileIntake &intake, const RunState &state, QWidget *parent)
    : QWidget(parent),
      m_intake(intake), m_zones{new DropZone(0, state, this), new DropZone(1, state, this)},
      m_swap(new IconButton(Icon::Swap, QStringLiteral("Scambia i documenti"), this, SWAP_D, 18)),
      m_compare(new PillButton(QStringLiteral("Confronta"), true, this)), m_picker(pickDocument) {
  m_compare->setObjectName(QStringLiteral("compareBtn"));
  m_compare->hide();
  setObjectName(QStringLiteral("landing"));
  setAcceptDrops(true);
  m_swap->setObjectName(QStringLiteral("swapBtn"));
  m_swap->setBordered(true);
  for (DropZone *z : m_zones) {
    connect(z, &DropZone::picked, this, &LandingScreen::pick);
    connect(z, &DropZone::dropped, this,
            [this](const QList<FileRef> &files, int side) { m_intake.drop(files, side); });
  }
  connect(m_swap, &QAbstractButton::clicked, &m_intake, &FileIntake::swap);
  connect(&state, &RunState::pendingChanged, this, &LandingScreen::paintDrops);
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void LandingScreen::setCompareShown(bool shown) {
  m_compare->setVisible(shown);
  placeCompare();
  update(); // the note it stands in for
}

void LandingScreen::placeCompare() {
  const Layout l = layoutNow();
  const QSize size = m_compare->sizeHint();
  // Ends 4 px inside the hero, as the note it replaces does, and is centred on the notes line:
  // with the hero ending at 1040, a button 120 wide spans 916 to 1036.
  m_compare->setGeometry(qRound(l.hero.right()) - size.width() - 4,
                         qRound(l.notesTop + NOTES_H / 2.0 - size.height() / 2.0), size.width(),
                         size.height());
}

void LandingScreen::paintDrops() {
  for (DropZone *z : m_zones) {
    z->update();
  }
}

void LandingScreen::pick(int side) {
  // The picker starts afresh each time, so choosing the same file again counts as a new choice.
  if (const std::optional<QString> path = m_picker(this, side)) {
    m_intake.setPending(side, fileRefFor(*path));
  }
}

LandingScreen::Layout LandingScreen::layoutNow() const {
  Layout l;
  // A window 1200 wide gives the full 880 with 160 on either side; one 800 wide gives 736 with 32.
  const double w = std::min(HERO_MAX_W, width() - 2 * PAD);
  const double heroH = TITLE_LINE + 6 + HINT_LINE + 24 + ZONE_MIN_H + NOTES_GAP + NOTES_H;
  l.footTop = height() - FOOT_H;
  const double free = l.footTop - PAD;
  // The hero is centred between PAD and the foot. When it is taller than that space, the max holds
  // its top at PAD, so the title stays in view and the excess goes downwards.
  const double top = PAD + std::max(0.0, (free - heroH) / 2);
  l.hero = QRectF((width() - w) / 2, top, w, heroH);
  l.titleTop = top;
  l.hintTop = top + TITLE_LINE + 6;
  l.zonesTop = l.hintTop + HINT_LINE + 24;
  l.notesTop = l.zonesTop + ZONE_MIN_H + NOTES_GAP;
  return l;
}

void LandingScreen::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  const Layout l = layoutNow();
  // Both zones use this one rounded value, as right and as left edge, so rounding opens no gap or
  // overlap between them. ZONE_ROOM widens them on the outer sides, above and below, but not at
  // the seam.
  const int seam = qRound(l.hero.center().x());
  const int top = qRound(l.zonesTop) - ZONE_ROOM;
  const int h = ZONE_MIN_H + 2 * ZONE_ROOM;
  m_zones[0]->setGeometry(qRound(l.hero.left()) - ZONE_ROOM, top,
                          seam - qRound(l.hero.left()) + ZONE_ROOM, h);
  m_zones[1]->setGeometry(seam, top, qRound(l.hero.right()) - seam + ZONE_ROOM, h);
  m_swap->move(seam - SWAP_D / 2, qRound(l.zonesTop + ZONE_MIN_H / 2.0) - SWAP_D / 2);
  // The button lies across both zones and has to be above them to show whole and take clicks.
  m_swap->raise();
  placeCompare();
}

void LandingScreen::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Theme &t = theme();
  p.fillRect(rect(), t.color(Token::Canvas));
  const Layout l = layoutNow();

  QFont title = displayFont(TITLE_PX);
  title.setLetterSpacing(QFont::AbsoluteSpacing, -0.01 * TITLE_PX);
  p.setFont(title);
  p.setPen(t.color(Token::Ink));
  p.drawText(QRectF(l.hero.left(), l.titleTop, l.hero.width(), TITLE_LINE), Qt::AlignCenter, TITLE);

  p.setFont(uiFont(HINT_PX));
  p.setPen(t.color(Token::Muted));
  p.drawText(QRectF(l.hero.left(), l.hintTop, l.hero.width(), HINT_LINE), Qt::AlignCenter, HINT);

  const QFont notes = uiFont(13);
  p.setFont(notes);
  p.setPen(t.color(Token::Faint));
  const QRectF line(l.hero.left() + 4, l.notesTop, l.hero.width() - 8, NOTES_H);
  paintIcon(p, Icon::Lock, QRectF(line.left(), line.center().y() - 7.5, 15, 15),
            t.color(Token::Faint));
  p.drawText(line.adjusted(21, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, PRIVACY);
  // isHidden() reports the button's own hidden state, not whether the screen is on show, so it
  // matches the last setCompareShown().
  if (m_compare->isHidden()) {
    p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, BOTH); // the button stands there
  }

  // The credit line: the words and the maker's name as its wordmark, centred.
  const QFont credit = uiFont(12);
  QFont maker = uiFont(13, 700);
  maker.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
  // Measured with the trailing space, so creditW already holds the gap before the maker's name.
  const double creditW = QFontMetricsF(credit).horizontalAdvance(CREDIT + QLatin1Char(' '));
  const double makerW = QFontMetricsF(maker).horizontalAdvance(MAKER);
  // The two runs are centred as one: at 800 wide with runs of 90 and 50, the words start at 330
  // and the name at 420.
  const double x = (width() - creditW - makerW) / 2;
  const QRectF foot(0, l.footTop + 20, width(), 16);
  p.setFont(credit);
  p.setPen(t.color(Token::Faint));
  p.drawText(QRectF(x, foot.top(), creditW + 1, foot.height()), Qt::AlignLeft | Qt::AlignVCenter,
             CREDIT + QLatin1Char(' '));
  p.setFont(maker);
  p.setPen(t.color(Token::Muted));
  p.drawText(QRectF(x + creditW, foot.top() - 1, makerW + 2, foot.height()),
             Qt::AlignLeft | Qt::AlignVCenter, MAKER);
}

void LandingScreen::dragEnterEvent(QDragEnterEvent *event) {
  // Ignoring the enter event means no dropEvent() follows here, so a drag that counts zero does
  // not reach the intake from this widget.
  if (dragCount(event->mimeData()) > 0) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void LandingScreen::dropEvent(QDropEvent *event) {
  event->acceptProposedAction();
  // A drop on the page itself belongs to no side, so none is given and the choice of slots is left
  // to the intake.
  m_intake.drop(draggedFiles(event->mimeData()), std::nullopt);
}

} // namespace tessaro
