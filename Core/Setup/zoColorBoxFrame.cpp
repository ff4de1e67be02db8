/*
 * Draws the current colour as a swatch and hex text on a tool button and runs a modal chooser on
 * each click. A click goes through Pick to ChooseColor and, if accepted, to SetSelected, which
 * stores the colour, repaints the button and then calls OnChange.
 */
#include "Core/Setup/zoColorBoxFrame.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

TfrmColorBox::TfrmColorBox(QWidget* parent) : TfrBase(parent), fCombo(new QToolButton(this)) {
  setObjectName(QStringLiteral("frmColorBox"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(fCombo);
  fCombo->setObjectName(QStringLiteral("Combo"));
  fCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  fCombo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  fCombo->setArrowType(Qt::NoArrow);
  fCombo->setMinimumWidth(110);
  ChooseColor = [this](uint32_t& color) {
    const QColor picked = QColorDialog::getColor(QColor::fromRgba(color), this, QString(),
                                                 QColorDialog::ShowAlphaChannel);
    if (!picked.isValid())
      return false;
    color = picked.rgba();
    return true;
  };
  connect(fCombo, &QToolButton::clicked, this, [this] { Pick(); });
  // SetSelected ignores an unchanged colour, so the starting one has to be painted here.
  ShowColor();
}

void TfrmColorBox::SetSelected(uint32_t color) {
  if (color == fSelected)
    return;
  fSelected = color;
  ShowColor();
  if (OnChange)
    OnChange(this);
}

void TfrmColorBox::Pick() {
  uint32_t color = fSelected;
  if (ChooseColor && ChooseColor(color))
    SetSelected(color);
}

void TfrmColorBox::ShowColor() {
  QPixmap swatch(28, 14);
  swatch.fill(Qt::transparent);
  QPainter painter(&swatch);
  // One pixel less each way: drawRect paints its right and bottom edges one pixel outside the
  // rectangle.
  painter.fillRect(swatch.rect().adjusted(0, 0, -1, -1), QColor::fromRgba(fSelected));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  painter.end();
  fCombo->setIcon(QIcon(swatch));
  fCombo->setIconSize(swatch.size());
  // HexRgb leaves out alpha: 0x80FF0000 reads "#FF0000".
  fCombo->setText(QColor::fromRgba(fSelected).name(QColor::HexRgb).toUpper());
}
