/*
 * Turns a list of lines into one delimited text and back. Both directions share one blank test, so
 * a blank or control character that would end an unquoted item makes the writer quote its line.
 * The templates are defined here and instantiated at the bottom for QString and QByteArray, so
 * another string type needs its own line there.
 */
#include "DelimitedText.h"

#include <algorithm>

namespace {

// Code units compare unsigned, so that 8-bit letters above 0x7F are never taken for blanks.
unsigned CodeUnit(QChar ch) {
  return ch.unicode();
}

unsigned CodeUnit(char ch) {
  return static_cast<unsigned char>(ch);
}

template <typename Char> bool IsBlankOrControl(Char ch) {
  return CodeUnit(ch) <= unsigned(' ');
}

} // namespace

template <typename String>
String JoinDelimited(const QList<String>& lines, typename String::value_type delimiter,
                     typename String::value_type quoteChar) {
  using Char = typename String::value_type;
  if (lines.size() == 1 && lines.front().isEmpty())
    return String(2, quoteChar);
  String result;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const String& line = lines[i];
    if (i > 0)
      result += delimiter;
    const bool quote = std::any_of(line.begin(), line.end(), [&](Char ch) {
      return ch == quoteChar || ch == delimiter || IsBlankOrControl(ch);
    });
    if (!quote) {
      result += line;
      continue;
    }
    result += quoteChar;
    for (Char ch : line) {
      result += ch;
      if (ch == quoteChar)
        result += ch;
    }
    result += quoteChar;
  }
  return result;
}

template <typename String>
QList<String> SplitDelimited(const String& text, typename String::value_type delimiter,
                             typename String::value_type quoteChar) {
  using Char = typename String::value_type;
  // Char{} is the NUL code unit; all scanning below is bounded by length and not by text.size().
  const qsizetype nul = text.indexOf(Char{});
  const qsizetype length = nul < 0 ? text.size() : nul;
  QList<String> lines;
  qsizetype pos = 0;
  const auto skipBlanks = [&] {
    while (pos < length && IsBlankOrControl(text[pos]))
      ++pos;
  };
  skipBlanks();
  while (pos < length) {
    String item;
    if (text[pos] == quoteChar) {
      ++pos;
      while (pos < length) {
        qsizetype close = text.indexOf(quoteChar, pos);
        // indexOf searches the whole text, so a quote beyond the NUL counts as missing and the
        // item runs to length.
        if (close < 0 || close > length)
          close = length;
        item += text.sliced(pos, close - pos);
        pos = close;
        if (pos == length)
          break;
        ++pos;
        // A second quote right after the first is a literal one and the item goes on; anything
        // else closes it. With ' as the quote, 'a''b' reads as a'b.
        if (pos == length || text[pos] != quoteChar)
          break;
        item += quoteChar;
        ++pos;
      }
    } else {
      const qsizetype start = pos;
      while (pos < length && !IsBlankOrControl(text[pos]) && text[pos] != delimiter)
        ++pos;
      item = text.sliced(start, pos - start);
    }
    lines.append(item);
    skipBlanks();
    // The delimiter is optional, since a blank has already ended the item: "a b,c" gives three
    // lines.
    if (pos < length && text[pos] == delimiter) {
      if (pos + 1 == length)
        lines.append(String());
      ++pos;
      skipBlanks();
    }
  }
  return lines;
}

template QString JoinDelimited(const QList<QString>&, QChar, QChar);
template QByteArray JoinDelimited(const QList<QByteArray>&, char, char);
template QList<QString> SplitDelimited(const QString&, QChar, QChar);
template QList<QByteArray> SplitDelimited(const QByteArray&, char, char);
