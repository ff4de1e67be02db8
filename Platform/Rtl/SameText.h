#pragma once

// Comparing text without regard to letter case, by one of two rules.
//
// The system's names (tables, fields, sections, parameters, actions, classes, keywords,
// codes) are ASCII: only a..z and A..Z fold, to upper case, and every other UTF-16 unit
// compares by its value. A name then matches the same names on every machine whatever the
// user's locale, a sorted list of names keeps one order, and a name with a letter outside
// ASCII matches only itself. CompareIdentifiers orders names; SameIdentifier tells them
// equal; FoldIdentifier gives the key under which a hash or map finds a name, and keys order
// as CompareIdentifiers orders the names.
//
// What the user types or reads (search text, filters, look-ups, the names a user gives)
// folds fully, Cyrillic, Greek and accented Latin letters included, since a user searching
// for "цена" expects to find "Цена". CompareUserText and SameUserText fold each character;
// FoldUserText gives the text a typed prefix or part is searched in. Sort user text for
// display with QCollator, not with these.

#include <QString>
#include <QStringView>

constexpr char16_t FoldIdentifierChar(char16_t c) noexcept {
  return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Negative, zero or positive.
int CompareIdentifiers(QStringView left, QStringView right) noexcept;
bool SameIdentifier(QStringView left, QStringView right) noexcept;
bool SameIdentifier(QStringView left, QLatin1StringView right) noexcept;
inline bool SameIdentifier(QStringView left, const char* latin1) noexcept {
  return SameIdentifier(left, QLatin1StringView(latin1));
}
QString FoldIdentifier(QString name);

// Negative, zero or positive.
int CompareUserText(QStringView left, QStringView right) noexcept;
bool SameUserText(QStringView left, QStringView right) noexcept;
// Every case of a letter brought to one form, with the expansions of full folding ("\u00DF"
// to "ss", the ligatures), so that a typed "STRASSE" finds "Straße".
QString FoldUserText(QString text);
