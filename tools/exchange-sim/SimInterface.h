#pragma once
// The interface served as the structure: enumerations, tables and transactions with
// their fields, read from a small text file of ours (see README.md) and written in the
// structure layouts of version 1 and version 2.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace exsim {

// Field types as the structure numbers them.
enum FieldType : int {
  ftChar = 0,
  ftInteger,
  ftFixed,
  ftFloat,
  ftDate,
  ftTime,
  ftFloatPoint,
  ftBitStr,
  ftBoolean,
  ftDateTime
};

// Field attribute bits.
constexpr uint32_t kFieldKey = 1, kFieldSecCode = 2, kFieldVarBlock = 8, kFieldSharp = 0x80;
// Table attribute bits.
constexpr uint32_t kTableUpdateable = 1, kTableClearOnUpdate = 2, kTableOrderBook = 4;

// Texts are kept in Windows-1251, as they travel.
struct Field {
  std::string name, caption, description;
  // The Russian texts; empty when the file gives none.
  std::string captionRu, descriptionRu;
  int size = 1;
  int type = ftChar;
  int decimals = 0;
  uint32_t attributes = 0;
  std::string enumName;
  std::string defaultValue;
  int offset = 0; // position of the field's text in a row or parameter string
};

struct EnumConst {
  std::string key, text, secondText;
  std::string textRu, secondTextRu;
};

struct EnumType {
  std::string name, caption, description;
  std::string captionRu, descriptionRu;
  int size = 1;
  int kind = 0;
  std::vector<EnumConst> constants;
};

struct Message {
  std::string name, caption, description;
  std::string captionRu, descriptionRu;
  bool isTable = false;
  int systemIndex = 0;
  uint32_t attributes = 0;
  std::vector<Field> input, output;
  int inputLength = 0, outputLength = 0;

  int OutputIndex(std::string_view fieldName) const; // -1 when absent
  int InputIndex(std::string_view fieldName) const;
};

struct Interface {
  std::string name, caption, description;
  std::string captionRu, descriptionRu;
  // The language code of the entries of localized strings.
  std::string languageCode = "ENG";
  std::vector<EnumType> enums;
  std::vector<Message> tables, transactions;

  const Message* FindTable(std::string_view tableName) const;
  int TableIndex(std::string_view tableName) const; // -1 when absent
  const Message* FindTransaction(std::string_view transName) const;
};

// Reads the text form (UTF-8); throws std::runtime_error with the line number.
Interface ParseInterface(std::string_view text);
Interface LoadInterface(const std::string& path);

// The interface as a session in `language` ("R" Russian, else English) receives it: the
// Russian texts in place of the English ones where the file gives them.
Interface Localized(const Interface& iface, const std::string& language);

// The structure buffer for a format word: low byte <= 1 gives the version-1 layout, >= 2
// the version-2 layout; bit 8 gives localized strings.
std::string BuildStructure(const Interface& iface, uint32_t format);

// Splits a line into words; "quoted text" (with \" and \\) is one word.
std::vector<std::string> SplitWords(std::string_view line);
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace exsim
