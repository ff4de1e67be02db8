/*
 * Checks the byte form of a saved table and what a load does with streams that are whole,
 * mismatched or damaged. The helpers build small tables, save them to a byte array and load such
 * bytes back, so a test can compare the bytes with a hand-written form or change some of them
 * before the load. Expected bytes are hex text: kStructure describes the table of SmallTable, and
 * kOneRecord is a header to which a test appends a record buffer. Where a load is refused, the
 * tests look at the error text, and many also check that the table's status is regular again.
 */
#include "TablesFixture.h"

#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// ID integer (offset 4), S string of 3 (offset 8, 6 bytes), B byte (offset 14): 15 bytes.
std::unique_ptr<TRvsTable> SmallTable(TRvsTableOptions options = {}) {
  // The offsets follow the order of these calls: four bytes of null flags, ID at 4, S at 8 as a
  // two-byte count with room for three characters and one byte more, then B at 14. A change to a
  // column or to the tag must be carried into kStructure and into the hex rows of the tests.
  auto table = std::make_unique<TRvsTable>(QStringLiteral("T"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("S"), dtString)->SetLength(3);
  table->Columns()->Add(QStringLiteral("B"), dtByte);
  table->SetTag(5);
  table->SetOptions(options);
  return table;
}

QByteArray Save(TRvsTable* table, bool structure) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  table->SaveToStream(buffer, structure);
  return buffer.data();
}

void Load(TRvsTable* table, const QByteArray& bytes,
          const TRvsFilterRecordEvent& filter = nullptr) {
  // QBuffer takes a non-const pointer to its byte array, so the const input is copied first. The
  // copy is declared before the buffer and therefore outlives it.
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  table->LoadFromStream(buffer, filter);
}

QByteArray Hex(const char* text) {
  return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Small integers appear as a tag 02 and one byte. A text is a tag 14, a four-byte little-endian
// length and its characters, so 14 02000000 4944 is "ID". In the row of column S the 06 is the six
// bytes it takes in the record and the 03 is its SetLength(3); ID and B have 04 and 01 bytes there
// and length 0. The options byte at %s has no tag in front.
const char* kStructure = "02 10 02 01"           // version 16, structure follows
                         " 14 01000000 54 02 05" // name "T", tag 5
                         " %s 02 0f 02 03"       // options, record size 15, three columns
                         " 02 04 14 02000000 4944 02 04 02 00"
                         " 02 10 14 01000000 53 02 06 02 03"
                         " 02 06 14 01000000 42 02 01 02 00";

// The argument is two hex digits put in place of %s: "00" for a table without options, "08" for
// one with mtoStripNulls alone.
QByteArray StructureBytes(const char* options) {
  return Hex(QString::asprintf(kStructure, options).toLatin1().constData());
}

// Counts the calls a load makes. The total starts at -1, so a load that leaves out Start differs
// from one that announces zero records, and finished is a count rather than a flag, so a second
// Finish would show as 2.
class TCountingProgress : public IProgressIndicator {
 public:
  int total = -1, steps = 0, finished = 0;
  void Start(const QString&, int count, int) override { total = count; }
  void Step() override { ++steps; }
  void Finish() override { ++finished; }
};

} // namespace

TEST(RvsTableStreamTest, GoldenBytes) {
  // All three cells hold values, so the null flags are 07: bit 0 for ID, bit 1 for S, bit 2 for B,
  // a set bit meaning that the cell has a value. The record buffer follows as it lies in memory,
  // with "ab" as count 2, two characters and zeros up to offset 14.
  auto table = SmallTable();
  table->Insert({1, QStringLiteral("ab"), 7});
  QByteArray expected = StructureBytes("00");
  expected += Hex("02 01"                                   // one record
                  " 02 00 00"                               // decimals 0, flags 0
                  " 07000000 01000000 0200 6162 00 00 07"); // null flags, ID, S, B
  // Both sides are turned into spaced hex text so that a failure prints readable bytes.
  EXPECT_EQ(Save(table.get(), true).toHex(' ').toStdString(), expected.toHex(' ').toStdString());

  // Without structure: version, flags 0, the records.
  EXPECT_EQ(Save(table.get(), false).left(5).toHex(' '), QByteArray("02 10 02 00 02"));
}

