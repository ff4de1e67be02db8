/*
 * Adds a drop-down button to a line edit and turns clicks and keys into calls of DropDown and
 * CloseUp, which do nothing until a descendant fills them in. fDropped decides between the two;
 * this code only reads it, so a descendant has to report its state with SetDropped or the button
 * keeps opening.
 */
#include "libraries/TarvoControls/Source/GridControls.h"

#include <QEvent>
#include <QKeyEvent>
#include <algorithm>

TVornComboButton::TVornComboButton(QWidget* parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  setAutoRaise(true);
  resize(sizeHint());
}

TVornDropDownEditButton::TVornDropDownEditButton(QWidget* parent) : TVornComboButton(parent) {
  setObjectName(QStringLiteral("dropdowneditbutton"));
  setArrowType(Qt::DownArrow);
}

TCustomTarvoComboEdit::TCustomTarvoComboEdit(QWidget* parent)
    : TCustomTarvoEdit(parent), fButton(new TVornDropDownEditButton(this)) {
  connect(fButton, &QToolButton::clicked, this, [this] { ButtonClicked(); });
  setTextMargins(0, 0, fButton->sizeHint().width(), 0);
  PlaceButton();
  // CanDropDown resolves to this class here, as a descendant is not yet constructed; one with
  // another answer calls UpdateButton itself.
  UpdateButton();
}

TCustomTarvoComboEdit::~TCustomTarvoComboEdit() {
  // The button goes before the edit's own teardown, so that no click reaches a half-destroyed
  // descendant.
  delete fButton;
  fButton = nullptr;
}

void TCustomTarvoComboEdit::SetAlignment(TTextAlignment value) {
  fAlignment = value;
  // Indexed by the alignment value; anything above taCenter falls on the last entry.
  static const Qt::Alignment kAlignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
  setAlignment(kAlignments[std::min<int>(value, taCenter)] | Qt::AlignVCenter);
}

void TCustomTarvoComboEdit::CloseUp(bool accept) {
  (void)accept;
}

void TCustomTarvoComboEdit::DropDown() {}

void TCustomTarvoComboEdit::UpdateButton() {
  if (fButton != nullptr)
    fButton->setEnabled(isEnabled() && CanDropDown());
}

void TCustomTarvoComboEdit::ButtonClicked() {
  setFocus(Qt::MouseFocusReason);
  if (fDropped)
    CloseUp(false);
  else
    DropDown();
}

void TCustomTarvoComboEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Arrow keys can carry the keypad flag, which would otherwise spoil the comparison with plain
  // Alt.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::AltModifier && (key == Qt::Key_Up || key == Qt::Key_Down)) {
    if (fDropped)
      CloseUp(false);
    else
      DropDown();
    event->accept();
    return;
  }
  // Enter, Tab and a line feed that the edit does not take are left to the form.
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
  if ((enter && !fAcceptEnter) || (tab && !fAcceptTab) || event->text() == QLatin1String("\n")) {
    event->ignore();
    return;
  }
  TCustomTarvoEdit::keyPressEvent(event);
}

bool TCustomTarvoComboEdit::event(QEvent* event) {
  // A Tab the edit takes never moves the focus.
  if (event->type() == QEvent::KeyPress && fAcceptTab) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      // Bypasses the base event handler, which would use Tab to move the focus; accepting
      // afterwards keeps the key from the parent.
      keyPressEvent(key);
      key->accept();
      return true;
    }
  }
  return TCustomTarvoEdit::event(event);
}

void TCustomTarvoComboEdit::PlaceButton() {
  // QRect::right() is the last pixel inside, hence the + 1: an edit 100 wide has inner 1..98, and
  // a 16 wide button starts at 98 + 1 - 16 = 83.
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  const int width = fButton->sizeHint().width();
  fButton->setGeometry(inner.right() + 1 - width, inner.top(), width, inner.height());
}

void TCustomTarvoComboEdit::resizeEvent(QResizeEvent* event) {
  TCustomTarvoEdit::resizeEvent(event);
  PlaceButton();
}

void TCustomTarvoComboEdit::changeEvent(QEvent* event) {
  TCustomTarvoEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange)
    UpdateButton();
}
