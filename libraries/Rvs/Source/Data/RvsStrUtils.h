#pragma once
// String helpers of the data-table engine: zero-terminated UTF-16 comparisons, the 8-bit
// (Windows-1251) character tables and the comparisons and searches built on them, and the
// splitting and joining of text lists.
//
// The four 256-entry tables are built once from Windows-1251 through a fixed Russian
// collation, never from the process locale, so that every machine orders alike.

#include "Platform/Rtl/StringList.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// Zero-terminated UTF-16. The case-insensitive forms fold only the ASCII letters a-z.
int StrLenW(const char16_t* s);
int StrCompW(const char16_t* a, const char16_t* b);
int StrLCompW(const char16_t* a, const char16_t* b, int maxLength);
int StrICompW(const char16_t* a, const char16_t* b);
int StrLICompW(const char16_t* a, const char16_t* b, int maxLength);

struct TRvsCharTables {
  // The text of each byte, one character.
  QString Text[256];
  // Each byte upper-cased (a byte whose upper case the code page cannot hold maps to itself).
  uint8_t Upper[256];
  // The position of each byte in the collation order of the 256 one-character strings, byte 0
  // first; ties of the collation keep byte order, so the ranks are a permutation.
  uint8_t Rank[256];
  // The rank of the byte's upper case.
  uint8_t RankNoCase[256];
};

// Built on first use.
const TRvsCharTables& RvsCharTables();

// Bytewise; a common prefix gives the difference of the lengths.
int CompareBytes(const char* a, int lengthA, const char* b, int lengthB);
// By collation rank; a common prefix gives the difference of the lengths.
int CompareAnsi(const char* a, int lengthA, const char* b, int lengthB, bool noCase);
// Of the first `length` characters of both.
int CompareAnsi(const char* a, const char* b, int length, bool noCase);
int CompareAnsiChar(uint8_t a, uint8_t b, bool noCase);
// Case-insensitive search of `needle` in `text`: its position, or -1.
int FindAnsiText(const char* text, int textLength, const char* needle, int needleLength);
// The position of `byte` in `data`, or -1.
int FindAnsiByte(const char* data, int length, uint8_t byte);
// Binary search of a list sorted by CompareAnsi under `noCase`: the index of the first entry
// equal to the key, or -1.
int FindSortedAnsi(const std::vector<QByteArray>& sorted, const char* key, int length, bool noCase);

// Cuts `text` at each occurrence of `separator` into `list` (cleared first). The search goes
// on from the character after the first character of the separator found, so the rest of a
// longer separator starts the next piece. Empty pieces between separators are kept; the
// piece after the last separator is added only when it is not empty.
void SplitText(const QString& text, const QString& separator, TStringList& list);
// The lines of `list` joined by `separator`, leaving out empty lines.
QString JoinText(const TStringList& list, const QString& separator);
