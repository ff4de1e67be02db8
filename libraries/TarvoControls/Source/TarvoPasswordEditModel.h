#pragma once
// The rule of the password field's eye button, without a widget: the eye (which shows the
// text while it is held) is offered only while the field has the focus and holds text that
// has not been committed. Text that was there when the field was left, committed or refused a
// paste stays hidden until the field is emptied.

#include <QString>

class TPasswordEditModel {
 public:
  // Leaving the field, committing its text, or a refused paste: the text present now can no
  // longer be shown; back to password mode.
  void HidePassword();
  // The text changed. Emptying the field lifts the lock. Text that arrives while the field
  // is not focused (set by the program, e.g. a stored password) is locked at once.
  void ProcessChanging(const QString& text);
  // Focus changes do not offer the eye by themselves; the next change of the text does.
  void SetFocused(bool focused);

  bool EyeVisible() const { return fEyeVisible; }
  // False while the eye is held on unlocked text.
  bool PasswordMode() const { return fPasswordMode; }
  // The eye pressed or released; ignored while the eye is not offered.
  void SetRevealed(bool revealed);
  bool EyeDisabled() const { return fDisableEye; }

 private:
  void UpdateEye();

  bool fDisableEye = false;
  bool fFocused = false;
  bool fEmpty = true;
  bool fEyeVisible = false;
  bool fPasswordMode = true;
};
