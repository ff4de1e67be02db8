#include "Platform/Rtl/SecretNames.h"

#include <QString>
#include <array>

bool IsSecretParamName(QStringView name) {
  const QStringView trimmed = name.trimmed();
  if (trimmed.endsWith(QLatin1String("PW"), Qt::CaseInsensitive) ||
      trimmed.endsWith(QLatin1String("PIN"), Qt::CaseInsensitive))
    return true;
  // "passw" also covers every name that ends in PASSWORD.
  static constexpr std::array<QStringView, 6> kMarks = {u"passw",  u"pwd",    u"passphrase",
                                                        u"secret", u"пароль", u"pin code"};
  for (const QStringView mark : kMarks)
    if (trimmed.contains(mark, Qt::CaseInsensitive))
      return true;
  return false;
}
