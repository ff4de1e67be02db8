#include "Platform/Rtl/Geometry.h"

#include <climits>
#include <cmath>

namespace {

// An already whole value as int, NaN as 0, clamped to the range of int.
int ClampToInt(double whole) {
  if (std::isnan(whole))
    return 0;
  if (whole <= double(INT_MIN))
    return INT_MIN;
  if (whole >= double(INT_MAX))
    return INT_MAX;
  return int(whole);
}

} // namespace

int RoundHalfEven(double value) {
  const double below = std::floor(value);
  const double fraction = value - below;
  double whole = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
    whole = below + 1;
  return ClampToInt(whole);
}

int RoundHalfAway(double value) {
  return ClampToInt(std::round(value));
}

int RoundCeiling(double value) {
  return ClampToInt(std::ceil(value));
}

int RoundPixel(double value, TPixelRounding rounding) {
  switch (rounding) {
  case prHalfEven:
    return RoundHalfEven(value);
  case prHalfAway:
    return RoundHalfAway(value);
  case prCeiling:
    return RoundCeiling(value);
  }
  return RoundHalfEven(value);
}

TRect TRectF::Round(TPixelRounding rounding) const {
  return {RoundPixel(Left, rounding), RoundPixel(Top, rounding), RoundPixel(Right, rounding),
          RoundPixel(Bottom, rounding)};
}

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
