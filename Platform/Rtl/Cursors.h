#pragma once
// Cursor identifiers as the window code names them, and ICursorService, which sets the
// cursor the whole application shows (an hourglass over a long operation).

#include <cstdint>
#include <memory>

using TCursor = int16_t;

inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

class ICursorService {
 public:
  ICursorService() = default;
  virtual ~ICursorService() = default;
  ICursorService(const ICursorService&) = delete;
  ICursorService& operator=(const ICursorService&) = delete;

  // The cursor shown over every window; crDefault lets each widget show its own.
  virtual TCursor ScreenCursor() const = 0;
  virtual void SetScreenCursor(TCursor cursor) = 0;
};

// The installed service; EAssertionFailed when none is.
ICursorService& CursorService();
std::unique_ptr<ICursorService> SetCursorService(std::unique_ptr<ICursorService> service);

// Shows `cursor` for the life of the object and then the cursor shown before.
class TScreenCursorScope {
 public:
  explicit TScreenCursorScope(TCursor cursor = crHourGlass);
  ~TScreenCursorScope();
  TScreenCursorScope(const TScreenCursorScope&) = delete;
  TScreenCursorScope& operator=(const TScreenCursorScope&) = delete;

 private:
  TCursor fPrevious;
};
