// The cell helpers beside the record are what grids, exporters, views and filters read record
// buffers with: they must give the record's own values, at unaligned offsets, and keep the
// stored forms exact.

#include "TestTable.h"

#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

QString Decoded(std::string_view bytes) {
  return Win1251ToString(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

TEST(RvsCellsTest, BufferReadsGiveTheRecordsValues) {
  RegisterFixedVariantType();
  TTestTable table(QStringLiteral("Cells"));
  TRvsTableColumnList* columns = table.Columns();
  // The one-byte column first leaves every later cell off its natural alignment.
  columns->Add(QStringLiteral("Flag"), dtBoolean);
  TRvsColumn* id = columns->Add(QStringLiteral("Id"), dtInteger);
  TRvsColumn* big = columns->Add(QStringLiteral("Big"), dtInt64);
  columns->Add(QStringLiteral("Rate"), dtDouble);
  columns->Add(QStringLiteral("Chars"), dtChars)->SetLength(4);
  columns->Add(QStringLiteral("Name"), dtString)->SetLength(6);
  columns->Add(QStringLiteral("Wide"), dtWideString)->SetLength(3);
  columns->Add(QStringLiteral("Code"), dtPooledString);
  columns->Add(QStringLiteral("Price"), dtFixed);
  columns->Add(QStringLiteral("Day"), dtDate);
  columns->Add(QStringLiteral("Empty"), dtInteger);
  ASSERT_NE(id->DataOffset() % 4, 0);

  auto row = table.NewRow();
  row->SetValues({true, -123456, int64_t(1) << 40, 2.5, QStringLiteral("ab"),
                  QStringLiteral("Ёлка"), QStringLiteral("€$"), QStringLiteral("USD"),
                  VarFixedCreate(TFixed(-125, 2)), EncodeDate(2024, 2, 29)});
  const uint8_t* buffer = row->Original();
  for (int i = 0; i < columns->Count(); ++i) {
    TRvsColumn* column = columns->Items(i);
    const void* cellData;
    int cellSize;
    const bool cellValue = ReadCellValue(buffer, column, cellData, cellSize);
    const void* rowData;
    int rowSize;
    EXPECT_EQ(cellValue, row->GetDataP(column, rowData, rowSize)) << i;
    EXPECT_EQ(cellValue, CellHasValue(buffer, column)) << i;
    if (!cellValue)
      continue;
    EXPECT_EQ(cellData, rowData) << i;
    EXPECT_EQ(cellSize, rowSize) << i;
    Variant value;
    DataToVariant(value, column->DataType(), cellData, cellSize);
    EXPECT_TRUE(VarSameValue(value, row->GetDataC(column))) << i;
  }
  EXPECT_FALSE(CellHasValue(buffer, columns->Items(columns->Count() - 1)));
  EXPECT_EQ(LoadCell<int32_t>(buffer, size_t(id->DataOffset())), -123456);
  EXPECT_EQ(LoadCell<int64_t>(buffer, size_t(big->DataOffset())), int64_t(1) << 40);
  EXPECT_FALSE(CellHasValue(nullptr, id));

  // A pooled cell flagged as holding a value but without a dictionary item is empty text.
  TRvsColumn* code = columns->GetName(QStringLiteral("Code"));
  std::vector<uint8_t> blank(size_t(columns->RecordSize()), 0);
  SetCellHasValue(blank.data(), code, true);
  const void* data = nullptr;
  int size = -7;
  EXPECT_TRUE(ReadCellValue(blank.data(), code, data, size));
  EXPECT_EQ(size, 0);
}

TEST(RvsCellsTest, WritesKeepTheStoredForms) {
  TTestTable table(QStringLiteral("Forms"));
  TRvsTableColumnList* columns = table.Columns();
  TRvsColumn* chars = columns->Add(QStringLiteral("Chars"), dtChars);
  chars->SetLength(4);
  TRvsColumn* name = columns->Add(QStringLiteral("Name"), dtString);
  name->SetLength(5);
  TRvsColumn* wide = columns->Add(QStringLiteral("Wide"), dtWideString);
  wide->SetLength(3);
  // 33 stored columns: the last one's flag is bit 0 of the second null word.
  for (int i = 3; i < 33; ++i)
    columns->Add(QStringLiteral("X%1").arg(i), dtByte);
  TRvsColumn* last = columns->Items(32);
  ASSERT_EQ(last->NullOffset(), 4);

  std::vector<uint8_t> buffer(size_t(columns->RecordSize()), 0xEE);
  std::memset(buffer.data(), 0, size_t(columns->NullBytes()));
  uint8_t* b = buffer.data();

  // A shorter text after a longer one leaves nothing of the longer behind.
  StoreTextCell(b, chars, "abcd", 4);
  StoreTextCell(b, chars, "x", 1);
  EXPECT_EQ(std::memcmp(b + chars->DataOffset(), "x\0\0\0", 4), 0);
  StoreTextCell(b, name, "hello", 5);
  StoreTextCell(b, name, "hi", 2);
  EXPECT_EQ(LoadCell<uint16_t>(b, size_t(name->DataOffset())), 2);
  EXPECT_EQ(std::memcmp(b + name->DataOffset() + 2, "hi\0", 3), 0);
  const char16_t units[] = u"€$z";
  StoreTextCell(b, wide, units, 3);
  EXPECT_EQ(LoadCell<uint16_t>(b, size_t(wide->DataOffset())), 3);
  EXPECT_EQ(std::memcmp(b + wide->DataOffset() + 2, units, 8), 0);
  // The zero character is the cell's last unit: the next cell is untouched.
  EXPECT_EQ(wide->DataOffset() + wide->DataSize(), columns->Items(3)->DataOffset());
  EXPECT_EQ(b[columns->Items(3)->DataOffset()], 0xEE);

  SetCellHasValue(b, chars, true);
  SetCellHasValue(b, name, true);
  SetCellHasValue(b, last, true);
  EXPECT_EQ(LoadCell<uint32_t>(b, 0), 3u);
  EXPECT_EQ(LoadCell<uint32_t>(b, 4), 1u);
  SetCellHasValue(b, chars, false);
  EXPECT_EQ(LoadCell<uint32_t>(b, 0), 2u);
  EXPECT_TRUE(CellHasValue(b, last));

  const void* data;
  int size;
  ASSERT_TRUE(ReadCellValue(b, name, data, size));
  EXPECT_EQ(QByteArray(static_cast<const char*>(data), size), QByteArray("hi"));
  EXPECT_FALSE(ReadCellValue(b, chars, data, size));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0);
}

// A key, a comparison or a drawn character made by a typed reader must never differ from the
// column's own value: each text reader is checked against GetDataC over every text type, while
// the record is edited and after the post.
TEST(RvsCellsTest, TextReadersGiveTheBytesOfTheValue) {
  TTestTable table(QStringLiteral("Texts"));
  TRvsTableColumnList* columns = table.Columns();
  columns->Add(QStringLiteral("Flag"), dtBoolean); // the cells behind it are unaligned
  TRvsColumn* chars = columns->Add(QStringLiteral("Chars"), dtChars);
  TRvsColumn* string = columns->Add(QStringLiteral("String"), dtString);
  TRvsColumn* pooled = columns->Add(QStringLiteral("Pooled"), dtPooledString);
  TRvsColumn* wide = columns->Add(QStringLiteral("Wide"), dtWideString);
  for (TRvsColumn* column : {chars, string, pooled, wide})
    column->SetLength(6);

  struct Case {
    std::string_view stored; // the bytes written to each column
    bool null;
    std::string_view chars;   // the value of the dtChars column
    std::string_view trimmed; // the same trimmed
  };
  const Case cases[] = {
      {"ab  "sv, false, "ab  "sv, "ab"sv},         // trailing blanks are part of the value
      {"ab\0cd"sv, false, "ab"sv, "ab"sv},         // a dtChars value ends at its first zero
      {"\0ab"sv, false, ""sv, ""sv},               // (a dtString keeps the zero and "cd")
      {"abcdef"sv, false, "abcdef"sv, "abcdef"sv}, // full width: no zero at all
      {""sv, false, ""sv, ""sv},
      {" \t\xA0"
       "ab\n"sv,
       false,
       " \t\xA0"
       "ab\n"sv,
       "ab"sv},                                                         // white space at both ends
      {"a\x1f\x85\x98"sv, false, "a\x1f\x85\x98"sv, "a\x1f\x85\x98"sv}, // no white space
      {"\xC0\xE1 "sv, false, "\xC0\xE1 "sv, "\xC0\xE1"sv},
      {""sv, true, ""sv, ""sv},
  };
  const auto check = [&](TRvsRecord* row, const Case& c) {
    for (TRvsColumn* column : {chars, string, pooled, wide}) {
      SCOPED_TRACE(column->Name().toStdString());
      const Variant value = row->GetDataC(column);
      ASSERT_EQ(value.IsNull(), c.null);
      const QString text = c.null ? QString() : value.AsString();
      std::string_view bytes;
      std::string_view trimmed;
      std::string_view valueBytes;
      EXPECT_EQ(CellValueBytes(row, column, valueBytes), !c.null);
      if (column == wide) {
        EXPECT_FALSE(CellBytes(row, column, bytes));
        EXPECT_FALSE(TrimmedCellBytes(row, column, trimmed));
        EXPECT_EQ(valueBytes, std::string_view(reinterpret_cast<const char*>(text.utf16()),
                                               size_t(text.size()) * 2));
      } else {
        EXPECT_EQ(CellBytes(row, column, bytes), !c.null);
        EXPECT_EQ(TrimmedCellBytes(row, column, trimmed), !c.null);
        EXPECT_EQ(Decoded(bytes), text);
        EXPECT_EQ(Decoded(trimmed), text.trimmed());
        EXPECT_EQ(valueBytes, bytes);
      }
      if (column == chars) {
        EXPECT_EQ(bytes, c.chars);
        EXPECT_EQ(trimmed, c.trimmed);
      }
      char16_t first = 0;
      EXPECT_EQ(CellFirstChar(row, column, first), !text.isEmpty());
      if (!text.isEmpty())
        EXPECT_EQ(first, text.front().unicode());
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stored));
    TRvsRecord* row = table.Records()->Add({true});
    row->Edit();
    for (TRvsColumn* column : {chars, string, pooled}) {
      if (c.null)
        row->SetDataP(column, nullptr, 0);
      else
        row->SetDataP(column, c.stored.data(), int(c.stored.size()));
    }
    row->SetDataC(wide, c.null ? Null() : Variant(Decoded(c.stored)));
    check(row, c);
    row->Post();
    check(row, c);
  }
  // Every byte at both ends: trimmed exactly where the decoded value's trimmed() trims.
  TRvsRecord* row = table.Records()->Records(0);
  for (int b = 1; b < 256; ++b) {
    const char byte = char(b);
    const char stored[] = {byte, 'x', byte};
    row->Edit();
    row->SetDataP(chars, stored, 3);
    row->Post();
    std::string_view trimmed;
    ASSERT_TRUE(TrimmedCellBytes(row, chars, trimmed));
    EXPECT_EQ(Decoded(trimmed), row->GetDataC(chars).AsString().trimmed()) << b;
  }
  char16_t first = 0;
  EXPECT_FALSE(CellFirstChar(nullptr, chars, first));
  EXPECT_FALSE(CellFirstChar(row, nullptr, first));
}

