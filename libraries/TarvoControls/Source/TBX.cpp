/*
 * Thin behaviour over Qt's action, menu and widget classes. The toggle item works in both
 * directions: triggering it shows or hides its control, and an event filter on that control brings
 * the check mark back in line when something else shows or hides it. A submenu forwards its
 * opening to a callback, a dock translates its position into Qt's area, and ArrangeToolBar lays
 * out a parent's children once per call.
 */
#include "libraries/TarvoControls/Source/TBX.h"

#include <QAbstractButton>
#include <QEvent>

TTBXSeparatorItem::TTBXSeparatorItem(QObject* parent) : QAction(parent) {
  setText(QStringLiteral("-"));
  setSeparator(true);
}

TTBXSubmenuItem::TTBXSubmenuItem(const QString& title, QWidget* parent) : QMenu(title, parent) {
  // OnPopup is looked up at the moment of opening, so it may be assigned or replaced after
  // construction.
  connect(this, &QMenu::aboutToShow, this, [this] {
    if (OnPopup)
      OnPopup(*this, false);
  });
}

TTBXVisibilityToggleItem::TTBXVisibilityToggleItem(QObject* parent) : QAction(parent) {
  setCheckable(true);
  // A checkable QAction has already flipped its own mark when triggered arrives. UpdateCheck then
  // sets the mark from the control's real state, which leaves it unchecked without a control.
  connect(this, &QAction::triggered, this, [this] {
    if (fControl != nullptr)
      fControl->setVisible(!fControl->isVisibleTo(fControl->parentWidget()));
    UpdateCheck();
  });
}

// The filter leaves the old control before the pointer changes; otherwise that control would go on
// reporting here. A text already present is kept, including one taken from an earlier control.
void TTBXVisibilityToggleItem::SetControl(QWidget* control) {
  if (control == fControl)
    return;
  if (fControl != nullptr)
    fControl->removeEventFilter(this);
  fControl = control;
  if (fControl != nullptr) {
    fControl->installEventFilter(this);
    if (text().isEmpty() && !fControl->windowTitle().isEmpty())
      setText(fControl->windowTitle());
  }
  UpdateCheck();
}

void TTBXVisibilityToggleItem::UpdateCheck() {
  // Visibility is asked relative to the parent, so a part that is shown inside a hidden window
  // still counts as checked.
  setChecked(fControl != nullptr && fControl->isVisibleTo(fControl->parentWidget()));
}

bool TTBXVisibilityToggleItem::eventFilter(QObject* watched, QEvent* event) {
  // These two events report the control's own show or hide even while its parent is hidden,
  // matching the test in UpdateCheck. The event is passed on to the base class.
  if (watched == fControl &&
      (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
    UpdateCheck();
  return QAction::eventFilter(watched, event);
}

TTBXDock::TTBXDock(QWidget* parent) : QWidget(parent) {
  // Without the automatic fill the white window colour in the palette would not be painted.
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
}

Qt::ToolBarArea TTBXDock::Area() const {
  switch (fPosition) {
  case dpBottom:
    return Qt::BottomToolBarArea;
  case dpLeft:
    return Qt::LeftToolBarArea;
  case dpRight:
    return Qt::RightToolBarArea;
  default:
    return Qt::TopToolBarArea;
  }
}

void ArrangeToolBar(QWidget& parent) {
  int x = 0;
  for (QObject* child : parent.children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    // Windows owned by the parent and hidden children are skipped and take up no room in the row.
    if (widget == nullptr || widget->isWindow() || !widget->isVisibleTo(&parent))
      continue;
    widget->move(x, widget->y());
    // QRect's right edge is inclusive: a widget at 0 with width 24 ends at 23, so the next one
    // starts at 24.
    x = widget->geometry().right() + 1;
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
      button->setToolTip(button->text());
  }
}
