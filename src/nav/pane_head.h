// The head of a pane: which document it shows (side dot, file type, name, signatures, date), the
// tracked-revisions selector of a Word side, and the pager with the current page.
#pragma once

#include "core/records.h"
#include "nav/revisions_selector.h"
#include "ui/buttons.h"

#include <QDateTime>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

namespace tessaro {

// What a head shows of one side.
struct HeadFacts {
  std::optional<DocKind> kind; // none: an empty head
  QString name;
  std::optional<QDateTime> date; // the side's date against the other side
  int revisions = 0;             // tracked revisions of a Word side
  std::vector<QString> authors;
  RevisionMode mode = RevisionMode::Accept; // Word sides
  std::vector<PdfSignature> sigs;
  bool scanned = false; // a PDF whose text was recognised from its pages' pictures
};
HeadFacts headFacts(const Side &side, const Side &other);

// "1 firma", "{n} firme" and the tooltip naming every signer, with the note that their validity
// is not checked.
QString signaturesText(int count);
QString signaturesTip(const std::vector<PdfSignature> &sigs);
// "1 revisione", "{n} revisioni"; the count's tooltip (authors) and the selector's.
QString revisionsText(int count);
QString revisionsTip(const HeadFacts &facts);
QString selectorTip(const HeadFacts &facts);

inline constexpr int HEAD_NARROW = 620;    // a head narrower than this hides its date and count
inline constexpr int WINDOW_NARROW = 1180; // a window this wide or less hides the dates

class PaneHead : public QWidget {
  Q_OBJECT
public:
  // `side` 0 is the original on the left, 1 the new version.
  PaneHead(int side, QWidget *parent = nullptr);

  // Rebuilds the head for a side; empty facts leave only the dot and the pager.
  void setFacts(const HeadFacts &facts);
  // The page label: `page` from 0 of `total`; an empty label when total is 0.
  void setPage(int page, int total);

  // The selector when the side has tracked revisions, else null.
  RevisionSelector *selector() const;
  QAbstractButton *previousPage() const { return m_prev; }
  QAbstractButton *nextPage() const { return m_next; }
  QLabel *pageLabel() const { return m_page; }
  QLabel *dateLabel() const { return m_date; }
  QLabel *scanLabel() const { return m_scan; }
  QLabel *revisionCount() const { return m_revCount; }
  QWidget *signatures() const { return m_sigs; }
  QWidget *fileName() const { return m_name; }

signals:
  void modeChosen(RevisionMode mode);
  void pageStepRequested(int d); // -1 or +1

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void applyNarrowRules();

  QWidget *m_badge;
  QWidget *m_name;
  QWidget *m_sigs;
  QLabel *m_date;
  QLabel *m_scan;
  QWidget *m_revs;
  QLabel *m_revCount;
  RevisionSelector *m_selector;
  int m_pageMinWidth = 0;
  IconButton *m_prev;
  QLabel *m_page;
  IconButton *m_next;
  bool m_hasDate = false;
  bool m_hasRevisions = false;
};

} // namespace tessaro