TEST(RvsTableStreamTest, StripNullsCutsTrailingNullColumns) {
  auto table = SmallTable({mtoStripNulls});
  // With S and B null, the buffer is cut at offset 8, where S starts. The stored length 08 counts
  // from the start of the buffer, so it covers the four flag bytes and the four bytes of ID.
  table->Insert({2, Variant(), Variant()});
  // Here only the last column is null, so S is written in full and the cut falls at 14 (0e). The
  // null flags are 03 for ID and S, and the byte 01 before the length carries the row flag
  // rfHighlight.
  TRvsRecord* flagged = table->Insert({3, QStringLiteral("x"), Variant()});
  flagged->SetRowFlags({rfHighlight});
  QByteArray expected = StructureBytes("08");
  expected += Hex("02 02"
                  " 02 00 00 02 08 01000000 02000000"                    // L = offset of S
                  " 02 00 01 02 0e 03000000 03000000 0100 78 00 00 00"); // L = offset of B
  EXPECT_EQ(Save(table.get(), true).toHex(' ').toStdString(), expected.toHex(' ').toStdString());

  // The copy needs the same options as the source, because the stream holds the structure and a
  // load compares it with the table.
  auto copy = SmallTable({mtoStripNulls});
  Load(copy.get(), Save(table.get(), true));
  ASSERT_EQ(copy->Records()->Count(), 2);
  TRvsRecord* first = copy->Records()->Records(0);
  EXPECT_EQ(IntOf(first, "ID"), 2);
  EXPECT_TRUE(first->GetIsNullN(QStringLiteral("S")));
  EXPECT_TRUE(first->GetIsNullN(QStringLiteral("B")));
  EXPECT_TRUE(copy->Records()->Records(1)->RowFlags().Contains(rfHighlight));
}

TEST(RvsTableStreamTest, TaggedIntegers) {
  auto table = SmallTable();
  // 300 records need a count above one byte. 300 is 0x012C, so the count is written with tag 03
  // and two little-endian bytes, 2c 01, right after the four bytes of version and flags.
  for (int i = 0; i < 300; ++i)
    table->Insert({i * 1000, Variant(), Variant()});
  const QByteArray bytes = Save(table.get(), false);
  EXPECT_EQ(bytes.mid(4, 3).toHex(' '), QByteArray("03 2c 01"));
  // Row 200 holds 200000, written raw in the buffer; the reader takes the three integer forms.
  auto copy = SmallTable();
  Load(copy.get(), bytes);
  ASSERT_EQ(copy->Records()->Count(), 300);
  EXPECT_EQ(IntOf(copy->Records()->Records(299), "ID"), 299000);
  // The same header with each number in its four-byte form, tag 04: version 16, flags 0, no
  // records. The writer picks a shorter form for these values, so the bytes are written by hand to
  // reach this branch of the reader.
  QByteArray wide = Hex("04 10000000 04 00000000 04 00000000");
  auto empty = SmallTable();
  Load(empty.get(), wide);
  EXPECT_EQ(empty->Records()->Count(), 0);
}

