#pragma once
// Keyboard and mouse input as the window models take it: virtual-key numbers of the classic
// keyboard layout (the physical key, whatever the layout types), the character the key typed
// and the shift set. The window layers turn toolkit events into these; IModifierKeys reads
// the keys held down right now.

#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/Geometry.h"

#include <cstdint>
#include <memory>

// Virtual-key numbers. Letters and digits are their upper-case ASCII codes ('A' = 65,
// '0' = 48).
enum : uint16_t {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_CLEAR = 0x0C,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12, // Alt
  VK_PAUSE = 0x13,
  VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21, // Page Up
  VK_NEXT = 0x22,  // Page Down
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_SNAPSHOT = 0x2C,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_HELP = 0x2F,
  VK_LWIN = 0x5B,
  VK_RWIN = 0x5C,
  VK_APPS = 0x5D,
  VK_NUMPAD0 = 0x60, // .. VK_NUMPAD9 = 0x69
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SEPARATOR = 0x6C,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_F1 = 0x70, // .. VK_F24 = 0x87
  VK_NUMLOCK = 0x90,
  VK_SCROLL = 0x91,
  VK_OEM_1 = 0xBA,      // ; :
  VK_OEM_PLUS = 0xBB,   // = +
  VK_OEM_COMMA = 0xBC,  // , <
  VK_OEM_MINUS = 0xBD,  // - _
  VK_OEM_PERIOD = 0xBE, // . >
  VK_OEM_2 = 0xBF,      // / ?
  VK_OEM_3 = 0xC0,      // ` ~
  VK_OEM_4 = 0xDB,      // [ {
  VK_OEM_5 = 0xDC,      // \ |
  VK_OEM_6 = 0xDD,      // ] }
  VK_OEM_7 = 0xDE,      // ' "
};

// The shift set: modifier keys and mouse buttons held, and whether a click is a double one.
using TShiftState = uint16_t;
inline constexpr TShiftState ssShift = 1 << 0;
inline constexpr TShiftState ssAlt = 1 << 1;
inline constexpr TShiftState ssCtrl = 1 << 2;
inline constexpr TShiftState ssLeft = 1 << 3;
inline constexpr TShiftState ssRight = 1 << 4;
inline constexpr TShiftState ssMiddle = 1 << 5;
inline constexpr TShiftState ssDouble = 1 << 6;

struct KeyInput {
  uint16_t vk = 0; // virtual key; 0 for a key without one
  char16_t ch = 0; // the character typed, 0 for none; Ctrl+letter gives 1..26 (Ctrl+C = 3)
  TShiftState shift = 0;

  friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

struct MouseInput {
  TMouseButton button = mbLeft; // the button that changed; mbLeft for moves and wheels
  TShiftState shift = 0;        // with the buttons held and ssDouble on a double click
  TPoint pos;                   // in the receiving widget's pixels
  int wheelDelta = 0;           // wheel turn, 120 a notch, positive away from the user

  friend bool operator==(const MouseInput&, const MouseInput&) = default;
};

// Whether an action runs because of a keyboard short cut: true while the short-cut
// dispatcher runs the action it chose, so that a command can tell a key from a menu click
// (GUI thread only).
bool HandlingShortCut();
// Marks its scope as running an action from a short cut; scopes nest.
class THandlingShortCutScope {
 public:
  THandlingShortCutScope();
  ~THandlingShortCutScope();
  THandlingShortCutScope(const THandlingShortCutScope&) = delete;
  THandlingShortCutScope& operator=(const THandlingShortCutScope&) = delete;

 private:
  bool fPrevious;
};

// The short cut of a key: its virtual key in the low byte and Shift, Ctrl and Alt;
// scNone for a key above 0xFF or without a virtual key.
TShortCut ShortCutOf(const KeyInput& key);
// The virtual key and shift set of a short cut.
uint16_t ShortCutKey(TShortCut shortCut);
TShiftState ShortCutShift(TShortCut shortCut);

class IModifierKeys {
 public:
  IModifierKeys() = default;
  virtual ~IModifierKeys() = default;
  IModifierKeys(const IModifierKeys&) = delete;
  IModifierKeys& operator=(const IModifierKeys&) = delete;

  // Shift, Ctrl, Alt and the mouse buttons held down now.
  virtual TShiftState Current() const = 0;
};

// The installed service; EAssertionFailed when none is.
IModifierKeys& ModifierKeys();
std::unique_ptr<IModifierKeys> SetModifierKeys(std::unique_ptr<IModifierKeys> keys);
