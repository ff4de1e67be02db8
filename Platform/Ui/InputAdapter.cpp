/*
 * Translates Qt input events into KeyInput and MouseInput values, and short cuts back into Qt key
 * sequences for display. VirtualKeyOf tries the number pad, the ranges where codes run in step,
 * the special-key table and last the Cyrillic table; KeyInputOf adds the shift state and the
 * character to its result. ToQKeySequence searches the same special-key table in the other
 * direction, so a change there affects both input and display. Nothing here keeps state between
 * calls.
 */
#include "Platform/Ui/InputAdapter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <array>
#include <utility>

namespace {

// The keys of the Russian layout by the classic key they sit on; Qt reports a Cyrillic
// letter as its upper-case code point.
constexpr std::array<std::pair<char16_t, uint16_t>, 33> kCyrillicKeys = {{
    {u'Й', 'Q'},          {u'Ц', 'W'},           {u'У', 'E'},      {u'К', 'R'}, {u'Е', 'T'},
    {u'Н', 'Y'},          {u'Г', 'U'},           {u'Ш', 'I'},      {u'Щ', 'O'}, {u'З', 'P'},
    {u'Х', VK_OEM_4},     {u'Ъ', VK_OEM_6},      {u'Ф', 'A'},      {u'Ы', 'S'}, {u'В', 'D'},
    {u'А', 'F'},          {u'П', 'G'},           {u'Р', 'H'},      {u'О', 'J'}, {u'Л', 'K'},
    {u'Д', 'L'},          {u'Ж', VK_OEM_1},      {u'Э', VK_OEM_7}, {u'Я', 'Z'}, {u'Ч', 'X'},
    {u'С', 'C'},          {u'М', 'V'},           {u'И', 'B'},      {u'Т', 'N'}, {u'Ь', 'M'},
    {u'Б', VK_OEM_COMMA}, {u'Ю', VK_OEM_PERIOD}, {u'Ё', VK_OEM_3},
}};

// One row serves both directions: VirtualKeyOf searches by QtKey, ToQKeySequence by Vk. Qt keys
// may share a virtual key, as Return and Enter do; since Return stands first, a short cut on
// VK_RETURN is shown with it.
struct TKeyPair {
  int QtKey;
  uint16_t Vk;
};

// Keys outside the ranges handled by arithmetic below. The first entry of a virtual key is
// the Qt key that shows it.
constexpr TKeyPair kSpecialKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    // Shifted digits of the US layout.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// The number pad's own keys; the navigation keys of the pad count as the plain ones.
uint16_t KeypadKey(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return uint16_t(VK_NUMPAD0 + (qtKey - Qt::Key_0));
  switch (qtKey) {
  case Qt::Key_Asterisk:
    return VK_MULTIPLY;
  case Qt::Key_Plus:
    return VK_ADD;
  case Qt::Key_Minus:
    return VK_SUBTRACT;
  case Qt::Key_Slash:
    return VK_DIVIDE;
  // The pad's decimal key types a point or a comma depending on the layout; both mean the same
  // key.
  case Qt::Key_Period:
  case Qt::Key_Comma:
    return VK_DECIMAL;
  default:
    // Zero sends the caller on to the plain tables, which is how the pad's Enter and Home are
    // found.
    return 0;
  }
}

bool IsLetterKey(uint16_t vk) {
  return vk >= 'A' && vk <= 'Z';
}

} // namespace

uint16_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  // The pad has to be tried first: its 7 has the same Qt code as the top-row 7, and its asterisk
  // would otherwise be found in the table as the shifted '8'.
  if (modifiers & Qt::KeypadModifier)
    if (const uint16_t vk = KeypadKey(qtKey))
      return vk;
  // Qt's codes for these keys are the ASCII ones, as are the virtual keys, so the value passes
  // unchanged.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return uint16_t(qtKey);
  // Both sets number the function keys in sequence: F5 is four past F1 in each.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return uint16_t(VK_F1 + (qtKey - Qt::Key_F1));
  for (const TKeyPair& pair : kSpecialKeys)
    if (pair.QtKey == qtKey)
      return pair.Vk;
  // Reached only by keys not found above. Either case of the letter matches, so both forms of 'Ф'
  // give 'A'.
  for (const auto& [letter, vk] : kCyrillicKeys)
    if (int(letter) == qtKey || int(QChar(letter).toLower().unicode()) == qtKey)
      return vk;
  return 0;
}

// Meta and the extra mouse buttons have no bit here and are dropped. Key events leave `buttons` at
// its default, so their state holds modifiers only.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState shift = 0;
  if (modifiers & Qt::ShiftModifier)
    shift |= ssShift;
  if (modifiers & Qt::ControlModifier)
    shift |= ssCtrl;
  if (modifiers & Qt::AltModifier)
    shift |= ssAlt;
  if (buttons & Qt::LeftButton)
    shift |= ssLeft;
  if (buttons & Qt::RightButton)
    shift |= ssRight;
  if (buttons & Qt::MiddleButton)
    shift |= ssMiddle;
  return shift;
}

