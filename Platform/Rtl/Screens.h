#pragma once
// IScreens: the displays as the placement rules see them. The window layers install the
// implementation over the window system; headless code and tests install their own.

#include "Platform/Rtl/Geometry.h"

#include <memory>

struct TDisplay {
  int Index = -1; // position in the service's list; -1 when there is no display at all
  TRect Bounds;   // the whole display in virtual-desktop pixels
  TRect WorkArea; // Bounds less task bars and docks
  bool Primary = false;
  double Scale = 1; // device pixels per logical pixel

  friend bool operator==(const TDisplay&, const TDisplay&) = default;
};

class IScreens {
 public:
  IScreens() = default;
  virtual ~IScreens() = default;
  IScreens(const IScreens&) = delete;
  IScreens& operator=(const IScreens&) = delete;

  virtual int DisplayCount() const = 0;
  // Display `index`, 0 <= index < DisplayCount().
  virtual TDisplay Display(int index) const = 0;

  // The primary display: the one marked primary, else the first; a default TDisplay
  // (Index -1, empty rectangles) when there are none.
  TDisplay Primary() const;
  // The display whose bounds hold the point; the primary when none does.
  TDisplay ScreenAt(TPoint point) const;
  // The display that shares the most pixels with the rectangle (the first of equals); the
  // primary when the rectangle meets none or is empty.
  TDisplay DisplayOf(const TRect& rect) const;
};

// The installed service; EAssertionFailed when none is.
IScreens& Screens();
// Installs a service and returns the one it replaces (nullptr uninstalls). GUI thread.
std::unique_ptr<IScreens> SetScreens(std::unique_ptr<IScreens> screens);
