#pragma once
// Drawing types the grid painters share, and two colour helpers. Colours are 32-bit ARGB
// (alpha in the top byte).

#include <cstdint>

using TAlphaColor = uint32_t;

enum TTarvoDrawPlace { tdpSpace, tdpGripper, tdpIndex };

enum TTarvoDrawState : uint8_t {
  tdsDisable,
  tdsHotOver,
  tdsFocused,
  tdsCurrent,
  tdsPressed,
  tdsRowOver,
  tdsSkipRendering,
};
// A set of TTarvoDrawState, bit (1 << state).
using TTarvoDrawStates = uint8_t;
constexpr TTarvoDrawStates DrawStateBit(TTarvoDrawState state) {
  return TTarvoDrawStates(1u << state);
}

// The painting call the grid makes; the grid painter implements it.
class ITarvoPainter {
 public:
  virtual ~ITarvoPainter() = default;
  virtual void Paint(void* canvas, TTarvoDrawPlace place, TTarvoDrawStates states) = 0;
};

// Step `pos` of `max` from color2 (pos 0) to color1 (pos max): each colour channel is
// c1 * pos / max + c2 * (max - pos) / max, each quotient truncated; alpha 255. color2 when
// pos or max is below 1, color1 when pos >= max.
TAlphaColor GradientColor(TAlphaColor color1, TAlphaColor color2, int32_t pos, int32_t max);
// The average of each of the four channels, alpha included (halves truncated).
TAlphaColor MixColors(TAlphaColor color1, TAlphaColor color2);
