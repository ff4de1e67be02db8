#pragma once
// The widgets of the side controls (zoTransSideControls.h) in a dialog's window, made by a
// widget factory of the dialogs' windows: the tab control as a row of tabs (a TTarvoTabControl
// bound to the model's tabs, which refuses the user a change the dialog does not allow) with
// its links at the row's right end and its other children on a page below; the rectangle as a
// panel filled with its colour; the link as underlined text that clicks its model.

#include <cstdint>

class QWidget;

// Adds the factory of the side controls' widgets to the dialogs' windows; once, however often
// it is called.
void AddSideControlWidgets();
// The background of a window or panel in a 32-bit ARGB colour; 0 leaves the style's.
void SetFillColor(QWidget& widget, uint32_t color);
