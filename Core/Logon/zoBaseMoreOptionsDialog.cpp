/*
 * Stacks the dialog body in one vertical layout: an empty strut that fixes the width, the
 * descendants' main controls, then the options panel. A click on the options button goes through
 * SetOptionsHidden, which switches the panel, the caption and the arrow together and then refits
 * the dialog. The button is outside the layout, so resizeEvent places it in the free row beside
 * OK.
 */
#include "Core/Logon/zoBaseMoreOptionsDialog.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

namespace {

// The OK and Cancel buttons' row at the bottom, which the layout leaves free.
constexpr int kButtonsRow = 44;
constexpr int kClientWidth = 364;

} // namespace

TdlgBaseMoreOptions::TdlgBaseMoreOptions(QWidget* popupParent)
    : TdlgBaseOkCancel(popupParent), fOptionsPanel(new QWidget(this)),
      fOptionsButton(new QPushButton(QStringLiteral("Hide &Options"), this)) {
  fOptionsPanel->setObjectName(QStringLiteral("OptionsPanel"));
  fOptionsButton->setObjectName(QStringLiteral("OptionsButton"));
  fOptionsButton->setAutoDefault(false);
  fOptionsButton->setFlat(true);
  // Kept because SetOptionsHidden replaces the caption with ShowOptionsPrompt and needs this one
  // back.
  fHideOptionsPrompt = fOptionsButton->text();
  fOptionsButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, kButtonsRow);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The client width: the layout keeps the dialog at its size hint, which the strut widens.
  fWidth = new QSpacerItem(kClientWidth - 24, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
  layout->addSpacerItem(fWidth);
  fContentLayout = new QVBoxLayout;
  layout->addLayout(fContentLayout);
  fOptionsLayout = new QVBoxLayout(fOptionsPanel);
  fOptionsLayout->setContentsMargins(0, 4, 0, 0);
  layout->addWidget(fOptionsPanel);
  connect(fOptionsButton, &QPushButton::clicked, this,
          [this] { SetOptionsHidden(!fOptionsHidden); });
}

void TdlgBaseMoreOptions::SetClientWidth(int width) {
  // The 24 is the left and right margin of 12 each: a width of 364 gives a strut of 340.
  fWidth->changeSize(width - 24, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
  // A layout does not notice a spacer's new size until it is invalidated.
  layout()->invalidate();
  adjustSize();
}

void TdlgBaseMoreOptions::SetOptionsHidden(bool hidden) {
  if (hidden == fOptionsHidden)
    return;
  fOptionsHidden = hidden;
  fOptionsPanel->setVisible(!hidden);
  fOptionsButton->setText(hidden ? ShowOptionsPrompt : fHideOptionsPrompt);
  fOptionsButton->setIcon(
      style()->standardIcon(hidden ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp));
  adjustSize();
}

// OK's position is read after the base has handled the resize.
void TdlgBaseMoreOptions::resizeEvent(QResizeEvent* event) {
  TdlgBaseOkCancel::resizeEvent(event);
  const QPushButton* ok = Ok();
  fOptionsButton->setGeometry(8, ok->y(), fOptionsButton->sizeHint().width(), ok->height());
}
