#pragma once
// The Windows-1251 code page: the 8-bit text of everything exchanged with the trading
// system. Standard library only; shared by the client library and the terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace Win1251 {

// The UTF-16 code unit of one byte. Every byte maps to a character: 0x98, which the code
// page leaves undefined, maps to U+0098 so that all 256 bytes round-trip.
char16_t ToUnicode(unsigned char byte);

// The byte of one character, or -1 when the code page cannot hold it.
int FromUnicode(char32_t ch);

std::u16string Decode(std::string_view bytes);

// Encodes into `out`. On a character the code page cannot hold, stops and returns false
// with the index of that UTF-16 code unit in `badIndex`; `out` is then incomplete.
bool TryEncode(std::u16string_view text, std::string& out, std::size_t& badIndex);

// Encodes, writing '?' for each character the code page cannot hold (a surrogate pair
// counts as one character).
std::string EncodeLossy(std::u16string_view text);

// UTF-8 forms for the library, whose own texts are kept in UTF-8 source files.
std::string ToUtf8(std::string_view bytes);
// Returns false on invalid UTF-8 or a character the code page cannot hold.
bool TryFromUtf8(std::string_view utf8, std::string& out);

} // namespace Win1251