TEST(RvsTableStreamTest, RoundTripWithPooledStringsAndFilter) {
  auto make = [] {
    auto table = std::make_unique<TRvsTable>(QStringLiteral("P"));
    table->Columns()->Add(QStringLiteral("ID"), dtInteger);
    table->Columns()->Add(QStringLiteral("NAME"), dtPooledString);
    table->Columns()->Add(QStringLiteral("W"), dtWideString)->SetLength(4);
    table->Columns()->Add(QStringLiteral("F"), dtFixed);
    table->SetPrimaryKey(QStringLiteral("ID"));
    return table;
  };
  // The call stands before the first insert, since column F is filled from here on and its values
  // are later read back as text.
  RegisterFixedVariantType();
  auto table = make();
  // The names repeat every 7 rows and the W texts every 10, so many records share a pooled string.
  // Row 48 gets "name6" (48 % 7) and "w8" (48 % 10), which the checks below read from the loaded
  // copy.
  for (int i = 0; i < 50; ++i)
    table->Insert(
        {i, QStringLiteral("name%1").arg(i % 7), QStringLiteral("w%1").arg(i % 10), Variant(i)});
  table->Insert({50, Variant(), Variant(), Variant()});
  const QByteArray bytes = Save(table.get(), true);
  // No pointer of a pooled string reaches the stream.
  EXPECT_TRUE(bytes.contains("name3"));

  // The load is spelled out here because the Load helper takes no progress indicator. The filter
  // keeps even IDs: 0 to 50 gives 26 of the 51 records, the last being the one whose other cells
  // are null.
  auto copy = make();
  TCountingProgress progress;
  QByteArray data = bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  copy->LoadFromStream(
      buffer, [](TRvsTable*, TRvsRecord* row, bool& accept) { accept = IntOf(row, "ID") % 2 == 0; },
      &progress);
  // Progress counts the records read, not those accepted, so the 25 refused by the filter are
  // stepped over as well.
  EXPECT_EQ(progress.total, 51);
  EXPECT_EQ(progress.steps, 51);
  EXPECT_EQ(progress.finished, 1);
  ASSERT_EQ(copy->Records()->Count(), 26);
  EXPECT_EQ(copy->Status(), mtsRegular);
  // Finding a record by its key shows that the primary view was brought up to date by the load,
  // not just the record list.
  TRvsRecord* row = copy->Find({48});
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(TextOf(row, "NAME"), "name6");
  EXPECT_EQ(TextOf(row, "W"), "w8");
  EXPECT_EQ(TextOf(row, "F"), "48");
  EXPECT_TRUE(copy->Find({50})->GetIsNullN(QStringLiteral("NAME")));
  EXPECT_EQ(copy->PrimaryView()->Count(), 26);
  EXPECT_TRUE(table->IsPlatformDependent());

  // The file lives in a temporary directory that is removed when dir goes out of scope. No filter
  // is given this time, so all 51 records come back.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("p.tbl"));
  table->SaveToFile(file, true);
  auto fromFile = make();
  fromFile->LoadFromFile(file);
  EXPECT_EQ(fromFile->Records()->Count(), 51);
}

TEST(RvsTableStreamTest, StructureMustMatch) {
  auto table = SmallTable();
  table->Insert({1, QStringLiteral("a"), 1});
  const QByteArray bytes = Save(table.get(), true);
  auto otherTag = SmallTable();
  // The tag is the only difference from the saved table, 6 against 5. In the next case it is the
  // options, so each of them is shown to be enough to refuse the load.
  otherTag->SetTag(6);
  EXPECT_EQ(ErrorText([&] { Load(otherTag.get(), bytes); }), "Cannot load data from stream");
  auto otherOptions = SmallTable({mtoStaticData});
  EXPECT_EQ(ErrorText([&] { Load(otherOptions.get(), bytes); }), "Cannot load data from stream");
  EXPECT_EQ(otherOptions->Records()->Count(), 0);
  // Saved without structure, only the version is checked.
  auto loose = SmallTable({mtoStaticData});
  loose->SetTag(9);
  Load(loose.get(), Save(table.get(), false));
  EXPECT_EQ(loose->Records()->Count(), 1);
  // A complete header with version 17 (0x11) instead of 16, no structure and no records: only the
  // version can be the reason for the refusal.
  EXPECT_EQ(ErrorText([&] { Load(loose.get(), Hex("02 11 02 00 02 00")); }),
            "Cannot load data from stream");
}

