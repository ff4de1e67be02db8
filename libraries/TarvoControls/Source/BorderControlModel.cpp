#include "libraries/TarvoControls/Source/BorderControlModel.h"

bool IsOnFrame(TPoint point, TSize size, const TPadding& padding) {
  const TRect outer(0, 0, size.Width, size.Height);
  const TRect inner(padding.Left, padding.Top, size.Width - padding.Right,
                    size.Height - padding.Bottom);
  return outer.Contains(point) && !inner.Contains(point);
}

TSizingZone HitTestZone(TPoint point, TSize size, const TPadding& padding) {
  const int w = size.Width;
  const int h = size.Height;
  const int l = padding.Left;
  const int t = padding.Top;
  const int r = padding.Right;
  const int b = padding.Bottom;
  struct TZoneRect {
    TRect Rect;
    TSizingZone Zone;
  };
  const TZoneRect zones[] = {
      {{0, 0, l, t}, {htpLeftTopCorner, crSizeNWSE}},
      {{0, h - b, l, h}, {htpLeftBottomCorner, crSizeNESW}},
      {{w - r, 0, w, t}, {htpRightTopCorner, crSizeNESW}},
      {{w - r, h - b, w, h}, {htpRightBottomCorner, crSizeNWSE}},
      {{0, t, l, h - b}, {htpLeftSide, crSizeWE}},
      {{w - r, t, w, h - b}, {htpRightSide, crSizeWE}},
      {{l, 0, w - r, t}, {htpTopSide, crSizeNS}},
      {{l, h - b, w - r, h}, {htpBottomSide, crSizeNS}},
  };
  for (const TZoneRect& zone : zones)
    if (zone.Rect.Contains(point))
      return zone.Zone;
  return {};
}

TRect ResizeBounds(THitTestPressed zone, TPoint delta, TRect rect) {
  switch (zone) {
  case htpLeftTopCorner:
    rect.Left += delta.X;
    rect.Top += delta.Y;
    break;
  case htpLeftBottomCorner:
    rect.Left += delta.X;
    rect.Bottom += delta.Y;
    break;
  case htpRightTopCorner:
    rect.Top += delta.Y;
    rect.Right += delta.X;
    break;
  case htpRightBottomCorner:
    rect.Right += delta.X;
    rect.Bottom += delta.Y;
    break;
  case htpLeftSide:
    rect.Left += delta.X;
    break;
  case htpTopSide:
    rect.Top += delta.Y;
    break;
  case htpRightSide:
    rect.Right += delta.X;
    break;
  case htpBottomSide:
    rect.Bottom += delta.Y;
    break;
  case htpNone:
    break;
  }
  return rect;
}

bool MovesLeftEdge(THitTestPressed zone) {
  return zone == htpLeftTopCorner || zone == htpLeftBottomCorner || zone == htpLeftSide;
}

bool MovesTopEdge(THitTestPressed zone) {
  return zone == htpLeftTopCorner || zone == htpRightTopCorner || zone == htpTopSide;
}

TRect WithSize(const TRect& rect, TSize size, bool keepRight, bool keepBottom) {
  const int left = keepRight ? rect.Right - size.Width : rect.Left;
  const int top = keepBottom ? rect.Bottom - size.Height : rect.Top;
  return TRect::Bounds(left, top, size.Width, size.Height);
}