KeyInput KeyInputOf(const QKeyEvent& event) {
  KeyInput input;
  input.vk = VirtualKeyOf(event.key(), event.modifiers());
  input.shift = ShiftStateOf(event.modifiers());
  const QString text = event.text();
  // Ctrl+Z gives 90 - 65 + 1 = 26, whatever text the event carries. Ctrl together with Alt is left
  // to the text branch, because AltGr can arrive as that pair and type a real character.
  if ((input.shift & ssCtrl) && !(input.shift & ssAlt) && IsLetterKey(input.vk)) {
    input.ch = char16_t(input.vk - 'A' + 1);
  } else if (text.size() == 1) {
    // A lone surrogate is no character; DEL and the other control codes are keys, not text,
    // except the four that the classic key handling types.
    const char16_t ch = text[0].unicode();
    // These virtual keys equal the ASCII control codes 8, 9, 13 and 27, so they can be compared
    // with a character.
    const bool typedControl = ch == VK_BACK || ch == VK_TAB || ch == VK_RETURN || ch == VK_ESCAPE;
    if ((ch >= 0x20 && ch != 0x7F && !QChar::isSurrogate(ch)) || typedControl)
      input.ch = ch;
  }
  return input;
}

MouseInput MouseInputOf(const QMouseEvent& event) {
  MouseInput input;
  switch (event.button()) {
  case Qt::RightButton:
    input.button = mbRight;
    break;
  case Qt::MiddleButton:
    input.button = mbMiddle;
    break;
  // A move has no button of its own and also ends up here as mbLeft; only `shift` tells which
  // buttons are held during it.
  default:
    input.button = mbLeft;
    break;
  }
  // Qt lists the buttons held after the event, so a press of the left button includes ssLeft and
  // its release does not.
  input.shift = ShiftStateOf(event.modifiers(), event.buttons());
  if (event.type() == QEvent::MouseButtonDblClick)
    input.shift |= ssDouble;
  // The position is relative to the receiving widget and rounded to whole pixels.
  input.pos = FromQPoint(event.position().toPoint());
  return input;
}

MouseInput MouseInputOf(const QWheelEvent& event) {
  MouseInput input;
  input.shift = ShiftStateOf(event.modifiers(), event.buttons());
  input.pos = FromQPoint(event.position().toPoint());
  // Only vertical turning counts. Qt measures in eighths of a degree, so a usual 15-degree notch
  // is 120, positive when turned away from the user.
  input.wheelDelta = event.angleDelta().y();
  return input;
}

QKeySequence ToQKeySequence(TShortCut shortCut) {
  const uint16_t vk = ShortCutKey(shortCut);
  int qtKey = 0;
  // The reverse of VirtualKeyOf: ranges and pad keys by arithmetic, the rest from the table.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
    qtKey = vk;
  else if (vk >= VK_F1 && vk <= VK_F1 + 23)
    qtKey = Qt::Key_F1 + (vk - VK_F1);
  else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
    qtKey = Qt::Key_0 + (vk - VK_NUMPAD0);
  else if (vk == VK_MULTIPLY)
    qtKey = Qt::Key_Asterisk;
  else if (vk == VK_ADD)
    qtKey = Qt::Key_Plus;
  else if (vk == VK_SUBTRACT)
    qtKey = Qt::Key_Minus;
  else if (vk == VK_DIVIDE)
    qtKey = Qt::Key_Slash;
  else if (vk == VK_DECIMAL)
    qtKey = Qt::Key_Period;
  else
    for (const TKeyPair& pair : kSpecialKeys)
      if (pair.Vk == vk) {
        // The first row wins, so VK_OEM_PLUS is shown as "=" and VK_TAB as Tab, not Backtab.
        qtKey = pair.QtKey;
        break;
      }
  // Modifiers without a known key show nothing at all.
  if (qtKey == 0)
    return {};
  Qt::KeyboardModifiers modifiers;
  if (shortCut & scShift)
    modifiers |= Qt::ShiftModifier;
  if (shortCut & scCtrl)
    modifiers |= Qt::ControlModifier;
  if (shortCut & scAlt)
    modifiers |= Qt::AltModifier;
  // The pad's digits and operators lie in this range; the flag keeps Ctrl with the pad's 5
  // distinct from Ctrl with the top-row 5.
  if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE)
    modifiers |= Qt::KeypadModifier;
  return QKeySequence(QKeyCombination(modifiers, Qt::Key(qtKey)));
}

QString ShortCutToText(TShortCut shortCut) {
  // NativeText follows the platform's notation and Qt's translations, so the result can differ
  // between systems.
  return ToQKeySequence(shortCut).toString(QKeySequence::NativeText);
}
