#pragma once
// What the desktop dialogs' tests share (the window list and the sheet setup): fake windows
// opened on a given sheet, and small coloured icons for windows and sheets.

#include "tests/Core/Desktop/MDIFixture.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace tt_test {

// A window of the fake class `clazz` captioned `caption` on `sheet`; its frame.
inline TMDIFrame* OpenOnSheet(TMDIManager& manager, const TBaseChildClass& clazz,
                              const QString& caption, TMDILayer* sheet) {
  TBaseChild* window = manager.AppendChild(&clazz, {}, {}, true);
  window->Display();
  if (window->Frame()->Layer() != sheet)
    window->Frame()->SetLayer(sheet);
  window->SetCaption(caption);
  return window->Frame();
}

// A 16 x 16 rounded square of `color` with a darker rim.
inline QIcon Swatch(QColor color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setBrush(color);
  painter.setPen(color.darker());
  painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
  return QIcon(pixmap);
}

} // namespace tt_test
