/*
 * Joins an edit widget and a popup grid to a lookup model that decides what keys, wheel and typing
 * do. The key and wheel handlers first copy the widget's text and selection into the model
 * (PullState), let it act, then show its state again (StateChanged). The open popup hands its keys
 * back to the combo, which forwards to the grid those the model leaves to it. Two flags, fPushing
 * and fForwarding, stop these paths from re-entering themselves.
 */
#include "libraries/Rvs/Source/Grid/RvsLookup.h"

#include "Platform/Ui/InputAdapter.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Grid/RvsLookupPresentation.h"
#include "libraries/TarvoControls/Source/TarvoGridPresentation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

TRvsLookupPopup::TRvsLookupPopup(TCustomRvsLookupCombo& combo)
    : QFrame(&combo, Qt::Popup), fCombo(combo) {
  setFrameShape(QFrame::Box);
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
}

// A Qt::Popup window gets the keyboard while it is open, so typing reaches the edit only because
// the keys are passed on here.
void TRvsLookupPopup::keyPressEvent(QKeyEvent* event) {
  fCombo.PopupKey(event, true);
}

void TRvsLookupPopup::keyReleaseEvent(QKeyEvent* event) {
  fCombo.PopupKey(event, false);
}

void TRvsLookupPopup::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  fCombo.PopupHidden();
}

// A start during a running wait replaces the callback and begins the wait anew, so only the last
// callback fires, once.
void TCustomRvsLookupCombo::TChangeTimer::Start(unsigned ms, std::function<void()> callback) {
  fCallback = std::move(callback);
  fTimer.start(int(ms));
}

TCustomRvsLookupCombo::TCustomRvsLookupCombo(QWidget* parent, const FormatSettings& settings)
    : TCustomTarvoComboEdit(parent), fMeasurer(std::make_unique<TQtTextMeasurer>(font())),
      fModel(settings, fMeasurer.get()),
      fPresentation(std::make_unique<TStyledRvsLookupCombo>(*this)),
      fPopup(new TRvsLookupPopup(*this)) {
  fChangeTimer.fTimer.setSingleShot(true);
  QObject::connect(&fChangeTimer.fTimer, &QTimer::timeout, this, [this] {
    if (fChangeTimer.fCallback)
      fChangeTimer.fCallback();
  });
  fPopupView = new TTarvoGridPresentation(fPopup, fModel.TakePopupGrid());
  fPopupView->setFocusPolicy(Qt::NoFocus);
  // The popup is as high as the rows it shows ask, below the scroll area's own minimum. Its
  // columns fit its width, so a horizontal bar would only hide the last row.
  fPopupView->setMinimumSize(1, 1);
  fPopupView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fPopupView->viewport()->setFocusPolicy(Qt::NoFocus);
  fPopup->layout()->addWidget(fPopupView);
  fPopupView->Interaction().OnChecksChanged = [this](TCustomVornGrid& /*sender*/) {
    fModel.ChecksChanged();
  };
  fModel.SetHost(this);
  fModel.SetChangeTimer(&fChangeTimer);
  // textEdited comes from the user's edits and not from setText, so a text pushed by StateChanged
  // does not return as typing.
  QObject::connect(this, &QLineEdit::textEdited, this,
                   [this](const QString& text) { UserEdited(text); });
  StateChanged();
}

TCustomRvsLookupCombo::~TCustomRvsLookupCombo() {
  // The popup grid goes with the popup, before the model that uses it.
  fModel.SetDestroying();
  // Closing comes while the host is still set, so the model can still reach this widget; timer and
  // host are detached before the popup is deleted.
  if (fModel.IsDropped())
    fModel.CloseUp(false);
  fModel.SetChangeTimer(nullptr);
  fModel.SetHost(nullptr);
  fModel.ReleasePopupGrid();
  delete fPopup;
  fPopup = nullptr;
  fPopupView = nullptr;
}

bool TCustomRvsLookupCombo::TakeFocus() {
  if (focusPolicy() == Qt::NoFocus || !isEnabled())
    return false;
  if (!hasFocus())
    setFocus(Qt::OtherFocusReason);
  return true;
}

void TCustomRvsLookupCombo::PreparePopup(TRvsPopupGrid& grid) {
  fPopupView->setFont(font());
  grid.ScrollBarExtent = fPopupView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                          fPopupView->verticalScrollBar());
}

void TCustomRvsLookupCombo::ShowPopup(int width, int height) {
  const QRect local = rect();
  const QPoint topLeft = mapToGlobal(local.topLeft());
  const TRect combo = TRect::Bounds(topLeft.x(), topLeft.y(), local.width(), local.height());
  // The screen under the combo's bottom right corner gives the work area; a corner outside every
  // screen falls back to the widget's own screen.
  QScreen* screen = QGuiApplication::screenAt(mapToGlobal(local.bottomRight()));
  if (screen == nullptr)
    screen = this->screen();
  const TRect work = FromQRect(screen->availableGeometry());
  const QMargins frame = fPopup->contentsMargins() + fPopup->layout()->contentsMargins();
  const int gridFrame = 2 * fPopupView->frameWidth();
  // The height asked for excludes the frames, so they are added: with 100 asked, margins of 2
  // above and below and a grid frame of 1, DropDownBounds gets 106. The width is passed on as it
  // is.
  const TRect bounds = DropDownBounds(
      combo, width, height + frame.top() + frame.bottom() + gridFrame, fModel.DropDownAlign, work);
  fPopup->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  fPopupView->show();
  fPopup->show();
}

