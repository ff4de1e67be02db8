#include "Win1251Text.h"

#include "Exception.h"
#include "Libs/Win1251.h"

#include <array>

namespace {

// The code page's 256 characters, read from the shared codec once, so that the loops below
// index an array instead of calling into it for every byte.
const std::array<char16_t, 256>& DecodeTable() {
  static const std::array<char16_t, 256> kTable = [] {
    std::array<char16_t, 256> t{};
    for (int byte = 0; byte < 256; ++byte)
      t[size_t(byte)] = Win1251::ToUnicode(static_cast<unsigned char>(byte));
    return t;
  }();
  return kTable;
}

// The byte of one UTF-16 code unit, or -1. ASCII and the Cyrillic letters А..я, which make
// up nearly all of the trading system's text, are answered without a table search.
inline int ByteOf(char16_t ch) {
  if (ch < 0x80)
    return int(ch);
  if (ch >= 0x0410 && ch <= 0x044F)
    return int(0xC0 + (ch - 0x0410));
  if (QChar::isSurrogate(ch))
    return -1;
  return Win1251::FromUnicode(ch);
}

} // namespace

QString Win1251ToString(QByteArrayView bytes) {
  const std::array<char16_t, 256>& table = DecodeTable();
  QString text(bytes.size(), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  for (qsizetype i = 0; i < bytes.size(); ++i)
    out[i] = table[in[i]];
  return text;
}

bool TryStringToWin1251(QStringView text, QByteArray& out, qsizetype* badIndex) {
  out.resize(text.size());
  char* dst = out.data();
  const char16_t* src = text.utf16();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int byte = ByteOf(src[i]);
    if (byte < 0) {
      out.truncate(i);
      if (badIndex)
        *badIndex = i;
      return false;
    }
    dst[i] = char(byte);
  }
  return true;
}

QByteArray StringToWin1251(QStringView text) {
  QByteArray out;
  qsizetype bad = 0;
  if (!TryStringToWin1251(text, out, &bad)) {
    const char32_t ch = QChar::isHighSurrogate(text[bad].unicode()) && bad + 1 < text.size() &&
                                text[bad + 1].isLowSurrogate()
                            ? QChar::surrogateToUcs4(text[bad], text[bad + 1])
                            : text[bad].unicode();
    const QString code = QString::number(uint(ch), 16).toUpper().rightJustified(4, u'0');
    throw EConvertError(
        QStringLiteral("Character U+%1 at position %2 cannot be written in code page 1251")
            .arg(code)
            .arg(bad + 1));
  }
  return out;
}

QByteArray StringToWin1251Lossy(QStringView text) {
  QByteArray out;
  qsizetype bad = 0;
  if (TryStringToWin1251(text, out, &bad))
    return out;
  // The bytes before the first character the code page cannot hold are in `out`; from
  // there on each such character becomes '?', a surrogate pair counting as one.
  const char16_t* src = text.utf16();
  for (qsizetype i = bad; i < text.size(); ++i) {
    const char16_t ch = src[i];
    const int byte = ByteOf(ch);
    if (byte >= 0) {
      out.append(char(byte));
      continue;
    }
    if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && QChar::isLowSurrogate(src[i + 1]))
      ++i;
    out.append('?');
  }
  return out;
}
