#pragma once
// The rules of a control that is moved by its body and resized by the strips of its padding:
// which strip a point is on, the cursor shown there, and how a drag moves the edges. All in
// the control's own pixels (sizing zones) or in one common coordinate system (bounds).

#include "Platform/Rtl/Cursors.h"
#include "Platform/Rtl/Geometry.h"

#include <cstdint>

// The widths of the four strips of a control's frame.
struct TPadding {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  friend constexpr bool operator==(const TPadding&, const TPadding&) = default;
};

enum THitTestPressed : uint8_t {
  htpNone,
  htpLeftTopCorner,
  htpLeftBottomCorner,
  htpRightTopCorner,
  htpRightBottomCorner,
  htpLeftSide,
  htpTopSide,
  htpRightSide,
  htpBottomSide,
};

// True when `point` lies in [0, W) x [0, H) but not in the inner rectangle inside the
// padding; left and top edges belong to a rectangle, right and bottom edges do not.
bool IsOnFrame(TPoint point, TSize size, const TPadding& padding);

struct TSizingZone {
  THitTestPressed Zone = htpNone;
  TCursor Cursor = crDefault;
};

// The sizing zone under `point` (corners first, then the left and right sides, then the top
// and bottom), with its cursor; htpNone and the default cursor off the frame.
TSizingZone HitTestZone(TPoint point, TSize size, const TPadding& padding);

// Moves only the edges that `zone` names by `delta`; htpNone leaves the rectangle as it is.
TRect ResizeBounds(THitTestPressed zone, TPoint delta, TRect rect);

// Whether the zone moves the left (or top) edge: a size limit then keeps the right (or
// bottom) edge in place instead of the left (top) one.
bool MovesLeftEdge(THitTestPressed zone);
bool MovesTopEdge(THitTestPressed zone);

// `rect` resized to `size`, keeping the right edge when `keepRight` (else the left one) and
// the bottom edge when `keepBottom` (else the top one).
TRect WithSize(const TRect& rect, TSize size, bool keepRight, bool keepBottom);
