/*
 * Handles presses and releases of the mouse on the lookup combo's text: a press records in two
 * flags how it began, and the release acts on both flags and then clears them.
 */
#include "libraries/Rvs/Source/Grid/RvsLookupPresentation.h"

#include "libraries/Rvs/Source/Grid/RvsLookup.h"

#include <QMouseEvent>
#include <QPointingDevice>

void TStyledRvsLookupCombo::MouseDown(QMouseEvent* event, bool wasFocused) {
  const QPointingDevice* device = event->pointingDevice();
  fTouchPressed = device != nullptr && device->type() == QInputDevice::DeviceType::TouchScreen;
  // A touch press leaves the focus where it is until the finger lifts.
  if (fTouchPressed && !wasFocused) {
    event->accept();
    return;
  }
  fCombo.EditMousePress(event);
  if (event->button() != Qt::LeftButton)
    return;
  if (!wasFocused || fCombo.Model().Style() == lcsDropDownList) {
    fCombo.selectAll();
    fSelectedByMouse = true;
    fCombo.PullState();
  }
}

void TStyledRvsLookupCombo::MouseUp(QMouseEvent* event) {
  if (fTouchPressed && !fCombo.hasFocus())
    fCombo.setFocus(Qt::MouseFocusReason);
  fCombo.EditMouseRelease(event);
  // Selecting comes after the edit's own release handling, so the click ends with the whole text
  // selected.
  if (fSelectedByMouse)
    fCombo.selectAll();
  fCombo.PullState();
  fTouchPressed = false;
  fSelectedByMouse = false;
}
