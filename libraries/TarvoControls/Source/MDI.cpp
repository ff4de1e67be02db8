/*
 * Puts the model's panels and windows on screen as Qt widgets and passes what happens to them
 * back. Resizing starts at the host widget, runs through the event filter to the board panel, then
 * to the layer panels, and last through OnResized to the model. In a window, bounds go to the
 * model's Adjust and focus to ViewFocused, while Release defers destruction to the event loop. The
 * model owns these objects, so Qt parenthood must not be what deletes them.
 */
#include "libraries/TarvoControls/Source/MDI.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QTimer>

// ---- Panels ------------------------------------------------------------------------------

TMDIPanel::TMDIPanel(QWidget* parent) : QWidget(parent) {}

TMDIPanel::~TMDIPanel() {
  if (OnDestroying) {
    // The callback clears OnDestroying on its way through RemoveBoard, which would destroy the
    // function object while it runs; moved to a local it survives the call.
    const std::function<void()> destroying = std::move(OnDestroying);
    OnDestroying = nullptr;
    destroying();
  }
}

std::unique_ptr<TMDIPanel> TMDIPanel::CreateOn(QWidget* screen) {
  auto panel = std::make_unique<TMDIPanel>(screen);
  if (screen) {
    panel->setGeometry(screen->rect());
    screen->installEventFilter(panel.get());
  }
  panel->show();
  return panel;
}

TRect TMDIPanel::WorkArea() const {
  const QMargins margins = contentsMargins();
  return {margins.left(), margins.top(), width() - margins.right(), height() - margins.bottom()};
}

std::unique_ptr<IMDIPanel> TMDIPanel::CreateLayerPanel() {
  auto panel = std::make_unique<TMDIPanel>(this);
  panel->hide();
  panel->setGeometry(rect());
  panel->lower(); // always-on-top windows stay above every sheet
  return panel;
}

std::unique_ptr<IMDIFrameView> TMDIPanel::CreateFrameView(TMDIFrame& frame) {
  auto view = std::make_unique<TMDIFrameWidget>(frame, this);
  view->hide();
  return view;
}

bool TMDIPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == parent())
    setGeometry(static_cast<QWidget*>(watched)->rect());
  return QWidget::eventFilter(watched, event);
}

void TMDIPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Layer panels fill the board panel before the windows follow the new edges.
  for (QObject* child : children())
    if (auto* layer = dynamic_cast<TMDIPanel*>(child))
      layer->setGeometry(rect());
  // Set before the call, because PanelResized returns at once without it.
  WasResized = true;
  if (OnResized)
    OnResized();
}

// ---- Window ------------------------------------------------------------------------------

TMDIFrameWidget::TMDIFrameWidget(TMDIFrame& frame, QWidget* parent)
    : TCustomCaptionPanel(parent), fFrame(frame) {
  SetColor(0xFFFFFFFF);
  resize(200, 100);
  SetBorderStyle(bsSingle);
  SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Header().SetButtons({hbClose, hbMaximize, hbMinimize});
}

TMDIFrameWidget::~TMDIFrameWidget() {
  // An interior still parented here dies in the QWidget destructor and would otherwise call
  // Release on a window already half destroyed.
  QObject::disconnect(fInteriorGone);
}

void TMDIFrameWidget::SetPanel(IMDIPanel* panel) {
  auto* widget = dynamic_cast<QWidget*>(panel);
  if (!widget || widget == parentWidget())
    return;
  // Qt's setParent hides the widget and moves it to the new parent's origin, so both states are
  // saved first and put back.
  const bool shown = !isHidden();
  const TRect bounds = BoundsRect();
  setParent(widget);
  setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  setVisible(shown);
}

void TMDIFrameWidget::SetInterior(QObject* interior) {
  QObject::disconnect(fInteriorGone);
  // A replaced interior is handed back hidden and parentless, not deleted; passing the same one
  // again skips this.
  if (fInterior && fInterior != interior) {
    fInterior->hide();
    fInterior->setParent(nullptr);
  }
  fInterior = qobject_cast<QWidget*>(interior);
  if (!fInterior)
    return;
  fInterior->setParent(this);
  PlaceInterior();
  fInterior->show();
  // The interior going away takes the window with it, but only after the current event:
  // never inside the interior's own destruction.
  fInteriorGone = connect(fInterior, &QObject::destroyed, this, [this] { Release(); });
}

void TMDIFrameWidget::PlaceInterior() {
  if (!fInterior)
    return;
  const TRect client = GetClientRect();
  fInterior->setGeometry(client.Left, client.Top, client.Width(), client.Height());
}

void TMDIFrameWidget::resizeEvent(QResizeEvent* event) {
  TCustomCaptionPanel::resizeEvent(event);
  PlaceInterior();
}

void TMDIFrameWidget::DoAdjust(TRect& bounds) {
  // Snapping comes first, so the base works on the snapped rectangle.
  fFrame.Adjust(bounds);
  TCustomCaptionPanel::DoAdjust(bounds);
}

void TMDIFrameWidget::ActivityChanged() {
  TCustomCaptionPanel::ActivityChanged();
  if (Activity() != acInactive && !fReleasing)
    fFrame.ViewFocused();
}

void TMDIFrameWidget::Release() {
  if (fReleasing)
    return;
  fReleasing = true;
  if (QWidget::mouseGrabber() == this)
    releaseMouse();
  // The model owns this widget: it is freed through the layer, from the event loop, so
  // that no handler of this widget is still running when it goes.
  QTimer::singleShot(0, QCoreApplication::instance(),
                     [guard = QPointer<TMDIFrameWidget>(this), frame = &fFrame] {
                       // The frame owns the widget, so a live guard also means a live frame; if
                       // both went before the timer fired, nothing is done.
                       if (guard)
                         frame->Free();
                     });
}

bool TMDIFrameWidget::CanFocus() const {
  return isVisible() && isEnabled() && window()->isActiveWindow();
}

void TMDIFrameWidget::Focus() {
  const QWidget* focused = window()->focusWidget();
  if (focused != nullptr && (focused == this || isAncestorOf(focused)))
    return;
  // The first control of the interior that takes the focus by Tab, else the window itself.
  QWidget* target = nullptr;
  if (fInterior != nullptr) {
    if ((fInterior->focusPolicy() & Qt::TabFocus) != 0 && fInterior->isEnabled())
      target = fInterior;
    // The focus chain is a ring: the scan ends back at the interior or at the first widget outside
    // it, and with no taker the window gets the focus.
    for (QWidget* next = fInterior->nextInFocusChain(); target == nullptr && next != fInterior;
         next = next->nextInFocusChain()) {
      if (!fInterior->isAncestorOf(next))
        break;
      if ((next->focusPolicy() & Qt::TabFocus) != 0 && next->isEnabled() && next->isVisible())
        target = next;
    }
  }
  (target != nullptr ? target : this)->setFocus(Qt::OtherFocusReason);
}