// Every cut and every damaged length is refused with the stream error, never read past.
TEST(RvsTableStreamTest, DamagedStreamsAreRefused) {
  auto make = [] {
    auto table = std::make_unique<TRvsTable>(QStringLiteral("D"));
    table->Columns()->Add(QStringLiteral("ID"), dtInteger);
    table->Columns()->Add(QStringLiteral("NAME"), dtPooledString);
    table->Columns()->Add(QStringLiteral("S"), dtString)->SetLength(4);
    table->SetOptions({mtoStripNulls});
    return table;
  };
  auto table = make();
  table->Insert({1, QStringLiteral("alpha"), QStringLiteral("ab")});
  table->Insert({2, QStringLiteral("beta"), Variant()});
  const QByteArray bytes = Save(table.get(), true);
  // cut runs from 0 to one less than the full size, so the empty stream is tried and the whole one
  // is not. Each attempt gets a fresh table, as a failed load must leave its status regular.
  for (int cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    auto target = make();
    EXPECT_THROW(Load(target.get(), bytes.left(cut)), ERvsError);
    EXPECT_EQ(target->Status(), mtsRegular);
  }
  // Each byte set to values that break lengths, tags and counts.
  for (int at = 0; at < bytes.size(); ++at) {
    for (const char value : {char(0x7f), char(0xff), char(0x04)}) {
      QByteArray damaged = bytes;
      damaged[at] = value;
      auto target = make();
      // Not all damage can be noticed: a changed character of a text still loads. So a throw is
      // allowed but not demanded, while an exception of a type other than ERvsError would escape
      // the catch and fail the test.
      try {
        Load(target.get(), damaged);
      } catch (const ERvsError&) {
      }
      EXPECT_EQ(target->Status(), mtsRegular);
    }
  }
  // A stored length beyond the record, and a memo length beyond the stream.
  auto target = make();
  QByteArray longRecord = bytes;
  const int recordSize = table->Columns()->RecordSize();
  // The pattern is the start of the first record: decimals 0 (02 00), row flags 00, and the tag 02
  // of the stored length. The length itself is the next byte, at + 4, and becomes one more than a
  // record can hold.
  const int at = longRecord.indexOf(QByteArray("\x02\x00\x00\x02", 4));
  ASSERT_GT(at, 0);
  longRecord[at + 4] = char(recordSize + 1);
  EXPECT_EQ(ErrorText([&] { Load(target.get(), longRecord); }), "Cannot load data from stream");
  QByteArray longMemo = bytes;
  // The four bytes ahead of the text are its little-endian length. Setting the highest of them,
  // memo + 3, to 7f makes the length more than two billion, far beyond the end of the stream.
  const int memo = longMemo.indexOf("alpha") - 4;
  longMemo[memo + 3] = char(0x7f);
  EXPECT_EQ(ErrorText([&] { Load(target.get(), longMemo); }), "Cannot load data from stream");
}

