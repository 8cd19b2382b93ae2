// The landing screen: the title, the two drop zones with the swap button on their seam, the
// privacy line, and the credit line at the foot. Files dropped anywhere on it go to the intake.
#pragma once

#include "ui/file_intake.h"

#include <QWidget>

#include <functional>

namespace tessaro {

class DropZone;
class IconButton;
class PillButton;

class LandingScreen : public QWidget {
  Q_OBJECT
public:
  // Asks the user for one file for `side`; none when the user cancelled.
  using Picker = std::function<std::optional<QString>(QWidget *parent, int side)>;

  LandingScreen(FileIntake &intake, const RunState &state, QWidget *parent = nullptr);

  // Redraws both zones from the slots.
  void paintDrops();
  // Replaces the file picker (tests use their own).
  void setPicker(Picker picker) { m_picker = std::move(picker); }

  DropZone *zone(int side) const { return m_zones[static_cast<size_t>(side)]; }
  IconButton *swapButton() const { return m_swap; }
  // "Confronta": back to a comparison, or on to a new one, with the two files in the zones.
  PillButton *compareButton() const { return m_compare; }
  void setCompareShown(bool shown);

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  struct Layout {
    QRectF hero;
    double titleTop;
    double hintTop;
    double zonesTop;
    double notesTop;
    double footTop;
  };
  Layout layoutNow() const;
  void pick(int side);
  void placeCompare();

  FileIntake &m_intake;
  std::array<DropZone *, 2> m_zones;
  IconButton *m_swap;
  PillButton *m_compare;
  Picker m_picker;
};

// The system file picker with the filter for Word and PDF files.
std::optional<QString> pickDocument(QWidget *parent, int side);

} // namespace tessaro
