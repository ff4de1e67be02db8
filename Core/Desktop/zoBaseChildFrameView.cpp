/*
 * Joins the widget-free window to its Qt widgets and gives it the caption menu. The frame object
 * holds the header and state that the base class works on, while the frame's view holds what the
 * user sees. ReadView copies view to frame and WriteView copies back, so code that changes the
 * frame must read first, change, then write. FrameChanged hooks the menu and the focus and
 * rectangle callbacks to a new frame. The main window's actions are shared by the process and are
 * picked up when a window is constructed.
 */
#include "Core/Desktop/zoBaseChildFrameView.h"

#include "Core/Desktop/zoMDI.h"
#include "libraries/TarvoControls/Source/MDI.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace {

// Guarded pointers turn null when the main window's actions are destroyed, and windows built
// afterwards fall back to actions of their own.
struct TMainActions {
  QPointer<QAction> CopyWindow;
  QPointer<QAction> CloseWindow;
  QPointer<QAction> AlwaysOnTop;
};

TMainActions& MainActions() {
  static TMainActions actions;
  return actions;
}

TMDIFrameWidget* ViewOf(TZOFrame* frame) {
  return frame ? dynamic_cast<TMDIFrameWidget*>(frame->View()) : nullptr;
}

} // namespace

// Must run before windows are constructed: a window already built keeps the actions it chose then.
void TfrBaseChild::SetMainWindowActions(QAction* copyWindow, QAction* closeWindow,
                                        QAction* alwaysOnTop) {
  MainActions() = TMainActions{copyWindow, closeWindow, alwaysOnTop};
}

TfrBaseChild::TfrBaseChild(TMDIManager& manager, QWidget* parent)
    : TfrBase(parent), TBaseChild(manager) {
  // Any number of windows of one class exist side by side.
  setObjectName(QString());
  resize(800, 416);
  fCaptionMenu = new QMenu(this);
  connect(fCaptionMenu, &QMenu::aboutToShow, this, [this] { CaptionMenuPopup(); });

  // Gives the main window's action when there is one, and then neither the text nor the work
  // passed here is used. Otherwise the window owns a new action that does the work itself.
  auto stand = [this](const QPointer<QAction>& main, const QString& text, auto work) {
    if (main)
      return main.data();
    auto* action = new QAction(text, this);
    connect(action, &QAction::triggered, this, work);
    return action;
  };
  // Closing and copying run after the menu is gone: they may free this window.
  NewWindow = stand(MainActions().CopyWindow, tr("New Window"), [this] {
    // The manager is captured instead of the window, which may be gone when the timer fires.
    TMDIManager* desktop = &Manager();
    QTimer::singleShot(0, [desktop] { desktop->CopyChild(); });
  });
  MoveToSheet = new QMenu(tr("Move To Sheet"), fCaptionMenu);
  connect(MoveToSheet, &QMenu::aboutToShow, this, [this] { PopulateMoveToLayerMenu(); });
  AlwaysOnTop = stand(MainActions().AlwaysOnTop, tr("On Top"), [this] {
    // Item 0 is the layer of windows kept on top; the sheet menu below leaves it out and starts at
    // 1.
    if (Frame() && Frame()->Layer())
      Manager().MoveToLayer(Frame(), Frame()->Layer()->Owner()->Item(0));
  });
  WinHeader = new QMenu(tr("Window Header"), fCaptionMenu);
  auto headerItem = [this](const QString& text) {
    auto* action = new QAction(text, this);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, action] { HeaderPositionClick(action); });
    return action;
  };
  CaptionTop = headerItem(tr("Top"));
  CaptionLeft = headerItem(tr("Left"));
  CaptionHide = headerItem(tr("Hide"));
  CaptionHide->setVisible(false);
  CaptionTiny = headerItem(tr("Tiny"));
  WinHeader->addAction(CaptionTop);
  WinHeader->addAction(CaptionLeft);
  WinHeader->addSeparator();
  WinHeader->addAction(CaptionHide);
  WinHeader->addAction(CaptionTiny);
  CloseWindow = stand(MainActions().CloseWindow, tr("Close"), [this] {
    // Guards the time between the click and the timer: if the window has been freed by then,
    // nothing is done.
    QPointer<TfrBaseChild> self(this);
    QTimer::singleShot(0, [self] {
      if (self && self->Frame())
        self->Frame()->Free();
    });
  });
  fCaptionMenu->addAction(NewWindow);
  fCaptionMenu->addMenu(MoveToSheet);
  fCaptionMenu->addAction(AlwaysOnTop);
  fCaptionMenu->addSeparator();
  fCaptionMenu->addMenu(WinHeader);
  fCaptionMenu->addSeparator();
  fCaptionMenu->addAction(CloseWindow);
}