namespace {

// A custom value holding one integer, saved as its four bytes.
class TBox : public IInterface {
 public:
  explicit TBox(int32_t v) : value(v) {}
  int32_t value;
};

// Serves a custom column in two roles: FormatValue gives the text of a cell, while SaveValue and
// LoadValue carry it through a stream. The last two must agree on the number of bytes. The casts
// to TBox hold because these tests put nothing else into the BOX column.
class TBoxData : public IRvsCustomData, public IRvsCustomDataStream {
 public:
  QString FormatValue(IInterface* value) override {
    return QString::number(static_cast<TBox*>(value)->value);
  }
  void SaveValue(IInterface* value, QByteArray& out) override {
    const int32_t v = static_cast<TBox*>(value)->value;
    out.append(reinterpret_cast<const char*>(&v), 4);
  }
  InterfacePtr<IInterface> LoadValue(const QByteArray& data, int& position) override {
    // The length is checked before the copy, so a section of three bytes is refused and one of
    // exactly four is read. position is shared with the caller: moving it by the bytes consumed is
    // how the loader knows where the next value starts and whether all were used.
    if (position + 4 > data.size())
      RvsError("StreamReadError");
    int32_t v;
    std::memcpy(&v, data.constData() + position, 4);
    position += 4;
    return InterfacePtr<IInterface>(new TBox(v));
  }
};

std::unique_ptr<TRvsTable> BoxTable() {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("X"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  TRvsColumn* box = table->Columns()->Add(QStringLiteral("BOX"), dtCustom);
  box->SetCustomData(InterfacePtr<IRvsCustomData>(new TBoxData()));
  return table;
}

} // namespace

TEST(RvsTableStreamTest, CustomValuesTravelThroughTheirHandler) {
  // The copy has a handler object of its own, so the value 77 reaches it only through SaveValue
  // and LoadValue. The null cell of the second record must stay null.
  auto table = BoxTable();
  table->Insert({1, Variant(InterfacePtr<IInterface>(new TBox(77)))});
  table->Insert({2, Variant()});
  const QByteArray bytes = Save(table.get(), true);
  auto copy = BoxTable();
  Load(copy.get(), bytes);
  ASSERT_EQ(copy->Records()->Count(), 2);
  EXPECT_EQ(copy->Records()->Records(0)->Format(QStringLiteral("BOX")).toStdString(), "77");
  EXPECT_TRUE(copy->Records()->Records(1)->GetIsNullN(QStringLiteral("BOX")));
  // A custom section whose length does not match what the handlers read is refused.
  QByteArray damaged = bytes;
  // Finds the four-byte section length 4 followed by 0x4d, the low byte of 77. The length is
  // raised to 5 and one zero byte is put in after the value, so the stream is long enough and the
  // handler still reads four. The one byte left over is what makes the load fail.
  const int at = damaged.lastIndexOf(QByteArray("\x04\x00\x00\x00\x4d", 5));
  ASSERT_GT(at, 0);
  damaged[at] = 5;
  damaged.insert(at + 8, '\0');
  auto target = BoxTable();
  EXPECT_EQ(ErrorText([&] { Load(target.get(), damaged); }), "Cannot load data from stream");
}

TEST(RvsTableStreamTest, DuplicateKeysInAStreamAreReportedNotFatal) {
  // The source has no key and so accepts ID 1 twice. It is saved without structure, which lets a
  // table with a primary key read the same bytes.
  auto plain = SmallTable();
  plain->Insert({1, QStringLiteral("a"), 1});
  plain->Insert({1, QStringLiteral("b"), 2});
  const QByteArray bytes = Save(plain.get(), false);
  auto keyed = SmallTable();
  keyed->SetPrimaryKey(QStringLiteral("ID"));
  TRvsView* other = keyed->Select(QStringLiteral("B"));
  EXPECT_EQ(ErrorText([&] { Load(keyed.get(), bytes); }), "Duplicate rows for \"UV_T\"");
  EXPECT_EQ(keyed->Status(), mtsRegular);
  // The primary view cannot be built over two equal keys and stays switched off, but the view
  // ordered by B has no such demand and shows both records.
  EXPECT_FALSE(keyed->PrimaryView()->Actual());
  EXPECT_TRUE(other->Actual());
  EXPECT_EQ(other->Count(), 2);
}

namespace {

// Version 16, no structure, one record of decimals 0 and flags 0: the record's buffer follows.
const char* kOneRecord = "02 10 02 00 02 01 02 00 00";

// ID integer (offset 4) and S of `type` with length 3 (offset 8).
std::unique_ptr<TRvsTable> CountedTable(TRvsDataType type) {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("C"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("S"), type)->SetLength(3);
  return table;
}

} // namespace

// The character count of a string cell comes from the file: one beyond the column's length
// is refused, whether or not the cell is marked as holding a value.
TEST(RvsTableStreamTest, StringCountsBeyondTheColumnAreRefused) {
  struct Case {
    TRvsDataType type;
    uint16_t count;
    bool hasValue;
    bool refused;
  };
  // The column has length 3, so 3 is the largest count accepted and 4 the first refused. 0xFFFF
  // and 0x8000 would be negative if read as signed 16-bit numbers. The count 9 sits in a cell
  // marked null and must be refused too.
  const Case cases[] = {
      {dtString, 3, true, false},         {dtString, 4, true, true},
      {dtString, 0xFFFF, true, true},     {dtString, 9, false, true},
      {dtWideString, 3, true, false},     {dtWideString, 4, true, true},
      {dtWideString, 0x8000, true, true},
  };
  // The header takes 9 bytes and S begins at offset 8 of the buffer, so the low byte of the count
  // is at 17. The assertion below checks this by finding the count 2 of "ab" there.
  const int countAt = Hex(kOneRecord).size() + 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " count " << c.count);
    auto table = CountedTable(c.type);
    table->Insert({1, QStringLiteral("ab")});
    QByteArray bytes = Save(table.get(), false);
    ASSERT_EQ(uint8_t(bytes[countAt]), 2);
    bytes[countAt] = char(c.count & 0xFF);
    bytes[countAt + 1] = char(c.count >> 8);
    // countAt - 8 is the first byte of the null flags. Clearing bit 1 turns 03 into 01: ID keeps
    // its value and S becomes null, with its count still in the buffer.
    if (!c.hasValue)
      bytes[countAt - 8] = char(bytes[countAt - 8] & ~2);
    auto copy = CountedTable(c.type);
    if (c.refused) {
      EXPECT_EQ(ErrorText([&] { Load(copy.get(), bytes); }), "Cannot load data from stream");
      EXPECT_EQ(copy->Records()->Count(), 0);
      EXPECT_EQ(copy->Status(), mtsRegular);
      continue;
    }
    Load(copy.get(), bytes);
    ASSERT_EQ(copy->Records()->Count(), 1);
    const QString text = copy->Records()->Records(0)->GetDataN(QStringLiteral("S")).AsString();
    // The count was raised from 2 to 3, so the third character is whatever the saved buffer held
    // after "ab". Only the size and the first two characters are compared.
    EXPECT_EQ(text.size(), 3);
    EXPECT_EQ(text.left(2).toStdString(), "ab");
  }
}

