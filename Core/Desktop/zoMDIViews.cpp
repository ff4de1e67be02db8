/*
 * Creates the curtain widget and the hour-glass scope when the busy state begins and releases both
 * when it ends.
 */
#include "Core/Desktop/zoMDIViews.h"

#include <QColor>
#include <QPalette>

TMDIBusyCurtain::TMDIBusyCurtain(QWidget* desktop) : fDesktop(desktop) {}

TMDIBusyCurtain::~TMDIBusyCurtain() {
  // The curtain is the desktop's child: it goes before the desktop can take it along.
  fCurtain.reset();
}

void TMDIBusyCurtain::SetBusy(bool busy, uint32_t color) {
  if (!busy) {
    fCurtain.reset();
    fHourGlass.reset();
    return;
  }
  // Busy calls do not nest: a repeated one keeps the first curtain and its colour, and a single
  // false ends the state.
  if (fCurtain || !fDesktop)
    return;
  fHourGlass.emplace(crHourGlass);
  fCurtain = std::make_unique<QWidget>(fDesktop);
  fCurtain->setAutoFillBackground(true);
  if (color != 0) {
    QPalette palette = fCurtain->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(color));
    fCurtain->setPalette(palette);
  }
  fCurtain->setGeometry(fDesktop->rect());
  fCurtain->raise();
  fCurtain->show();
}
