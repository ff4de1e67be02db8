#pragma once
// The lookup combo's mouse handling of its text: a click on an unfocused combo, or any click
// on a list-only combo, selects the whole text (a click elsewhere places the caret as in any
// edit); a touch press takes the focus only on release. Opening the list on a click is the
// combo's own rule, not this.

class QMouseEvent;
class TCustomRvsLookupCombo;

class TStyledRvsLookupCombo {
 public:
  explicit TStyledRvsLookupCombo(TCustomRvsLookupCombo& combo) : fCombo(combo) {}

  // Runs the edit's own press handling with the rules above; `wasFocused` is the focus
  // before the press.
  void MouseDown(QMouseEvent* event, bool wasFocused);
  void MouseUp(QMouseEvent* event);
  bool TouchPressed() const { return fTouchPressed; }

 private:
  TCustomRvsLookupCombo& fCombo;
  bool fTouchPressed = false;
  bool fSelectedByMouse = false;
};
