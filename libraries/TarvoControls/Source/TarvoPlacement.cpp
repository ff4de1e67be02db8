#include "libraries/TarvoControls/Source/TarvoPlacement.h"

std::optional<TRect> PlacementReference(TFormPosition position,
                                        const std::optional<TRect>& referenceForm,
                                        bool referenceVisible, bool minimized,
                                        const IScreens& screens) {
  if (!referenceForm)
    return std::nullopt;
  switch (position) {
  case poDesktopCenter:
    return screens.DisplayOf(*referenceForm).WorkArea;
  case poMainFormCenter:
    if (referenceVisible && !minimized)
      return *referenceForm;
    return screens.DisplayOf(*referenceForm).WorkArea;
  default:
    return std::nullopt;
  }
}

TRect CentredPlace(const TRect& reference, TSize size, const IScreens& screens) {
  int left = (reference.Left + reference.Right - size.Width) / 2;
  int top = (reference.Top + reference.Bottom - size.Height) / 2;
  const TRect work = screens.DisplayOf(reference).WorkArea;
  if (left + size.Width > work.Right)
    left = work.Right - size.Width;
  if (top + size.Height > work.Bottom)
    top = work.Bottom - size.Height;
  if (left < work.Left)
    left = work.Left;
  if (top < work.Top)
    top = work.Top;
  return TRect::Bounds(left, top, size.Width, size.Height);
}
