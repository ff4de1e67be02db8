#pragma once
// TfrBaseChild: the window base as a frame of the base forms. Its desktop rules are those of
// TBaseChild; this adds the widget: it is its frame's interior, carries the caption menu
// (new window, move to sheet, on top, header position, close) and keeps the frame's view in
// step with the state and header the layout reads and writes.
//
// The caption menu's "New Window", "Close" and "On Top" entries are the main window's
// actions once SetMainWindowActions has given them; until then stand-ins do the same work
// through the desktop manager.

#include "Base/zoBaseFrame.h"
#include "Core/Desktop/zoBaseChildFrame.h"

#include <QPointer>

class QAction;
class QMenu;

class TfrBaseChild : public TfrBase, public TBaseChild {
  Q_OBJECT

 public:
  explicit TfrBaseChild(TMDIManager& manager, QWidget* parent = nullptr);
  ~TfrBaseChild() override;

  QObject* Interior() override { return this; }

  QMenu* CaptionMenu() const { return fCaptionMenu; }
  QAction* CaptionLeft = nullptr;
  QAction* CaptionTop = nullptr;
  QAction* CaptionHide = nullptr;
  QAction* CaptionTiny = nullptr;
  QAction* NewWindow = nullptr;
  QMenu* MoveToSheet = nullptr;
  QMenu* WinHeader = nullptr;
  QAction* CloseWindow = nullptr;
  QAction* AlwaysOnTop = nullptr;

  // The main window's "CopyWindow", "CloseWindow" and "AlwaysOnTop" actions, shown by every
  // caption menu made afterwards; null restores the stand-ins.
  static void SetMainWindowActions(QAction* copyWindow, QAction* closeWindow, QAction* alwaysOnTop);

  // Fills the check marks of the header entries from the frame.
  void CaptionMenuPopup();
  void HeaderPositionClick(QAction* sender);
  // The sheets of the active board, each moving the window there.
  void PopulateMoveToLayerMenu();

 protected:
  void FrameChanged() override;
  void LoadPosition(const TXmlNode& source, TLayoutMode mode) override;
  void SavePosition(TXmlNode target, TLayoutMode mode) override;

 private:
  // The frame's state and header from its view, and back.
  void ReadView();
  void WriteView();

  QMenu* fCaptionMenu = nullptr;
  QPointer<QWidget> fMenuHost;
};
