#pragma once
// TPoint, TSize and TRect: the geometry the engine and the window models compute in.
// A rectangle's Right and Bottom edges are exclusive: {0, 0, 10, 5} covers the columns
// 0..9 and the rows 0..4, so Width() is Right - Left and two rectangles side by side
// share an edge value without overlapping. Coordinates are device pixels and stay well
// inside int (window sizes), so the edge arithmetic never overflows.
//
// TRectF is the same rectangle in fractional pixels (scaled displays, work areas the window
// system reports in logical units); it becomes a TRect only through one of the named
// roundings, so that every place that drops the fraction says how.

#include <QPoint>
#include <QRect>
#include <QSize>

struct TPoint {
  int X = 0;
  int Y = 0;

  constexpr TPoint() = default;
  constexpr TPoint(int x, int y) : X(x), Y(y) {}

  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int Width = 0;
  int Height = 0;

  constexpr TSize() = default;
  constexpr TSize(int width, int height) : Width(width), Height(height) {}

  constexpr bool IsEmpty() const { return Width <= 0 || Height <= 0; }

  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;  // exclusive
  int Bottom = 0; // exclusive

  constexpr TRect() = default;
  constexpr TRect(int left, int top, int right, int bottom)
      : Left(left), Top(top), Right(right), Bottom(bottom) {}
  constexpr TRect(TPoint topLeft, TSize size)
      : Left(topLeft.X), Top(topLeft.Y), Right(topLeft.X + size.Width),
        Bottom(topLeft.Y + size.Height) {}
  // The rectangle of the given size whose top-left corner is (left, top).
  static constexpr TRect Bounds(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
  }

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr TSize Size() const { return {Width(), Height()}; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }

  // True when the rectangle covers no pixel (also for inverted edges).
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  // Whether the pixel at the point lies inside; the right and bottom edges are outside.
  constexpr bool Contains(TPoint point) const {
    return point.X >= Left && point.X < Right && point.Y >= Top && point.Y < Bottom;
  }
  // Whether the two rectangles share at least one pixel.
  constexpr bool IntersectsWith(const TRect& other) const { return !Intersect(other).IsEmpty(); }

  // The pixels both rectangles cover; {0, 0, 0, 0} when they share none.
  constexpr TRect Intersect(const TRect& other) const {
    const TRect common{Left > other.Left ? Left : other.Left, Top > other.Top ? Top : other.Top,
                       Right < other.Right ? Right : other.Right,
                       Bottom < other.Bottom ? Bottom : other.Bottom};
    return common.IsEmpty() ? TRect() : common;
  }
  // The smallest rectangle covering both; an empty rectangle does not count, and two
  // empty ones give {0, 0, 0, 0}.
  constexpr TRect Union(const TRect& other) const {
    if (other.IsEmpty())
      return IsEmpty() ? TRect() : *this;
    if (IsEmpty())
      return other;
    return {Left < other.Left ? Left : other.Left, Top < other.Top ? Top : other.Top,
            Right > other.Right ? Right : other.Right,
            Bottom > other.Bottom ? Bottom : other.Bottom};
  }

  // Moves the rectangle by (dx, dy), keeping its size.
  constexpr void Offset(int dx, int dy) {
    Left += dx;
    Right += dx;
    Top += dy;
    Bottom += dy;
  }
  constexpr void Offset(TPoint delta) { Offset(delta.X, delta.Y); }
  // Grows every edge outwards by dx horizontally and dy vertically (negative shrinks).
  constexpr void Inflate(int dx, int dy) {
    Left -= dx;
    Right += dx;
    Top -= dy;
    Bottom += dy;
  }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// How a fractional coordinate becomes a whole pixel. Each rule depends on nothing but the
// value (never on the floating-point rounding direction set at run time). NaN gives 0 and
// values beyond int are clamped to its range.
enum TPixelRounding {
  prHalfEven, // to nearest, a tie to the even neighbour: 0.5 -> 0, 1.5 -> 2, -2.5 -> -2
  prHalfAway, // to nearest, a tie away from zero: 0.5 -> 1, -0.5 -> -1
  prCeiling,  // toward plus infinity: 0.1 -> 1, -0.9 -> 0
};

int RoundHalfEven(double value);
int RoundHalfAway(double value);
int RoundCeiling(double value);
int RoundPixel(double value, TPixelRounding rounding);

struct TRectF {
  double Left = 0;
  double Top = 0;
  double Right = 0;  // exclusive
  double Bottom = 0; // exclusive

  constexpr TRectF() = default;
  constexpr TRectF(double left, double top, double right, double bottom)
      : Left(left), Top(top), Right(right), Bottom(bottom) {}
  constexpr explicit TRectF(const TRect& rect)
      : Left(rect.Left), Top(rect.Top), Right(rect.Right), Bottom(rect.Bottom) {}
  static constexpr TRectF Bounds(double left, double top, double width, double height) {
    return {left, top, left + width, top + height};
  }

  constexpr double Width() const { return Right - Left; }
  constexpr double Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return !(Right > Left && Bottom > Top); }

  // Every edge rounded by the one rule.
  TRect Round(TPixelRounding rounding) const;

  friend constexpr bool operator==(const TRectF&, const TRectF&) = default;
};

// Conversions at the view boundary. QRect keeps inclusive right() and bottom(), so only
// its position and size are used: an empty TRect becomes a QRect with zero (or negative)
// width or height, and the round trip is exact either way.
QPoint ToQPoint(TPoint point);
TPoint FromQPoint(const QPoint& point);
QSize ToQSize(TSize size);
TSize FromQSize(const QSize& size);
QRect ToQRect(const TRect& rect);
TRect FromQRect(const QRect& rect);
