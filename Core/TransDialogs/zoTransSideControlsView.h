#pragma once
// The widgets of the side controls (zoTransSideControls.h) in a dialog's window: the tab
// control as a row of tabs (a TTarvoTabControl bound to the model's tabs, which refuses the
// user a change the dialog does not allow) with its links at the row's right end and its other
// children on a page below; the rectangle as a panel filled with its colour; the link as
// underlined text that clicks its model.
//
// The dialog's window asks BuildSideControl first for every control model; SyncSideControl
// after its own update of a widget.

#include <cstdint>
#include <functional>

class QWidget;
class TTransControl;

using TBuildControlWidget = std::function<QWidget*(TTransControl* control, QWidget* parent)>;

// Whether the control is a tab control, rectangle or link.
bool IsSideControl(const TTransControl* control);
// The widget of a tab control, rectangle or link; null for any other control. `build` makes
// the widgets of the control's children.
QWidget* BuildSideControl(TTransControl* control, QWidget* parent,
                          const TBuildControlWidget& build);
// Brings the widget of a side control up to its model (nothing for other controls).
void SyncSideControl(TTransControl* control, QWidget* widget);
// The background of a window or panel in a 32-bit ARGB colour; 0 leaves the style's.
void SetFillColor(QWidget& widget, uint32_t color);
