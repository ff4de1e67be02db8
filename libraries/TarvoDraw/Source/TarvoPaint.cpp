/*
 * Blends two ARGB colours channel by channel in integer arithmetic, either at a step between them
 * or half and half.
 */
#include "libraries/TarvoDraw/Source/TarvoPaint.h"

#include <initializer_list>

namespace {

uint32_t Channel(TAlphaColor color, int shift) {
  return (color >> shift) & 0xFFu;
}

} // namespace

TAlphaColor GradientColor(TAlphaColor color1, TAlphaColor color2, int32_t pos, int32_t max) {
  if (pos < 1 || max < 1)
    return color2;
  if (pos >= max)
    return color1;
  TAlphaColor result = 0xFF000000u;
  for (const int shift : {0, 8, 16}) {
    // Both quotients truncate, so two channels of 100 at step 1 of 3 give 33 + 66 = 99; 64 bits
    // keep channel * pos from overflowing.
    const int64_t value = int64_t(Channel(color1, shift)) * pos / max +
                          int64_t(Channel(color2, shift)) * (max - pos) / max;
    result |= (uint32_t(value) & 0xFFu) << shift;
  }
  return result;
}

TAlphaColor MixColors(TAlphaColor color1, TAlphaColor color2) {
  TAlphaColor result = 0;
  for (const int shift : {0, 8, 16, 24})
    result |= ((Channel(color1, shift) + Channel(color2, shift)) >> 1) << shift;
  return result;
}
