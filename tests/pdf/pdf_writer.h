// A small PDF writer for fixtures: numbered objects, pages with content streams and
// annotations, a cross-reference table. Base-14 fonts F1 (Helvetica) and F2 (Times) and a tiny
// image Im1 are in every page's resources.
#pragma once

#include <QByteArray>
#include <QList>

#include <map>

namespace tessaro::test {

class PdfWriter {
public:
  int reserve() { return m_next++; }
  void set(int num, const QByteArray &body) { m_objects[num] = body; }
  int add(const QByteArray &body) {
    const int n = reserve();
    set(n, body);
    return n;
  }
  // A page of w × h points; `annots` are object numbers, `resources` more resource entries.
  int addPage(const QByteArray &content, QList<int> annots = {}, const QByteArray &resources = {},
              double w = 300, double h = 400);
  void addField(int num) { m_fields << num; }
  void setInfo(const QByteArray &dict) { m_info = dict; }
  // The page tree root's kids and count as given, instead of the pages added.
  void setKids(const QByteArray &kids, int count) {
    m_kids = kids;
    m_count = count;
  }
  QByteArray finish();

  int pagesObject() const { return m_pages; }

private:
  int m_next = 1;
  std::map<int, QByteArray> m_objects;
  QList<int> m_pageList, m_fields;
  QByteArray m_info;
  QByteArray m_kids;
  int m_count = -1;
  int m_pages = reserve();
  int m_font1 = 0, m_font2 = 0, m_image = 0;
};

// "BT /F1 size Tf x y Td (text) Tj ET" with y measured from the top of a page of height `pageH`.
QByteArray textAt(double x, double baseFromTop, double size, const QByteArray &text,
                  double pageH = 400, const QByteArray &font = "F1");
// The image Im1 drawn over x, y (from the top), w × h.
QByteArray imageAt(double x, double yFromTop, double w, double h, double pageH = 400);
// A stream object's body with its data deflated.
QByteArray flateStream(const QByteArray &dict, const QByteArray &data);
// One page per content, nothing else.
QByteArray pdfOfPages(const QList<QByteArray> &contents);
QByteArray hexOf(const QByteArray &bytes);

} // namespace tessaro::test
