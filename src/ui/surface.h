// A plain themed area: one background token and hairlines in the line colour on chosen edges.
#pragma once

#include "ui/theme.h"

#include <QWidget>

namespace tessaro {

class Surface : public QWidget {
  Q_OBJECT
public:
  Surface(Token background, Qt::Edges lines, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  Token m_background;
  Qt::Edges m_lines;
};

} // namespace tessaro