// A stream that ends inside a record buffer, or a virtual key of a custom column, would put
// file bytes where the record keeps counted pointers; none of them is ever released or used.
TEST(RvsTableStreamTest, NoFileByteIsTakenAsAPointer) {
  const QByteArray filler(15, 'A'); // one byte short of the 16-byte buffer
  for (const TRvsDataType type : {dtCustom, dtPooledString}) {
    SCOPED_TRACE(int(type));
    TRvsTable table(QStringLiteral("X"));
    table.Columns()->Add(QStringLiteral("ID"), dtInteger);
    table.Columns()->Add(QStringLiteral("P"), type);
    // Four bytes of flags, four of ID and eight for the pointer. The filler of 15 bytes relies on
    // this size to end within the last cell.
    ASSERT_EQ(table.Columns()->RecordSize(), 16);
    EXPECT_EQ(ErrorText([&] { Load(&table, Hex(kOneRecord) + filler); }),
              "Cannot load data from stream");
    EXPECT_EQ(table.Records()->Count(), 0);
    EXPECT_EQ(table.Status(), mtsRegular);
  }

  // A virtual key's value is stored back through the key; a custom one would be a pointer.
  TRvsTable keyed(QStringLiteral("K"));
  keyed.Columns()->Add(QStringLiteral("ID"), dtInteger);
  keyed.Columns()->Add(QStringLiteral("K"), dtCustom)->SetAttributes({caAllowNull, caVirtualKey});
  ASSERT_EQ(keyed.Columns()->RecordSize(), 16);
  // The first 16 bytes fill the record buffer: both value bits set, ID 1 and zeros in the cell of
  // K. The eight 'A' bytes after it must not become the value of K, which reads null although its
  // flag was set.
  Load(&keyed, Hex(kOneRecord) + Hex("03000000 01000000 0000000000000000") + QByteArray(8, 'A'));
  ASSERT_EQ(keyed.Records()->Count(), 1);
  EXPECT_EQ(IntOf(keyed.Records()->Records(0), "ID"), 1);
  EXPECT_TRUE(keyed.Records()->Records(0)->GetIsNullN(QStringLiteral("K")));
}

