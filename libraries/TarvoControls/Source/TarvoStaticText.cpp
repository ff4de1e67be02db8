#include "libraries/TarvoControls/Source/TarvoStaticText.h"

#include <QPainter>

TTarvoStaticText::TTarvoStaticText(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TTarvoStaticText::SetEllipsis(TStaticTextEllipsis value) {
  if (value == fEllipsis)
    return;
  fEllipsis = value;
  update();
}

void TTarvoStaticText::SetWordWrap(bool value) {
  if (value != wordWrap())
    setWordWrap(value);
}

QString TTarvoStaticText::ShownText() const {
  if (fEllipsis == ssNone || wordWrap())
    return text();
  const QRect area = contentsRect();
  QStringList lines = text().split(QLatin1Char('\n'));
  for (QString& line : lines)
    line = fontMetrics().elidedText(line, Qt::ElideRight, area.width());
  return lines.join(QLatin1Char('\n'));
}

void TTarvoStaticText::paintEvent(QPaintEvent* event) {
  if (fEllipsis == ssNone || wordWrap() || textFormat() == Qt::RichText) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(contentsRect(), int(alignment()), ShownText());
}