TfrBaseChild::~TfrBaseChild() {
  // The callback captures this window, so it is cleared before the frame could call it on a
  // destroyed object.
  if (Frame())
    Frame()->FocusControls = nullptr;
  // The window leaves its frame's control tree before it goes.
  setParent(nullptr);
}

void TfrBaseChild::FrameChanged() {
  // Drops the former view's connections to this window; otherwise a right click on the old frame
  // would still open this menu.
  if (fMenuHost)
    disconnect(fMenuHost, nullptr, this, nullptr);
  TMDIFrameWidget* view = ViewOf(Frame());
  fMenuHost = view;
  if (view) {
    // The base class saves NormalRect, so the frame must get it from the view, which knows the
    // size on screen.
    Frame()->ViewNormalRect = [view] { return view->NormalRect(); };
    Frame()->FocusControls = [this] {
      for (QWidget* control : findChildren<QWidget*>())
        if (control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) {
          control->setFocus(Qt::OtherFocusReason);
          return;
        }
    };
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { fCaptionMenu->popup(view->mapToGlobal(at)); });
  }
  TBaseChild::FrameChanged();
}

void TfrBaseChild::CaptionMenuPopup() {
  // The user may have changed the header or state through the view since the last opening, so the
  // check marks are set from fresh values.
  ReadView();
  if (!Frame())
    return;
  const THeaderChecks checks = CaptionMenuChecks(*Frame());
  CaptionTop->setChecked(checks.Top);
  CaptionLeft->setChecked(checks.Left);
  CaptionTiny->setChecked(checks.Tiny);
  CaptionHide->setChecked(checks.Hide);
}

void TfrBaseChild::HeaderPositionClick(QAction* sender) {
  if (!Frame())
    return;
  // Without this read, WriteView below would push old values over the view's current ones.
  // Example: choosing Left on a minimized window reads wsMinimized, ApplyHeaderChoice turns it to
  // wsNormal, and WriteView restores the view.
  ReadView();
  if (sender == CaptionHide)
    ApplyHeaderChoice(*Frame(), hcHide);
  else if (sender == CaptionTiny)
    ApplyHeaderChoice(*Frame(), hcTiny);
  else if (sender == CaptionTop)
    ApplyHeaderChoice(*Frame(), hcTop);
  else if (sender == CaptionLeft)
    ApplyHeaderChoice(*Frame(), hcLeft);
  else
    return;
  WriteView();
}

void TfrBaseChild::PopulateMoveToLayerMenu() {
  // Rebuilt on each opening, so the entries follow the active board's present sheets and names.
  MoveToSheet->clear();
  TMDIBoard* board = Manager().ActiveBoard();
  for (int i = 1; i < board->Count(); ++i) {
    TMDILayer* layer = board->Item(i);
    QAction* item = MoveToSheet->addAction(layer->DisplayName());
    item->setEnabled(!Frame() || Frame()->Layer() != layer);
    // The sheet's ID is kept rather than its index, because sheets may move or vanish before the
    // click. An index of 0 or below is ignored.
    const QUuid id = layer->LayerID();
    connect(item, &QAction::triggered, this, [this, board, id] {
      const int index = board->IndexOfLayerID(id);
      if (index > 0 && Frame())
        Manager().MoveToLayer(Frame(), board->Item(index));
    });
  }
}

void TfrBaseChild::ReadView() {
  TMDIFrameWidget* view = ViewOf(Frame());
  if (!view)
    return;
  Frame()->SetStatus(view->Status());
  Frame()->HeaderVisible = view->Header().Visible();
  Frame()->HeaderPosition = view->Header().Position();
  Frame()->HeaderTiny = view->Header().TinySize();
}

void TfrBaseChild::WriteView() {
  TMDIFrameWidget* view = ViewOf(Frame());
  if (!view)
    return;
  view->Header().SetPosition(Frame()->HeaderPosition);
  view->Header().SetTinySize(Frame()->HeaderTiny);
  view->Header().SetVisible(Frame()->HeaderVisible);
  // The state is set only when it differs, and after the header, so that an unchanged window gets
  // no needless state change.
  if (view->Status() != Frame()->Status())
    view->SetStatus(Frame()->Status());
}

void TfrBaseChild::LoadPosition(const TXmlNode& source, TLayoutMode mode) {
  // Attributes missing from the layout keep the frame's values, so these must match the view
  // before loading.
  ReadView();
  TBaseChild::LoadPosition(source, mode);
  WriteView();
}

void TfrBaseChild::SavePosition(TXmlNode target, TLayoutMode mode) {
  // Saving only reads the frame, so nothing has to be written back to the view.
  ReadView();
  TBaseChild::SavePosition(target, mode);
}
