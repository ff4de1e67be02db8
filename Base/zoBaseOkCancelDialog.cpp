/*
 * Builds the two-button dialog base: each button closes it through done() with its own result, and
 * both buttons are placed again from the current client size on each resize.
 */
#include "Base/zoBaseOkCancelDialog.h"

#include <QPushButton>
#include <QResizeEvent>

namespace {

// The buttons keep their distance from the right and bottom edges of a 336 x 148 client.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// Distances run from the client's edge to a button's left or top side: at width 336 OK starts at
// 336 - 180 = 156, at width 400 at 220.
constexpr int kOkRight = 336 - 156;
constexpr int kCancelRight = 336 - 244;
constexpr int kButtonsBottom = 148 - 112;

} // namespace

TdlgBaseOkCancel::TdlgBaseOkCancel(QWidget* popupParent)
    : TdlgBase(popupParent), fOk(new QPushButton(QStringLiteral("OK"), this)),
      fCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
  setWindowTitle(QStringLiteral("dlgBaseOkCancel"));
  fOk->setObjectName(QStringLiteral("Ok"));
  fOk->setDefault(true);
  fCancel->setObjectName(QStringLiteral("Cancel"));
  fCancel->setAutoDefault(false);
  connect(fOk, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(fCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  resize(336, 148);
  // A hidden widget gets its resize event only when it is shown, so the first placing is done
  // here.
  PlaceButtons();
}

void TdlgBaseOkCancel::resizeEvent(QResizeEvent* event) {
  PlaceButtons();
  TdlgBase::resizeEvent(event);
}

void TdlgBaseOkCancel::PlaceButtons() {
  fOk->setGeometry(width() - kOkRight, height() - kButtonsBottom, kButtonWidth, kButtonHeight);
  fCancel->setGeometry(width() - kCancelRight, height() - kButtonsBottom, kButtonWidth,
                       kButtonHeight);
}