// Under mtoStripNulls the columns beyond the stored length are null, whatever the stored null
// flags say about them.
TEST(RvsTableStreamTest, ColumnsBeyondTheStoredLengthAreNull) {
  auto plain = SmallTable({mtoStripNulls});
  // The stored length 8 ends the buffer right after ID, yet the flags 07 claim values for S and B.
  // The length wins.
  Load(plain.get(), Hex(kOneRecord) + Hex("02 08 07000000 01000000"));
  ASSERT_EQ(plain->Records()->Count(), 1);
  TRvsRecord* row = plain->Records()->Records(0);
  EXPECT_EQ(IntOf(row, "ID"), 1);
  EXPECT_TRUE(row->GetIsNullN(QStringLiteral("S")));
  EXPECT_TRUE(row->GetIsNullN(QStringLiteral("B")));

  auto boxes = BoxTable();
  boxes->SetOptions({mtoStripNulls});
  // The same contradiction for a custom column: flags 03 claim a value for BOX, but the length 8
  // stops before it. The four zero bytes at the end are an empty custom section.
  Load(boxes.get(), Hex(kOneRecord) + Hex("02 08 03000000 02000000 00000000"));
  ASSERT_EQ(boxes->Records()->Count(), 1);
  row = boxes->Records()->Records(0);
  EXPECT_TRUE(row->GetIsNullN(QStringLiteral("BOX")));
  EXPECT_EQ(row->Format(QStringLiteral("BOX")).toStdString(), "");
  // Saved again, the record keeps only what it holds.
  auto copy = BoxTable();
  copy->SetOptions({mtoStripNulls});
  Load(copy.get(), Save(boxes.get(), false));
  EXPECT_EQ(IntOf(copy->Records()->Records(0), "ID"), 2);
  EXPECT_TRUE(copy->Records()->Records(0)->GetIsNullN(QStringLiteral("BOX")));
}

// Records that come back in key order are taken as they stand; records out of order are
// sorted, and duplicates standing in order are still found.
TEST(RvsTableStreamTest, AKeyOrderThatHoldsIsKeptAndOneThatDoesNotIsSorted) {
  struct Case {
    const char* name;
    std::vector<int> ids;
    bool duplicate;
  };
  // Each list is stored in the given order, and B is the ID modulo 7, so IDs 5 and 12 share B = 5,
  // and 2 and 9 share B = 2. The second view, by B descending, therefore has to be sorted even
  // when the keys arrive in order.
  const std::vector<Case> cases = {
      {"in order", {1, 2, 5, 9, 12}, false},
      {"reversed", {12, 9, 5, 2, 1}, false},
      {"one out of place", {1, 2, 9, 5, 12}, false},
      {"duplicate in order", {1, 2, 2, 5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto plain = SmallTable();
    for (int id : c.ids)
      plain->Insert({id, QStringLiteral("s"), id % 7});
    const QByteArray bytes = Save(plain.get(), false);
    auto keyed = SmallTable();
    keyed->SetPrimaryKey(QStringLiteral("ID"));
    TRvsView* byB = keyed->Select(QStringLiteral("B desc"));
    if (c.duplicate) {
      EXPECT_EQ(ErrorText([&] { Load(keyed.get(), bytes); }), "Duplicate rows for \"UV_T\"");
      EXPECT_FALSE(keyed->PrimaryView()->Actual());
      continue;
    }
    Load(keyed.get(), bytes);
    std::vector<int> sorted = c.ids;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> keys;
    keys.reserve(sorted.size());
    for (int i = 0; i < keyed->PrimaryView()->Count(); ++i)
      keys.push_back(IntOf(keyed->PrimaryView()->Records()->GetItem(i), "ID"));
    EXPECT_EQ(keys, sorted);
    // Equal neighbours are allowed here, as several records may have the same B.
    for (int i = 1; i < byB->Count(); ++i)
      EXPECT_GE(IntOf(byB->Records()->GetItem(i - 1), "B"), IntOf(byB->Records()->GetItem(i), "B"));
    for (int id : c.ids)
      ASSERT_NE(keyed->Find({id}), nullptr);
  }
}