// Hiding runs hideEvent and so PopupHidden; the visibility test makes a repeated call do nothing.
void TCustomRvsLookupCombo::HidePopup() {
  if (fPopup != nullptr && fPopup->isVisible())
    fPopup->hide();
}

void TCustomRvsLookupCombo::PopupHidden() {
  // A click outside hides the popup without the model's asking.
  if (fModel.IsDropped())
    fModel.CloseUp(false);
}

void TCustomRvsLookupCombo::StateChanged() {
  if (fPushing)
    return;
  // While the flag is set, PullState and UserEdited return at once, so a half-pushed text or caret
  // cannot be written back into the model.
  fPushing = true;
  if (text() != fModel.Text())
    setText(fModel.Text());
  const int start = fModel.SelStart();
  const int length = fModel.SelLength();
  // The negative length puts the caret at the left end of the selection: start 3 and length 4
  // select from 7 back to 3, leaving the caret at 3.
  if (length > 0)
    setSelection(start + length, -length);
  else
    setCursorPosition(start);
  SetAlignment(fModel.Alignment());
  setReadOnly(fModel.ReadOnly());
  UpdateButton();
  fPushing = false;
}

void TCustomRvsLookupCombo::PullState() {
  if (fPushing)
    return;
  const int start = hasSelectedText() ? selectionStart() : cursorPosition();
  const int length = hasSelectedText() ? int(selectedText().size()) : 0;
  fModel.SyncEditState(text(), start, length);
}

void TCustomRvsLookupCombo::UserEdited(const QString& value) {
  if (fPushing)
    return;
  // A list-only combo's text is only ever a record's; anything else put in (a drop, a
  // middle-click paste) is taken back.
  if (fModel.Style() == lcsDropDownList) {
    StateChanged();
    return;
  }
  // The caret is read before SetText, so a state push during that call cannot change the position
  // given to the model afterwards.
  const int caret = cursorPosition();
  fModel.SetText(value);
  fModel.SyncEditState(value, caret, 0);
}

void TCustomRvsLookupCombo::keyPressEvent(QKeyEvent* event) {
  PullState();
  fModel.SetReadOnly(isReadOnly());
  const KeyInput key = KeyInputOf(*event);
  switch (fModel.KeyDown(key)) {
  case lkrHandled:
    event->accept();
    StateChanged();
    return;
  case lkrPopup:
    ForwardToPopup(fPopupView, event);
    event->accept();
    return;
  case lkrDefault:
    break;
  }
  TCustomTarvoComboEdit::keyPressEvent(event);
  PullState();
}

void TCustomRvsLookupCombo::keyReleaseEvent(QKeyEvent* event) {
  if (fModel.IsDropped())
    ForwardToPopup(fPopupView, event);
  TCustomTarvoComboEdit::keyReleaseEvent(event);
}

void TCustomRvsLookupCombo::ForwardToPopup(QWidget* target, QEvent* event) {
  if (target == nullptr || fForwarding)
    return;
  // What the grid leaves passes up to the popup window, which must not hand it back.
  fForwarding = true;
  QCoreApplication::sendEvent(target, event);
  fForwarding = false;
}

void TCustomRvsLookupCombo::PopupKey(QKeyEvent* event, bool press) {
  if (fForwarding)
    return;
  if (press)
    keyPressEvent(event);
  else
    keyReleaseEvent(event);
}

void TCustomRvsLookupCombo::mousePressEvent(QMouseEvent* event) {
  // A click on an unfocused edit focuses it before the press arrives.
  const bool wasFocused = hasFocus() && !fFocusedByPress;
  fFocusedByPress = false;
  fPresentation->MouseDown(event, wasFocused);
  if (event->button() == Qt::LeftButton && !fPresentation->TouchPressed())
    fModel.MouseDown();
}

void TCustomRvsLookupCombo::mouseReleaseEvent(QMouseEvent* event) {
  fPresentation->MouseUp(event);
}

void TCustomRvsLookupCombo::wheelEvent(QWheelEvent* event) {
  if (!hasFocus()) {
    TCustomTarvoComboEdit::wheelEvent(event);
    return;
  }
  if (fModel.IsDropped()) {
    if (fPopupView != nullptr)
      ForwardToPopup(fPopupView->viewport(), event);
    return;
  }
  PullState();
  const int delta = event->angleDelta().y();
  // A purely horizontal turn has no vertical delta; ignoring the event lets the parent widget have
  // it.
  if (delta == 0) {
    event->ignore();
    return;
  }
  fModel.MouseWheel(delta);
  event->accept();
  StateChanged();
}

void TCustomRvsLookupCombo::focusInEvent(QFocusEvent* event) {
  TCustomTarvoComboEdit::focusInEvent(event);
  // Kept for the next mousePressEvent, which reads it once and clears it.
  fFocusedByPress = event->reason() == Qt::MouseFocusReason;
  // A popup that opens or closes moves Qt's focus with PopupFocusReason; the model is not told, so
  // for it the combo keeps its focus state.
  if (event->reason() != Qt::PopupFocusReason)
    fModel.SetFocused(true);
}

void TCustomRvsLookupCombo::focusOutEvent(QFocusEvent* event) {
  TCustomTarvoComboEdit::focusOutEvent(event);
  if (event->reason() != Qt::PopupFocusReason)
    fModel.SetFocused(false);
}
