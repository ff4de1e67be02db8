#pragma once
// A persistent integer point with optional ranges: the snapping distances and grid steps of
// the window system and a window's pending position.

#include "Platform/Rtl/Geometry.h"

#include <functional>

// (0, 0) is unlimited; Min < Max clamps; any other Min >= Max leaves values as they are.
struct TRange {
  int Min = 0;
  int Max = 0;

  int Apply(int value) const;
  friend constexpr bool operator==(const TRange&, const TRange&) = default;
};

class TLocation {
 public:
  TLocation() = default;
  TLocation(int x, int y) : fX(x), fY(y) {}

  int X() const { return fX; }
  int Y() const { return fY; }
  void SetX(int value);
  void SetY(int value);
  TPoint AsPoint() const { return {fX, fY}; }
  // Both coordinates, clamped, with one OnChange.
  void SetAsPoint(TPoint value);

  const TRange& RangeX() const { return fRangeX; }
  const TRange& RangeY() const { return fRangeY; }
  // Stores the range and re-applies it to the current coordinate.
  void SetRangeX(int min, int max);
  void SetRangeY(int min, int max);

  // Equal coordinates change nothing, ranges included; otherwise ranges and coordinates are
  // copied as they stand and OnChange fires.
  void Assign(const TLocation& source);

  std::function<void()> OnChange;

 private:
  void Changed();

  int fX = 0;
  int fY = 0;
  TRange fRangeX;
  TRange fRangeY;
};
