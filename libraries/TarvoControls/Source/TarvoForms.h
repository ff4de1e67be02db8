#pragma once
// TTarvoForm: the base of the terminal's top-level windows. On its first show a form of a
// centring position is placed over the main window or on a display's work area and kept
// inside that work area (TarvoPlacement.h); its popup parent is its Qt parent, the window
// flag kept, so it stays above that window and goes with it.
//
// TdlgBase derives from QDialog instead; both place themselves through PlaceForm().

#include "libraries/TarvoControls/Source/TarvoPlacement.h"

#include <QWidget>

// The program's main window: the action updater's when the application has one, else the
// one set here; none until start-up sets it (the pointer clears itself when the window goes).
QWidget* MainForm();
// Sets it here and in the action updater.
void SetMainForm(QWidget* form);
// A modal window that opens brings the main window's actions up to date first, so that the
// main window's menus show their state while they are blocked.
void UpdateMainFormActions(const QWidget* form);

// A window's outer rectangle, frame included, in screen pixels: what placement centres and
// keeps on a display.
TRect FormBounds(const QWidget* form);
// A window's frame position and client size: what the position store keeps.
TRect StoredBounds(const QWidget* form);

// Places `form` by `position` (over the main window, or over `owner` for poDesktopCenter
// when one is given) and sets `position` to poDesigned; nothing for other positions or
// without a reference window.
void PlaceForm(QWidget* form, TFormPosition& position, const QWidget* owner = nullptr);

// Sets the Qt parent of a window and keeps it a window; nothing when unchanged or when the
// parent is the window itself.
void SetPopupParentOf(QWidget* form, QWidget* popupParent);

class TTarvoForm : public QWidget {
  Q_OBJECT

 public:
  explicit TTarvoForm(QWidget* popupParent = nullptr);

  QWidget* PopupParent() const { return parentWidget(); }
  void SetPopupParent(QWidget* popupParent) { SetPopupParentOf(this, popupParent); }

  TFormPosition Position = poDefault;
  int32_t HelpContext = 0;
  bool WindowsShutdown() const { return false; }

 protected:
  void showEvent(QShowEvent* event) override;
  // Called at each show before the window appears; places the form (see PlaceForm).
  virtual void FormShowingChanged(bool showing);
};
