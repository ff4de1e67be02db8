#include "libraries/TarvoControls/Source/TarvoPasswordEdit.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

TTarvoPasswordEdit::TTarvoPasswordEdit(QWidget* parent)
    : QLineEdit(parent), fEye(new QToolButton(this)) {
  setEchoMode(QLineEdit::Password);
  // Drops are taken in only to be refused: a drag over the field locks its text.
  setAcceptDrops(true);
  fEye->setObjectName(QStringLiteral("eye"));
  fEye->setCursor(Qt::ArrowCursor);
  fEye->setFocusPolicy(Qt::NoFocus);
  fEye->setAutoRaise(true);
  fEye->setText(QStringLiteral("\u25C9"));
  fEye->setToolTip(tr("Hold to show the password"));
  fEye->setVisible(false);
  connect(fEye, &QToolButton::pressed, this, [this] {
    fModel.SetRevealed(true);
    ApplyModel();
  });
  connect(fEye, &QToolButton::released, this, [this] {
    fModel.SetRevealed(false);
    ApplyModel();
  });
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    fModel.ProcessChanging(text);
    ApplyModel();
  });
  connect(this, &QLineEdit::editingFinished, this, [this] {
    fModel.HidePassword();
    ApplyModel();
  });
}

void TTarvoPasswordEdit::SetEyeVisible(bool value) {
  if (fEye->isVisibleTo(this) != value)
    fEye->setVisible(value);
}

void TTarvoPasswordEdit::ApplyModel() {
  SetEyeVisible(fModel.EyeVisible());
  const EchoMode mode = fModel.PasswordMode() ? QLineEdit::Password : QLineEdit::Normal;
  if (echoMode() != mode)
    setEchoMode(mode);
}

void TTarvoPasswordEdit::RefusePaste() {
  fModel.HidePassword();
  ApplyModel();
}

void TTarvoPasswordEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste) ||
      (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier)) {
    RefusePaste();
    event->accept();
    return;
  }
  // Copy and cut never carry the password, also while it is shown.
  if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
      (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ControlModifier) ||
      (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ShiftModifier)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

bool TTarvoPasswordEdit::IsEditAction(const QAction* action, QKeySequence::StandardKey key) {
  // The standard menu's actions carry their short cut after a tab ("&Paste\tCtrl+V"); later
  // Qt versions also name them ("edit-paste").
  static const std::pair<QKeySequence::StandardKey, const char*> kNames[] = {
      {QKeySequence::Paste, "edit-paste"},
      {QKeySequence::Copy, "edit-copy"},
      {QKeySequence::Cut, "edit-cut"}};
  for (const auto& [standard, name] : kNames)
    if (standard == key && action->objectName() == QLatin1String(name))
      return true;
  const QString text = action->text();
  const qsizetype tab = text.lastIndexOf(QLatin1Char('\t'));
  if (tab < 0)
    return false;
  const QKeySequence shortcut(text.mid(tab + 1), QKeySequence::NativeText);
  return !shortcut.isEmpty() && QKeySequence::keyBindings(key).contains(shortcut);
}

QMenu* TTarvoPasswordEdit::CreateContextMenu() {
  QMenu* menu = createStandardContextMenu();
  for (QAction* action : menu->actions()) {
    if (IsEditAction(action, QKeySequence::Copy) || IsEditAction(action, QKeySequence::Cut)) {
      menu->removeAction(action);
    } else if (IsEditAction(action, QKeySequence::Paste)) {
      action->disconnect();
      connect(action, &QAction::triggered, this, &TTarvoPasswordEdit::RefusePaste);
    }
  }
  return menu;
}

void TTarvoPasswordEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void TTarvoPasswordEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

void TTarvoPasswordEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the selection on X11.
  if (event->button() == Qt::MiddleButton) {
    RefusePaste();
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void TTarvoPasswordEdit::dragEnterEvent(QDragEnterEvent* event) {
  event->ignore();
  RefusePaste();
}

void TTarvoPasswordEdit::dragMoveEvent(QDragMoveEvent* event) {
  event->ignore();
}

void TTarvoPasswordEdit::dropEvent(QDropEvent* event) {
  event->ignore();
  RefusePaste();
}

void TTarvoPasswordEdit::focusInEvent(QFocusEvent* event) {
  fModel.SetFocused(true);
  QLineEdit::focusInEvent(event);
}

void TTarvoPasswordEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  fModel.SetFocused(false);
  fModel.HidePassword();
  ApplyModel();
}

void TTarvoPasswordEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  PlaceEye();
}

void TTarvoPasswordEdit::PlaceEye() {
  const int side = height() - 4;
  fEye->setGeometry(width() - side - 2, 2, side, side);
  setTextMargins(0, 0, side + 2, 0);
}
