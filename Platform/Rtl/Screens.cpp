#include "Platform/Rtl/Screens.h"

#include "Platform/Rtl/Exception.h"

namespace {

std::unique_ptr<IScreens>& Installed() {
  static std::unique_ptr<IScreens> screens;
  return screens;
}

int64_t Area(const TRect& rect) {
  return rect.IsEmpty() ? 0 : int64_t(rect.Width()) * rect.Height();
}

} // namespace

TDisplay IScreens::Primary() const {
  const int count = DisplayCount();
  for (int i = 0; i < count; ++i) {
    TDisplay display = Display(i);
    if (display.Primary)
      return display;
  }
  return count > 0 ? Display(0) : TDisplay();
}

TDisplay IScreens::ScreenAt(TPoint point) const {
  const int count = DisplayCount();
  for (int i = 0; i < count; ++i) {
    TDisplay display = Display(i);
    if (display.Bounds.Contains(point))
      return display;
  }
  return Primary();
}

TDisplay IScreens::DisplayOf(const TRect& rect) const {
  int64_t best = 0;
  TDisplay found;
  const int count = DisplayCount();
  for (int i = 0; i < count; ++i) {
    TDisplay display = Display(i);
    const int64_t shared = Area(display.Bounds.Intersect(rect));
    if (shared > best) {
      best = shared;
      found = display;
    }
  }
  return best > 0 ? found : Primary();
}

IScreens& Screens() {
  IScreens* screens = Installed().get();
  check(screens != nullptr, "No screen service is installed");
  return *screens;
}

std::unique_ptr<IScreens> SetScreens(std::unique_ptr<IScreens> screens) {
  std::unique_ptr<IScreens> previous = std::move(Installed());
  Installed() = std::move(screens);
  return previous;
}
