/*
 * Stores a coordinate pair, cuts new values to the range of their axis and reports through
 * OnChange, which may be empty. The setters leave without a notice when handed the value already
 * stored.
 */
#include "libraries/TarvoControls/Source/Location.h"

#include <algorithm>

int TRange::Apply(int value) const {
  // Min < Max also meets what std::clamp requires: 1..128 turns 200 into 128 and 0 into 1, while
  // 5..5 changes nothing.
  if (Min < Max)
    return std::clamp(value, Min, Max);
  return value;
}

void TLocation::Changed() {
  if (OnChange)
    OnChange();
}

void TLocation::SetX(int value) {
  if (value == fX)
    return;
  fX = fRangeX.Apply(value);
  Changed();
}

void TLocation::SetY(int value) {
  if (value == fY)
    return;
  fY = fRangeY.Apply(value);
  Changed();
}

void TLocation::SetAsPoint(TPoint value) {
  if (value == AsPoint())
    return;
  fX = fRangeX.Apply(value.X);
  fY = fRangeY.Apply(value.Y);
  Changed();
}

void TLocation::SetRangeX(int min, int max) {
  fRangeX = {min, max};
  // Through the setter, which skips an unchanged value: clamp the stored one directly.
  const int clamped = fRangeX.Apply(fX);
  if (clamped != fX) {
    fX = clamped;
    Changed();
  }
}

void TLocation::SetRangeY(int min, int max) {
  fRangeY = {min, max};
  const int clamped = fRangeY.Apply(fY);
  if (clamped != fY) {
    fY = clamped;
    Changed();
  }
}

void TLocation::Assign(const TLocation& source) {
  if (fX == source.fX && fY == source.fY)
    return;
  fRangeX = source.fRangeX;
  fRangeY = source.fRangeY;
  fX = source.fX;
  fY = source.fY;
  Changed();
}
