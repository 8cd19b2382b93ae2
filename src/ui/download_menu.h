// The Download menu under the top bar's download button: the four PDF layouts and the Word file
// with tracked changes. Choosing an item closes the menu and names the download; the downloads
// themselves are made elsewhere.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class QAbstractButton;

namespace tessaro {

class DownloadItem;
class FloatingShadow;

class DownloadMenu : public QWidget {
  Q_OBJECT
public:
  DownloadMenu(QAbstractButton *button, QWidget *window);

  // The second lines of the single-side items and of the Word item.
  void setFileNames(const QString &original, const QString &revised);
  void setWordNote(const QString &note);

  void open();
  void close();
  void toggle();
  bool isOpen() const { return isVisible(); }
  // The choices, top to bottom.
  std::vector<QAbstractButton *> items() const;

signals:
  // "redline", "both", "0", "1" or "docx"
  void chosen(const QString &kind);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void place();
  void replaceIfOpen();
  void moveFocus(int d);

  QAbstractButton *m_button;
  FloatingShadow *m_shadow;
  std::vector<DownloadItem *> m_items;
  std::vector<QWidget *> m_rows; // headings, items and the note, top to bottom
  QWidget *m_wordHeading = nullptr;
  DownloadItem *m_originalItem = nullptr; // their second lines name the files
  DownloadItem *m_revisedItem = nullptr;
  DownloadItem *m_wordItem = nullptr; // its second line says what the Word file holds
};

} // namespace tessaro
