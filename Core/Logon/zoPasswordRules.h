#pragma once
// The checks of a new password before it is sent, in the order the dialogs make them.

#include <QString>

enum TPasswordCheck : uint8_t {
  pcOk,
  pcRepeatsCurrent, // "PwdRepeat"
  pcBadChars,       // "PwdBadChars"
  pcMismatch        // "PwdMismatch"
};

// Every character above the space and neither ";" nor "=".
bool PasswordCharsValid(const QString& password);
// The change of one's own password: equal to the current one, then the characters, then the
// repetition.
TPasswordCheck CheckChangePassword(const QString& current, const QString& newPassword,
                                   const QString& repeated);
// The message of a failed check (section "Consts").
QString PasswordCheckText(TPasswordCheck check);
