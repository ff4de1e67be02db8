#include "Win1251Text.h"

#include "Exception.h"
#include "jxtsrl/Win1251.h"

QString Win1251ToString(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < bytes.size(); ++i)
    out[i] = QChar(Win1251::ToUnicode(static_cast<unsigned char>(bytes[i])));
  return text;
}

bool TryStringToWin1251(QStringView text, QByteArray& out, qsizetype* badIndex) {
  out.resize(text.size());
  char* dst = out.data();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i].unicode();
    const int byte = QChar::isSurrogate(ch) ? -1 : Win1251::FromUnicode(ch);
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
    const char32_t ch = QChar::isHighSurrogate(text[bad].unicode()) && bad + 1 < text.size()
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
  return QByteArray::fromStdString(
      Win1251::EncodeLossy(std::u16string_view(text.utf16(), size_t(text.size()))));
}
