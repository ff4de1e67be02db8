/*
 * Checks a new password and words the result. CheckChangePassword gives only a code, which
 * PasswordCheckText turns into a translated message, so the checks need no translator.
 */
#include "Core/Logon/zoPasswordRules.h"

#include "libraries/TarvoLocale/Source/Translate.h"

#include <algorithm>

// The comparison with the space also refuses tabs and other control characters below it. An empty
// password passes.
bool PasswordCharsValid(const QString& password) {
  return std::all_of(password.begin(), password.end(),
                     [](QChar c) { return c > u' ' && c != u';' && c != u'='; });
}

TPasswordCheck CheckChangePassword(const QString& current, const QString& newPassword,
                                   const QString& repeated) {
  // The first failed check decides: if the current and the new password are both "a b", the
  // repetition is reported, not the space.
  if (newPassword == current)
    return pcRepeatsCurrent;
  if (!PasswordCharsValid(newPassword))
    return pcBadChars;
  if (newPassword != repeated)
    return pcMismatch;
  return pcOk;
}

QString PasswordCheckText(TPasswordCheck check) {
  switch (check) {
  case pcRepeatsCurrent:
    return Translator().Translate(u"Consts", u"PwdRepeat",
                                  QStringLiteral("New password cannot repeat your previous one"));
  case pcBadChars:
    return Translator().Translate(
        u"Consts", u"PwdBadChars",
        QStringLiteral("New password cannot contain spaces or '=' and ';' symbols."));
  case pcMismatch:
    return Translator().Translate(
        u"Consts", u"PwdMismatch",
        QStringLiteral("The entered passwords do not match. Enter the same password twice."));
  // A passed check has no message and gives an empty string.
  case pcOk:
    break;
  }
  return QString();
}
