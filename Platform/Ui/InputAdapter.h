#pragma once
// Qt's key and mouse events as the window models take them (KeyInput, MouseInput of
// Platform/Rtl/Input.h), and short cuts as Qt key sequences for display.
//
// The virtual key names the physical key of the classic layout: on a Russian layout the key
// that types "с" is 'C', so Ctrl+C works whatever the active layout. The character comes from
// the event's text (Cyrillic included); Ctrl with a letter gives its control character
// (Ctrl+C is 3) also where the window system reports the bare letter.

#include "Platform/Rtl/Input.h"

#include <QKeySequence>
#include <Qt>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// The virtual key of a Qt key code; 0 when it has none. Qt::KeypadModifier picks the
// number-pad keys.
uint16_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

KeyInput KeyInputOf(const QKeyEvent& event);
// Presses, releases, double clicks and moves.
MouseInput MouseInputOf(const QMouseEvent& event);
MouseInput MouseInputOf(const QWheelEvent& event);

// The key sequence that shows a short cut (an empty one for scNone or an unknown key).
QKeySequence ToQKeySequence(TShortCut shortCut);
// The short cut's text as menus show it, e.g. "Ctrl+C"; empty for scNone.
QString ShortCutToText(TShortCut shortCut);
