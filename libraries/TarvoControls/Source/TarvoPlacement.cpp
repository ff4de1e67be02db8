#include "libraries/TarvoControls/Source/TarvoPlacement.h"

#include <utility>

namespace {

long long Area(const TRect& rect) {
  return rect.IsEmpty() ? 0 : static_cast<long long>(rect.Width()) * rect.Height();
}

} // namespace

TDisplayAreas::TDisplayAreas(std::vector<TRect> workAreas) : fAreas(std::move(workAreas)) {
  if (fAreas.empty())
    fAreas.emplace_back();
}

int TDisplayAreas::DisplayAt(TPoint point) const {
  for (int i = 0; i < Count(); ++i)
    if (WorkArea(i).Contains(point))
      return i;
  return 0;
}

int TDisplayAreas::DisplayOf(const TRect& rect) const {
  int best = 0;
  long long bestArea = 0;
  for (int i = 0; i < Count(); ++i) {
    const long long area = Area(WorkArea(i).Intersect(rect));
    if (area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  return best;
}

std::optional<TRect> PlacementReference(TFormPosition position,
                                        const std::optional<TRect>& referenceForm,
                                        bool referenceVisible, bool minimized,
                                        const TDisplayAreas& displays) {
  if (!referenceForm)
    return std::nullopt;
  switch (position) {
  case poDesktopCenter:
    return displays.WorkAreaOf(*referenceForm);
  case poMainFormCenter:
    if (referenceVisible && !minimized)
      return *referenceForm;
    return displays.WorkAreaOf(*referenceForm);
  default:
    return std::nullopt;
  }
}

TRect CentredPlace(const TRect& reference, TSize size, const TDisplayAreas& displays) {
  int left = (reference.Left + reference.Right - size.Width) / 2;
  int top = (reference.Top + reference.Bottom - size.Height) / 2;
  const TRect& work = displays.WorkAreaOf(reference);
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
