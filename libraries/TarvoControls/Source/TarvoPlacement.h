#pragma once
// Where a window opens: the rules of the base form, over the displays of IScreens (screen
// pixels, exclusive right and bottom edges; a rectangle's display is the one it shares most
// pixels with). The form view applies the result; nothing here touches a window.

#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/Screens.h"

#include <cstdint>
#include <optional>

// How a form is placed when it is shown. After its first placement a form is
// poDesigned: later shows keep where it is.
enum TFormPosition : uint8_t {
  poDesigned,
  poDefault,
  poScreenCenter, // left to the window system
  poDesktopCenter,
  poMainFormCenter,
};

// The rectangle a form of `position` is centred on: for poDesktopCenter the work area of
// the display showing the reference form (the owning form, else the main form); for
// poMainFormCenter the main form's bounds while it is visible and this form is not
// minimised, else the work area of its display. None for other positions and without a
// reference form.
std::optional<TRect> PlacementReference(TFormPosition position,
                                        const std::optional<TRect>& referenceForm,
                                        bool referenceVisible, bool minimized,
                                        const IScreens& screens);

// A form of `size` centred on `reference` (halves truncated toward zero), then kept inside
// the work area of the display that holds `reference`: moved left and up to end inside it,
// then right and down to start inside it, so a form larger than the area keeps its top-left
// corner on the area.
TRect CentredPlace(const TRect& reference, TSize size, const IScreens& screens);
