#include "Platform/Rtl/Geometry.h"

QPoint ToQPoint(TPoint point) {
  return {point.X, point.Y};
}

TPoint FromQPoint(const QPoint& point) {
  return {point.x(), point.y()};
}

QSize ToQSize(TSize size) {
  return {size.Width, size.Height};
}

TSize FromQSize(const QSize& size) {
  return {size.width(), size.height()};
}

QRect ToQRect(const TRect& rect) {
  return {rect.Left, rect.Top, rect.Width(), rect.Height()};
}

TRect FromQRect(const QRect& rect) {
  return TRect::Bounds(rect.x(), rect.y(), rect.width(), rect.height());
}