// The numeric readers give the column's value for their own types only, read in place from
// stored cells and through the record for a column computed on every read.
TEST(RvsCellsTest, NumberReadersGiveTheValue) {
  RegisterFixedVariantType();
  TTestTable table(QStringLiteral("Numbers"));
  TRvsTableColumnList* columns = table.Columns();
  columns->Add(QStringLiteral("Flag"), dtBoolean);
  const TRvsDataType types[] = {dtShortInt, dtSmallInt, dtInteger, dtInt64,    dtByte,   dtWord,
                                dtCardinal, dtUInt64,   dtFixed,   dtCurrency, dtDouble, dtChars};
  for (const TRvsDataType type : types) {
    TRvsColumn* column = columns->Add(QStringLiteral("C%1").arg(int(type)), type);
    if (IsStringType(type))
      column->SetLength(4);
  }
  TRvsColumn* first = columns->Items(1);
  TRvsColumn* twice = columns->Add(QStringLiteral("Twice"), dtInt64);
  twice->SetAttributes(twice->Attributes().Include(caDontStore));
  twice->SetOnGetValue([first](TRvsColumn*, TRvsRecord* row, Variant& value) {
    const Variant v = row->GetDataC(first);
    value = v.IsNull() ? Null() : Variant(int64_t(v.AsInteger()) * 2);
  });
  using Limits64 = std::numeric_limits<int64_t>;
  const std::vector<Variant> rows[] = {
      {true, -128, -32768, std::numeric_limits<int32_t>::min(), Limits64::min(), 0, 0, 0,
       int64_t(-1), VarFixedCreate(TFixed(-125, 2)), Currency::FromScaled(-12345), -0.5,
       QStringLiteral("12")},
      {true, 127, 32767, std::numeric_limits<int32_t>::max(), Limits64::max(), 255, 65535,
       int64_t(4294967295), Limits64::max(), VarFixedCreate(TFixed(Limits64::max(), 18)),
       Currency::FromScaled(Limits64::max()), 1e300, QStringLiteral("-7")},
      {true, 0, 0, 0, int64_t(0), 0, 0, 0, int64_t(0), VarFixedCreate(TFixed(0, 4)), Currency(),
       0.0, QString()},
      {true},
  };
  for (const std::vector<Variant>& values : rows) {
    TRvsRecord* row = table.Records()->Add(values);
    for (int i = 1; i < columns->Count(); ++i) {
      TRvsColumn* column = columns->Items(i);
      SCOPED_TRACE(column->Name().toStdString() + " of row " + std::to_string(row->RowID()));
      const Variant value = row->GetDataC(column);
      const bool held = !value.IsNull();
      const TRvsDataType type = column->DataType();
      int64_t integer = 0;
      TFixed fixed;
      Currency currency;
      double number = 0;
      ASSERT_EQ(CellInteger(row, column, integer), held && IsIntegerType(type));
      ASSERT_EQ(CellFixed(row, column, fixed), held && type == dtFixed);
      ASSERT_EQ(CellCurrency(row, column, currency), held && type == dtCurrency);
      ASSERT_EQ(CellDouble(row, column, number), held && type == dtDouble);
      if (!held)
        continue;
      if (IsIntegerType(type))
        EXPECT_EQ(integer, value.AsInt64());
      if (type == dtFixed) {
        const TFixed expected = VarToFixed(value);
        EXPECT_EQ(fixed.Value, expected.Value);
        EXPECT_EQ(fixed.Scale, expected.Scale);
      }
      if (type == dtCurrency)
        EXPECT_EQ(currency.Value, value.AsCurrency().Value);
      if (type == dtDouble)
        EXPECT_EQ(number, value.AsDouble());
    }
  }
}

} // namespace
