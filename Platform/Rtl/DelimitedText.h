#pragma once
// The delimited-text form of a list of lines, one rule for the UTF-16 string list (QString)
// and the 8-bit string list (QByteArray).

#include <QByteArray>
#include <QList>
#include <QString>

// The lines joined by `delimiter`. A line holding the quote, the delimiter, a blank or a
// control character is quoted, with each quote doubled; a lone empty line is written as two
// quotes, so that it reads back as one line and not as none.
template <typename String>
String JoinDelimited(const QList<String>& lines, typename String::value_type delimiter,
                     typename String::value_type quoteChar);

// The lines of a delimited text. Outside quotes, blanks and control characters end an item as
// the delimiter does and are skipped around it; a delimiter at the very end adds an empty
// line. Inside quotes a doubled quote stands for one, and a missing closing quote takes the
// rest. The text ends at its first NUL.
template <typename String>
QList<String> SplitDelimited(const String& text, typename String::value_type delimiter,
                             typename String::value_type quoteChar);

extern template QString JoinDelimited(const QList<QString>&, QChar, QChar);
extern template QByteArray JoinDelimited(const QList<QByteArray>&, char, char);
extern template QList<QString> SplitDelimited(const QString&, QChar, QChar);
extern template QList<QByteArray> SplitDelimited(const QByteArray&, char, char);
