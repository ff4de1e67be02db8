#pragma once
// Helpers shared by the fuzz targets: the input split into a selector byte and a payload,
// and the payload as the text forms the readers take.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

// The first byte chooses what a target does with the rest; an empty input does nothing.
struct TInput {
  uint8_t Selector = 0;
  const char* Data = nullptr;
  size_t Size = 0;

  TInput(const uint8_t* data, size_t size) {
    if (size > 0) {
      Selector = data[0];
      Data = reinterpret_cast<const char*>(data + 1);
      Size = size - 1;
    }
  }
  std::string_view View() const { return {Data, Size}; }
  QByteArray Bytes() const { return QByteArray(Data, qsizetype(Size)); }
  QString Utf8() const { return QString::fromUtf8(Data, qsizetype(Size)); }
};

// The part of `text` before the first `separator` (all of it when there is none), and the
// rest after it.
inline std::string_view TakeUntil(std::string_view& text, char separator) {
  const size_t at = text.find(separator);
  const std::string_view head = text.substr(0, at);
  text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
  return head;
}

inline QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A failed expectation of a target: a finding, reported as a crash with its text.
[[noreturn]] void Fail(const char* what);
inline void Expect(bool condition, const char* what) {
  if (!condition)
    Fail(what);
}

} // namespace fuzz
