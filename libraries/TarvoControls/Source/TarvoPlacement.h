#pragma once
// Where a window opens: the rules of the base form, over the work areas of the displays
// (screen pixels, exclusive right and bottom edges). The form view feeds them from the
// screens and applies the result; nothing here touches a window.

#include "Platform/Rtl/Geometry.h"

#include <optional>
#include <vector>

// How a form is placed when it is shown. After its first placement a form is
// poDesigned: later shows keep where it is.
enum TFormPosition : uint8_t {
  poDesigned,
  poDefault,
  poScreenCenter, // left to the window system
  poDesktopCenter,
  poMainFormCenter,
};

// The work areas of the displays; the first is the primary display.
class TDisplayAreas {
 public:
  // At least one area; an empty list is taken as one empty display.
  explicit TDisplayAreas(std::vector<TRect> workAreas);

  int Count() const { return int(fAreas.size()); }
  const TRect& WorkArea(int display) const { return fAreas.at(std::size_t(display)); }
  // The display whose work area holds the point; the primary one when none does.
  int DisplayAt(TPoint point) const;
  // The display whose work area shares most pixels with the rectangle (the first of equals);
  // the primary one when none shares any.
  int DisplayOf(const TRect& rect) const;
  const TRect& WorkAreaOf(const TRect& rect) const { return WorkArea(DisplayOf(rect)); }

 private:
  std::vector<TRect> fAreas;
};

// The rectangle a form of `position` is centred on: for poDesktopCenter the work area of
// the display showing the reference form (the owning form, else the main form); for
// poMainFormCenter the main form's bounds while it is visible and this form is not
// minimised, else the work area of its display. None for other positions and without a
// reference form.
std::optional<TRect> PlacementReference(TFormPosition position,
                                        const std::optional<TRect>& referenceForm,
                                        bool referenceVisible, bool minimized,
                                        const TDisplayAreas& displays);

// A form of `size` centred on `reference` (halves truncated toward zero), then kept inside
// the work area of the display that holds `reference`: moved left and up to end inside it,
// then right and down to start inside it, so a form larger than the area keeps its top-left
// corner on the area.
TRect CentredPlace(const TRect& reference, TSize size, const TDisplayAreas& displays);
