#include "Platform/Rtl/SecretNames.h"

#include <QString>
#include <array>
#include <string_view>

namespace {

// The rule over any text, with Unicode case folding.
bool IsSecretUnicode(QStringView name) {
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

constexpr bool IsAsciiBlank(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

// Transaction and connect parameter names are short ASCII words: those are folded into a
// small buffer and searched as bytes. An ASCII text cannot hold the Cyrillic mark, and ASCII
// letters fold only to ASCII letters, so the answer is the one the Unicode rule gives; other
// names take that rule.
bool IsSecretParamName(QStringView name) {
  constexpr qsizetype kShort = 128;
  qsizetype begin = 0;
  qsizetype end = name.size();
  while (begin < end && IsAsciiBlank(name[begin].unicode()))
    ++begin;
  while (end > begin && IsAsciiBlank(name[end - 1].unicode()))
    --end;
  if (end - begin > kShort)
    return IsSecretUnicode(name);
  char folded[kShort];
  for (qsizetype i = begin; i < end; ++i) {
    const char16_t c = name[i].unicode();
    if (c >= 0x80)
      return IsSecretUnicode(name);
    folded[i - begin] = c >= u'A' && c <= u'Z' ? char(c + 32) : char(c);
  }
  const std::string_view text(folded, size_t(end - begin));
  if (text.ends_with("pw") || text.ends_with("pin"))
    return true;
  static constexpr std::array<std::string_view, 5> kMarks = {"passw", "pwd", "passphrase", "secret",
                                                             "pin code"};
  for (const std::string_view mark : kMarks)
    if (text.find(mark) != std::string_view::npos)
      return true;
  return false;
}
