#include "libraries/TarvoControls/Source/BorderControl.h"

#include "Platform/Ui/QtServices.h"

#include <QMouseEvent>
#include <QPainter>

QColor AlphaToQColor(TAlphaColor color) {
  return QColor::fromRgba(color);
}

TWinControl::TWinControl(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
}

void TWinControl::SetPadding(const TPadding& padding) {
  fPadding = padding;
  setContentsMargins(padding.Left, padding.Top, padding.Right, padding.Bottom);
  update();
}

TRect TWinControl::BoundsRect() const {
  return FromQRect(geometry());
}

void TWinControl::SetBoundsRect(const TRect& rect) {
  ApplyBounds(rect, false, false);
}

void TWinControl::ApplyBounds(TRect rect, bool keepRight, bool keepBottom) {
  int width = rect.Width();
  int height = rect.Height();
  if (!CanResize(width, height))
    return;
  rect = WithSize(rect, {width, height}, keepRight, keepBottom);
  AdjustBounds(rect);
  setGeometry(ToQRect(rect));
}

TRect TWinControl::GetClientRect() const {
  return {fPadding.Left, fPadding.Top, width() - fPadding.Right, height() - fPadding.Bottom};
}

bool TWinControl::CanResize(int& /*newWidth*/, int& /*newHeight*/) {
  return true;
}

void TWinControl::AdjustBounds(TRect& /*bounds*/) {}

void TWinControl::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  MouseActivate();
  if (event->button() == Qt::LeftButton)
    BeginDrag(event->position().toPoint(), event->globalPosition().toPoint());
}

void TWinControl::BeginDrag(QPoint local, QPoint global) {
  if (!AllowDrag() && !AllowResize())
    return;
  const TPoint point = FromQPoint(local);
  // The zone of this very point: a press without a hover before it (a touch, a test) sizes
  // by the strip it lands on.
  UpdateHitTest(point);
  const bool onFrame = IsOnFrame(point, FromQSize(size()), fPadding);
  fIsResizing = onFrame && AllowResize();
  fIsDragging = !onFrame && AllowDrag();
  fPressedPos = global;
  fPressedBoundsRect = FromQRect(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void TWinControl::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  const QPoint global = event->globalPosition().toPoint();
  if (!fIsDragging && !fIsResizing) {
    UpdateHitTest(FromQPoint(event->position().toPoint()));
    return;
  }
  const QPoint delta = global - fPressedPos;
  TRect rect = fPressedBoundsRect;
  if (fIsDragging)
    rect.Offset(delta.x(), delta.y());
  else
    rect = ResizeBounds(fHitTestPressed, FromQPoint(delta), rect);
  if (QWidget* parent = parentWidget(); parent != nullptr && !isWindow()) {
    const QPoint origin = parent->mapToGlobal(QPoint(0, 0));
    rect.Offset(-origin.x(), -origin.y());
  }
  ApplyBounds(rect, fIsResizing && MovesLeftEdge(fHitTestPressed),
              fIsResizing && MovesTopEdge(fHitTestPressed));
}

void TWinControl::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton)
    return;
  fIsDragging = false;
  fIsResizing = false;
  fHitTestPressed = htpNone;
}

bool TWinControl::UpdateHitTest(TPoint point) {
  TSizingZone zone;
  if (AllowResize())
    zone = HitTestZone(point, FromQSize(size()), fPadding);
  fHitTestPressed = zone.Zone;
  if (zone.Cursor == crDefault) {
    if (testAttribute(Qt::WA_SetCursor))
      unsetCursor();
  } else if (!testAttribute(Qt::WA_SetCursor) ||
             cursor().shape() != ToQCursor(zone.Cursor).shape()) {
    setCursor(ToQCursor(zone.Cursor));
  }
  return zone.Zone != htpNone;
}

TCustomBorderedControl::TCustomBorderedControl(QWidget* parent) : TWinControl(parent) {
  SetPadding({1, 1, 1, 1});
}

void TCustomBorderedControl::SetColor(TAlphaColor value) {
  if (value == fColor)
    return;
  fColor = value;
  ApplyColor();
}

void TCustomBorderedControl::SetBorderStyle(TBorderStyle value) {
  if (value == fBorderStyle)
    return;
  fBorderStyle = value;
  ApplyBorderStyle();
}

void TCustomBorderedControl::ApplyBorderStyle() {
  fStyleLookup =
      fBorderStyle == bsSingle ? QStringLiteral("PanelStyle") : QStringLiteral("backgroundstyle");
  update();
}

void TCustomBorderedControl::ApplyColor() {
  update();
}

bool TCustomBorderedControl::event(QEvent* event) {
  const bool result = TWinControl::event(event);
  if (event->type() == QEvent::ParentChange)
    ApplyColor();
  return result;
}

void TCustomBorderedControl::InvalidateFrame() {
  const TRect outer(0, 0, width(), height());
  const TRect inner = GetClientRect();
  update(ToQRect({outer.Left, outer.Top, outer.Right, inner.Top}));
  update(ToQRect({outer.Left, inner.Bottom, outer.Right, outer.Bottom}));
  update(ToQRect({outer.Left, outer.Top, inner.Left, outer.Bottom}));
  update(ToQRect({inner.Right, outer.Top, outer.Right, outer.Bottom}));
}

void TCustomBorderedControl::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (fColor != 0)
    painter.fillRect(ToQRect(GetClientRect()), AlphaToQColor(fColor));
  if (fBorderStyle == bsSingle) {
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}
