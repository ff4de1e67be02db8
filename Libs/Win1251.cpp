#include "Win1251.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace Win1251 {
namespace {

// 0x80..0xFF.
constexpr char16_t kHigh[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

struct Reverse {
  char16_t ch;
  unsigned char byte;
};

// The high half sorted by character, for the characters outside the two fast ranges.
constexpr std::array<Reverse, 128> MakeReverse() {
  std::array<Reverse, 128> table{};
  for (int i = 0; i < 128; ++i)
    table[i] = {kHigh[i], static_cast<unsigned char>(0x80 + i)};
  std::sort(table.begin(), table.end(),
            [](const Reverse& a, const Reverse& b) { return a.ch < b.ch; });
  return table;
}

constexpr std::array<Reverse, 128> kReverse = MakeReverse();

} // namespace

char16_t ToUnicode(unsigned char byte) {
  return byte < 0x80 ? char16_t(byte) : kHigh[byte - 0x80];
}

int FromUnicode(char32_t ch) {
  if (ch < 0x80)
    return int(ch);
  if (ch >= 0x0410 && ch <= 0x044F) // А..я sit at 0xC0..0xFF in order
    return int(0xC0 + (ch - 0x0410));
  if (ch > 0xFFFF)
    return -1;
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), char16_t(ch),
                             [](const Reverse& r, char16_t c) { return r.ch < c; });
  if (it != kReverse.end() && it->ch == ch)
    return it->byte;
  return -1;
}

std::u16string Decode(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    text[i] = ToUnicode(static_cast<unsigned char>(bytes[i]));
  return text;
}

bool TryEncode(std::u16string_view text, std::string& out, std::size_t& badIndex) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if (ch < 0x80) {
      out[i] = char(ch);
      continue;
    }
    const int byte = (ch >= 0xD800 && ch <= 0xDFFF) ? -1 : FromUnicode(ch);
    if (byte < 0) {
      out.resize(i);
      badIndex = i;
      return false;
    }
    out[i] = char(byte);
  }
  return true;
}

std::string EncodeLossy(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      out += '?';
      ++i;
      continue;
    }
    const int byte = (ch >= 0xD800 && ch <= 0xDFFF) ? -1 : FromUnicode(ch);
    out += byte < 0 ? '?' : char(byte);
  }
  return out;
}

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char b : bytes) {
    const char16_t ch = ToUnicode(static_cast<unsigned char>(b));
    if (ch < 0x80) {
      out += char(ch);
    } else if (ch < 0x800) {
      out += char(0xC0 | (ch >> 6));
      out += char(0x80 | (ch & 0x3F));
    } else {
      out += char(0xE0 | (ch >> 12));
      out += char(0x80 | ((ch >> 6) & 0x3F));
      out += char(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

bool TryFromUtf8(std::string_view utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    char32_t ch;
    std::size_t extra;
    if (lead < 0x80) {
      ch = lead;
      extra = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      ch = lead & 0x1F;
      extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      ch = lead & 0x0F;
      extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      ch = lead & 0x07;
      extra = 3;
    } else {
      return false;
    }
    if (utf8.size() - i <= extra) // truncated sequence
      return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(utf8[i + k]);
      if ((cont & 0xC0) != 0x80)
        return false;
      ch = (ch << 6) | (cont & 0x3F);
    }
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (ch < kMin[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
      return false;
    const int byte = FromUnicode(ch);
    if (byte < 0)
      return false;
    out += char(byte);
    i += extra + 1;
  }
  return true;
}

} // namespace Win1251
