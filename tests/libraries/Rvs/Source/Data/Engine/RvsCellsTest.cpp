// The cell helpers beside the record are what grids, exporters, views and filters read record
// buffers with: they must give the record's own values, at unaligned offsets, and keep the
// stored forms exact.

#include "TestTable.h"

#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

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

} // namespace
