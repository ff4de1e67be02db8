#pragma once
// The menu, tool bar and dock classes the terminal's windows are declared with: thin
// subclasses of Qt's, carrying the settings the stored layouts hold and a little behaviour
// (a submenu's popup event, an item that shows and hides a window part, a dock's side), and
// ArrangeToolBar, which lines up a tool bar's controls.

#include "Platform/Ui/ImageList.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <functional>

class TTBXItem : public QAction {
  Q_OBJECT
 public:
  using QAction::QAction;
};

class TTBXSeparatorItem : public QAction {
  Q_OBJECT
 public:
  explicit TTBXSeparatorItem(QObject* parent = nullptr);
};

// A submenu; OnPopup is called each time it is about to open (FromLink false).
class TTBXSubmenuItem : public QMenu {
  Q_OBJECT
 public:
  explicit TTBXSubmenuItem(const QString& title = QString(), QWidget* parent = nullptr);
  std::function<void(TTBXSubmenuItem& sender, bool fromLink)> OnPopup;
};

// A checkable item that shows and hides a window part; its check mark follows the part.
class TTBXVisibilityToggleItem : public QAction {
  Q_OBJECT
 public:
  explicit TTBXVisibilityToggleItem(QObject* parent = nullptr);
  QWidget* Control() const { return fControl; }
  // An item without a text takes the part's window title.
  void SetControl(QWidget* control);
  void UpdateCheck();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> fControl;
};

class TTBXToolbar : public QToolBar {
  Q_OBJECT
 public:
  using QToolBar::QToolBar;
  int DockRow = 0;
  int DockPos = 0;
  int ClientAreaWidth = 0;
  int ClientAreaHeight = 0;
  int MinClientWidth = 0;
  int MinClientHeight = 0;
  int MaxClientWidth = 0;
  int MaxClientHeight = 0;
  QString Caption;
  bool HideWhenInactive = false;
};

class TTBXToolWindow : public TTBXToolbar {
  Q_OBJECT
 public:
  using TTBXToolbar::TTBXToolbar;
};

class TTBXMenuBar : public QMenuBar {
  Q_OBJECT
 public:
  using QMenuBar::QMenuBar;
};

class TTBXToolButton : public QToolButton {
  Q_OBJECT
 public:
  using QToolButton::QToolButton;
};

class TTBXPopupMenu : public QMenu {
  Q_OBJECT
 public:
  using QMenu::QMenu;
};

enum TTBDockPosition { dpTop, dpBottom, dpLeft, dpRight };

// A strip along one side of its window; white.
class TTBXDock : public QWidget {
  Q_OBJECT
 public:
  explicit TTBXDock(QWidget* parent = nullptr);
  TTBDockPosition Position() const { return fPosition; }
  void SetPosition(TTBDockPosition value) { fPosition = value; }
  // The side of a main window the dock stands on.
  Qt::ToolBarArea Area() const;

 private:
  TTBDockPosition fPosition = dpTop;
};

enum TTBXButtonStyle { bsNormal, bsFlat };

class TTBXButton : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;
  int GroupIndex = 0;
  bool AllowAllUnchecked = false;
  int BorderSize = 0;
  TTBXButtonStyle ButtonStyle = bsNormal;
  bool ShowFocusRect = true;
};

using TTBXImageList = TImageList;

// Places the visible child widgets of `parent` side by side from x = 0 in their order, and
// gives a button with a text that text as its tool tip. Hidden ones keep their places.
void ArrangeToolBar(QWidget& parent);
