#include "Platform/Rtl/SameText.h"

#include <algorithm>

int CompareIdentifiers(QStringView left, QStringView right) noexcept {
  const qsizetype count = std::min(left.size(), right.size());
  const char16_t* a = left.utf16();
  const char16_t* b = right.utf16();
  for (qsizetype i = 0; i < count; ++i) {
    const char16_t x = FoldIdentifierChar(a[i]);
    const char16_t y = FoldIdentifierChar(b[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  if (left.size() == right.size())
    return 0;
  return left.size() < right.size() ? -1 : 1;
}

bool SameIdentifier(QStringView left, QStringView right) noexcept {
  return left.size() == right.size() && CompareIdentifiers(left, right) == 0;
}

bool SameIdentifier(QStringView left, QLatin1StringView right) noexcept {
  if (left.size() != right.size())
    return false;
  for (qsizetype i = 0; i < left.size(); ++i)
    if (FoldIdentifierChar(left[i].unicode()) != FoldIdentifierChar(right[i].unicode()))
      return false;
  return true;
}

QString FoldIdentifier(QString name) {
  for (QChar& c : name)
    c = QChar(FoldIdentifierChar(c.unicode()));
  return name;
}

int CompareUserText(QStringView left, QStringView right) noexcept {
  return left.compare(right, Qt::CaseInsensitive);
}

bool SameUserText(QStringView left, QStringView right) noexcept {
  return CompareUserText(left, right) == 0;
}

QString FoldUserText(QString text) {
  // Plain ASCII, the usual cell text, only needs its letters lowered, which spares the three
  // copies of the full path; upper-casing first expands what folding alone would not.
  if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
    for (QChar& c : text)
      if (c >= u'A' && c <= u'Z')
        c = QChar(c.unicode() + (u'a' - u'A'));
    return text;
  }
  return text.toUpper().toLower().toCaseFolded();
}
