// Field texts of server rows and of transaction parameters: the text converters, the value
// formatter with its refusals, parameter strings with variable blocks, and rows decoded into
// a real table store.

#include "Core/Session/zoTarvoRows.h"
#include "Core/Session/zoTarvoBuffer.h"
#include "Core/Session/zoTarvoIface.h"
#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/ErrorText.h"
#include "tests/support/StdString.h"
#include "tests/support/StructureBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

using tt_test::ErrorText;
using tt_test::kNoError;

namespace {

using tt_test::S;

// Builds the sample in its binary form and loads it as the program would. QByteArray takes its own
// copy of the bytes, so the local string may go. Messages and fields that tests fetch are reached
// through the returned pointer, so it has to stay alive as long as they are used.
std::unique_ptr<TTarvoIface> LoadIface(const tt_test::StructIface& sample) {
  const std::string buffer = tt_test::StructureWriter(2).Build(sample);
  auto iface = std::make_unique<TTarvoIface>();
  iface->LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
  return iface;
}

// Writes four bytes, lowest first, whatever the byte order of the machine: 62 becomes 3E 00 00 00.
// The cast to unsigned comes before the shift, so a negative value is written by its bit pattern.
void PutInt(std::string& out, int32_t value) {
  for (int i = 0; i < 4; ++i)
    out += char(uint32_t(value) >> (8 * i) & 0xFF);
}

// The zero in the first byte says that no field indexes follow and the row carries every field.
// The length counts the texts alone, without the five bytes of the head: a 62-character order has
// length 62 and takes 67 bytes.
std::string FullRow(const std::string& texts) {
  std::string row(1, '\0');
  PutInt(row, int32_t(texts.size()));
  return row + texts;
}

// The first byte is the number of listed fields, and the length covers the index bytes as well as
// the texts. Indexes {0, 5} with 20 characters give count 2, length 22 and 27 bytes in all. The
// texts must stand in the order of the indexes.
std::string PartialRow(const std::vector<uint8_t>& indexes, const std::string& texts) {
  std::string row(1, char(indexes.size()));
  PutInt(row, int32_t(indexes.size() + texts.size()));
  for (uint8_t index : indexes)
    row += char(index);
  return row + texts;
}

// Puts an eight-byte head before the rows: one integer, then the row count. A negative count means
// the real number of rows; any other value is written as given, so a test can claim more rows than
// it sends.
std::string Block(const std::vector<std::string>& rows, int32_t count = -1) {
  std::string block;
  PutInt(block, 7);
  PutInt(block, count < 0 ? int32_t(rows.size()) : count);
  for (const std::string& row : rows)
    block += row;
  return block;
}

} // namespace

// Number texts that are malformed give 0, while well-formed ones beyond 64 bits throw.
// 18446744073709551616 is 2 to the power 64, which would wrap round to 0 in unsigned arithmetic
// and pass for a valid zero.
TEST(TarvoRowsTest, TextConverters) {
  struct IntCase {
    const char* text;
    int64_t value;
  };
  // One stray character, even a leading blank, turns the whole text into 0 instead of keeping the
  // digits read so far. The zero-padded INT64_MAX has 22 digits and still fits, so the number of
  // digits alone cannot decide about overflow.
  const IntCase ints[] = {{"-000123", -123},
                          {"12a", 0},
                          {"+5", 5},
                          {"", 0},
                          {"0000000000", 0},
                          {"1234567890123", 1234567890123},
                          {" 12", 0},
                          {"1000000000000000000", 1000000000000000000},
                          {"9223372036854775807", INT64_MAX},
                          {"-9223372036854775808", INT64_MIN},
                          {"0009223372036854775807", INT64_MAX},
                          {"-1000000000000000001", -1000000000000000001}};
  for (const IntCase& c : ints) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseIntText(c.text, int(strlen(c.text))), c.value);
  }
  // Beyond the 64-bit range is an error, however the digits fall.
  for (const char* over : {"9223372036854775808", "-9223372036854775809", "99999999999999999999",
                           "18446744073709551616"})
    EXPECT_THROW(ParseIntText(over, int(strlen(over))), EJxtError) << over;
  EXPECT_EQ(ParseBitText("0110", 4), 6U);
  EXPECT_EQ(ParseBitTextWide(u"0110", 4), 6U);
  // 0110 reads the same from both ends and cannot show the bit order. 1000 does: the leftmost
  // character is the highest bit, giving 8, where the reverse order would give 1.
  EXPECT_EQ(ParseBitTextWide(u"1000", 4), 8U);
  for (const char* yes : {"Y", "T", "1", "Yes"})
    EXPECT_TRUE(ParseBoolText(yes, int(strlen(yes)))) << yes;
  // Blank and empty texts count as false, not as a missing value.
  for (const char* no : {"N", "F", "0", " ", ""})
    EXPECT_FALSE(ParseBoolText(no, int(strlen(no)))) << no;
  EXPECT_TRUE(IsZeroText("+-000", 5));
  EXPECT_FALSE(IsZeroText("0001", 4));
  // The result is the length that remains, not a text: of five characters, the blank, tab and
  // blank at the end are dropped and 2 are left. A text of a single blank keeps its length of 1,
  // so a blank status code survives decoding.
  EXPECT_EQ(TrimRightText("AB \t ", 5), 2);
  EXPECT_EQ(TrimRightText(" ", 1), 1);

  const Variant leap = ParseDateText("20240229", 8);
  ASSERT_FALSE(leap.IsNull());
  int year = 0, month = 0, day = 0;
  DecodeDate(leap.AsDateTime(), year, month, day);
  // Folds the three parts into one number, 2024 * 10000 + 2 * 100 + 29, so that a single
  // comparison checks them all.
  EXPECT_EQ(year * 10000 + month * 100 + day, 20240229);
  // Each bad date gives null without an exception: no 29 February in 2023, all zeros, letters,
  // month 13, and seven characters where eight are needed.
  for (const char* bad : {"20230229", "00000000", "2024ab01", "20241301", "2024013"})
    EXPECT_TRUE(ParseDateText(bad, int(strlen(bad))).IsNull()) << bad;
  // 23:59:59 is 86399 seconds after midnight, hence 86399000 milliseconds. In the refused list
  // below, 000000 is null as well: an all-zero time means no time, not midnight.
  EXPECT_EQ(DateTimeToMilliseconds(ParseTimeText("235959", 6).AsDateTime()), 86399000);
  for (const char* bad : {"240000", "000000", "126000", "1200", "12:000"})
    EXPECT_TRUE(ParseTimeText(bad, int(strlen(bad))).IsNull()) << bad;
}

// Every field text is exactly the field's width; what would not go out as given is refused
// instead of being cut.
TEST(TarvoRowsTest, FormatValue) {
  // The two numbers after a type are the width and the decimals, so PRICE is ten characters with
  // two implied decimals. FLT has no decimals of its own; they must come from the caller or from
  // the security.
  tt_test::StructIface sample;
  sample.transactions.push_back({"FMT",
                                 0,
                                 {{"QTY", tt_test::kInt, 3},
                                  {"PRICE", tt_test::kFixed, 10, 2},
                                  {"BITS", tt_test::kBits, 4},
                                  {"NAME", tt_test::kChar, 5},
                                  {"DATE", tt_test::kDate, 8},
                                  {"TIME", tt_test::kTime, 6},
                                  {"FLT", tt_test::kFloat, 8}}});
  const auto iface = LoadIface(sample);
  const TTarvoFields& in = iface->Transactions.GetMessage(0)->Input;
  struct Case {
    const char* field;
    Variant value;
    // With -1 the caller gives no decimals. PRICE then uses its own two, while FLT has none to
    // fall back on and is refused.
    int decimals;
    const char* text; // null: refused with `error`
    const char* error;
  };
  // The point is implied and a sign uses up one place: -5 becomes -500 and is padded to
  // -000000500. Trailing zeros may go, so 12.300 fits two decimals but 12.345 does not. 123456789
  // grows to 12345678900, 11 digits for a width of 10. A null value fills the field with blanks,
  // whereas 0 fills QTY with zeros. 1.5 with 100000000 decimals would be 15 and 99999999 zeros,
  // which gives the reported length of 100000001.
  const Case cases[] = {
      {"PRICE", Variant(12.3), -1, "0000001230", nullptr},
      {"PRICE", Variant(-5), -1, "-000000500", nullptr},
      {"PRICE", VarFixedCreate(TFixed(12300, 3)), -1, "0000001230", nullptr},
      {"PRICE", Variant(QStringLiteral("7.25")), -1, "0000000725", nullptr},
      {"PRICE", VarFixedCreate(TFixed(12345, 3)), -1, nullptr,
       "Too many decimals for FMT.PRICE(2) parameter: 3"},
      {"PRICE", Variant(123456789.0), -1, nullptr,
       "Too long value for FMT.PRICE(10) parameter: 11"},
      {"PRICE", Variant(QStringLiteral("abc")), -1, nullptr,
       "Invalid number for FMT.PRICE parameter"},
      {"QTY", Variant(123), -1, "123", nullptr},
      {"QTY", Variant(-12), -1, "-12", nullptr},
      {"QTY", Variant(0), -1, "000", nullptr},
      {"QTY", Variant(12345), -1, nullptr, "Too long value for FMT.QTY(3) parameter: 5"},
      {"QTY", Variant(-123), -1, nullptr, "Too long value for FMT.QTY(3) parameter: 4"},
      {"QTY", Variant(1.5), -1, nullptr, "Too many decimals for FMT.QTY(0) parameter: 1"},
      {"BITS", Variant(6), -1, "0110", nullptr},
      {"BITS", Variant(16), -1, nullptr, "Too long value for FMT.BITS(4) parameter: 5"},
      {"NAME", Variant(QStringLiteral("AB")), -1, "AB   ", nullptr},
      {"NAME", Variant(QStringLiteral("Пр")), -1, "Пр   ", nullptr},
      {"NAME", Variant(QStringLiteral("ABCDEF")), -1, nullptr,
       "Too long value for FMT.NAME(5) parameter: 6"},
      {"NAME", Variant(QStringLiteral("中")), -1, nullptr,
       "Value for FMT.NAME parameter holds a character that Windows-1251 cannot hold"},
      {"NAME", Variant::Null(), -1, "     ", nullptr},
      {"QTY", Variant(), -1, "   ", nullptr},
      {"DATE", Variant(EncodeDate(2024, 2, 29)), -1, "20240229", nullptr},
      {"TIME", Variant(EncodeTime(9, 5, 7, 0)), -1, "090507", nullptr},
      {"TIME", Variant(QStringLiteral("C")), -1, "C     ", nullptr},
      {"FLT", Variant(1.5), 2, "00000150", nullptr},
      // Implied zeros of absurd decimals are refused, not written out.
      {"FLT", Variant(1.5), 100000000, nullptr,
       "Too long value for FMT.FLT(8) parameter: 100000001"},
      {"FLT", Variant(1.5), -1, nullptr,
       "Unable to format float value for FLT field in FMT request, cos SECBOARD, SECCODE pair "
       "is not specified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + S(VarToStrDef(c.value, QStringLiteral("?"))));
    const TTarvoField* field = in.FindField(QString::fromLatin1(c.field));
    QString text;
    const std::string error =
        ErrorText<EJxtError>([&] { text = field->FormatValue(c.value, c.decimals); });
    if (c.text) {
      EXPECT_EQ(error, kNoError);
      EXPECT_EQ(S(text), c.text);
      // The width is counted in characters of the QString. The Cyrillic name is five characters
      // here, though its UTF-8 form has more bytes.
      EXPECT_EQ(text.size(), field->Size);
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(TarvoRowsTest, SecretParametersAreNeverShown) {
  tt_test::StructIface sample;
  sample.transactions.push_back({"CHANGE_PASSWORD", 0, {{"OLDPASSWORD", tt_test::kChar, 4}}});
  const auto iface = LoadIface(sample);
  const TTarvoField* field = iface->Transactions.GetMessage(0)->Input.GetField(0);
  // The mask has eight stars for a text of four characters, so it does not give away the length
  // either.
  EXPECT_EQ(S(field->LookupValue(Variant(QStringLiteral("hush")), -1)), "********");
  // The refusal names the field and the length, never the text.
  const std::string error =
      ErrorText<EJxtError>([&] { field->FormatValue(Variant(QStringLiteral("secret1")), -1); });
  EXPECT_EQ(error, "Too long value for CHANGE_PASSWORD.OLDPASSWORD(4) parameter: 7");
  EXPECT_EQ(error.find("secret1"), std::string::npos);
}

TEST(TarvoRowsTest, ParamStringsWithVariableBlocks) {
  tt_test::StructIface sample;
  // NUM and TAG, neighbours that both carry the 8, form one block that repeats together. The last
  // text of a field is its default; NUM has none.
  sample.transactions.push_back({"BLOCKS",
                                 0,
                                 {{"HEAD", tt_test::kChar, 2, 0, 0, "", "hd"},
                                  {"NUM", tt_test::kInt, 2, 0, 8},
                                  {"TAG", tt_test::kChar, 1, 0, 8, "", "x"},
                                  {"TAIL", tt_test::kChar, 1, 0, 0, "", "t"},
                                  {"LOCKED", tt_test::kChar, 1, 0, 0, "", "d"}}});
  auto iface = LoadIface(sample);
  TTarvoMessage* message = iface->Transactions.GetMessage(0);
  EXPECT_TRUE(message->Flags.Has(tmfVarBlock));
  TTarvoField* locked = message->Input.FindField(QStringLiteral("LOCKED"));
  // This is a copy of the flags, so the change takes effect only through SetFlags.
  auto flags = locked->Flags();
  flags.Include(tffDisabled);
  locked->SetFlags(flags);
  // From here on the value of TAIL is looked up under END. The parameters below hold no TAIL at
  // all.
  message->Input.FindField(QStringLiteral("TAIL"))->Alias = QStringLiteral("END");

  TRvsParams params;
  params.Add(QStringLiteral("HEAD"), Variant(QStringLiteral("AB")));
  // The parameter's own value stays null and the numbers go into its item list, one item for each
  // repetition of the block.
  TRvsParam* num = params.Add(QStringLiteral("NUM"), Variant());
  for (int v : {1, 2, 3})
    num->Items()->Add()->SetValue(Variant(v));
  TRvsParam* tag = params.Add(QStringLiteral("TAG"), Variant());
  tag->Items()->Add()->SetValue(Variant(QStringLiteral("p")));
  params.Add(QStringLiteral("END"), Variant(QStringLiteral("E")));
  params.Add(QStringLiteral("LOCKED"), Variant(QStringLiteral("L")));
  // The block repeats three times; shorter lists fall back to the default.
  EXPECT_EQ(message->ConstructParamString(&params, false).toStdString(), "AB01p02x03xEd");
  // True lets the disabled LOCKED take its parameter, so L replaces the default d. The rest is the
  // same: AB, then the blocks 01p, 02x and 03x, then E. TAG has one item only, so the second and
  // third blocks use its default x.
  EXPECT_EQ(message->ConstructParamString(&params, true).toStdString(), "AB01p02x03xEL");
  EXPECT_EQ(message->BuildParamString(&params, false).toStdString(), "AB01p02x03xEd");

  // A parameter that is not enabled counts as missing; no block values leave the block out.
  params.Find(QStringLiteral("HEAD"))->SetEnabled(false);
  // Both lists have to be emptied, since the longer one sets the number of blocks. NUM and TAG
  // hold no single value either, so the block repeats zero times and hd, E and d remain.
  num->Items()->Clear();
  tag->Items()->Clear();
  EXPECT_EQ(message->ConstructParamString(&params, false).toStdString(), "hdEd");
  // A single value instead of a list makes one block.
  num->SetValue(Variant(7));
  EXPECT_EQ(message->ConstructParamString(&params, false).toStdString(), "hd07xEd");

  // Formatters rewrite a field's text in turn; one without a handler leaves it.
  message->ValueFormatters.push_back(MakeValueFormatter(nullptr));
  // The handler changes the text through the reference. It compares the field's name, TAIL, as the
  // alias END serves only to find the parameter. Z has the field's width of one character, so the
  // rest of the string does not shift.
  message->ValueFormatters.push_back(
      MakeValueFormatter([](TTarvoMessage*, TTarvoField* field, const Variant&, int,
                            const TRvsParams*, QString& text) {
        if (field->Name() == QLatin1String("TAIL"))
          text = QStringLiteral("Z");
      }));
  EXPECT_EQ(message->ConstructParamString(&params, false).toStdString(), "hd07xZd");
  // A refused value stops the whole string.
  num->SetValue(Variant(123));
  EXPECT_EQ(ErrorText<EJxtError>([&] { message->ConstructParamString(&params, false); }),
            "Too long value for BLOCKS.NUM(2) parameter: 3");
}

// Gives each test a fresh interface loaded from the sample, with its tables created in a real
// store. Tests feed it byte blocks through Apply and then look at the records, the interface or
// the hooks.
class TarvoRowsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tt_test::StructIface sample = tt_test::SampleIface();
    // CLOCK stands for the tables that are emptied by every update, even by one without rows.
    sample.tables.push_back({"CLOCK", 3, {}, {{"TIME", tt_test::kTime, 6}}});
    // QUOTES has a key of board and security code, and a float VALUE without decimals, so a row
    // can be scaled only by way of the security it names.
    sample.tables.push_back({"QUOTES",
                             1,
                             {},
                             {{"SECBOARD", tt_test::kChar, 4, 0, 1},
                              {"SECCODE", tt_test::kChar, 12, 0, 1 | 2},
                              {"VALUE", tt_test::kFloat, 8}}});
    fIface = LoadIface(sample);
    // The tables are made from the loaded messages, so loading comes first. Only after this call
    // does a table message have an RvsTable to decode into.
    fIface->CreateRvsStore(&fStore);
    fOrders = fIface->OrdersTable;
  }

  // Returns the number of rows decoded and checks that the block was used up to its last byte.
  // When ParseData refuses the block, its exception passes through to the caller and the check is
  // not reached.
  int Apply(TTarvoMessage* message, const std::string& block) {
    TJxtBufferCursor cursor(block.data(), int64_t(block.size()), "test");
    const int rows = message->ParseData(cursor);
    EXPECT_TRUE(cursor.AtEnd());
    return rows;
  }

  // ORDERNO(10) ORDERTIME(6) BUYSELL(1) SECCODE(12) PRICE(9, 4 decimals) QUANTITY(10)
  // SETTLEDATE(8) FLAGS(4) ACTIVE(1) STATUS(1).
  static std::string OrderTexts(const char* number, const char* price, const char* quantity) {
    // The arguments must come already padded to 10, 9 and 10 characters. With the fixed texts that
    // makes the 62 characters a full row of ORDERS must have; any other length is refused.
    return std::string(number) + "101530" + "B" + "USD000UTSTOM" + price + quantity + "20261231" +
           "0110" + "Y" + " ";
  }

  // Members are destroyed in reverse order, so the store outlives the interface, whose messages
  // point to tables in it. Keep it declared first.
  TRvsStore fStore{QStringLiteral("KQ")};
  std::unique_ptr<TTarvoIface> fIface;
  TTarvoMessage* fOrders = nullptr;
};

TEST_F(TarvoRowsStoreTest, DecodesFullAndPartialRows) {
  // Four implied decimals make 000926000 into 92.6000 and -00001250 into -0.1250. The minus sign
  // takes one of the nine places.
  EXPECT_EQ(Apply(fOrders, Block({FullRow(OrderTexts("0000000042", "000926000", "0000000002")),
                                  FullRow(OrderTexts("0000000043", "-00001250", "0000000010"))})),
            2);
  TRvsTable* table = fOrders->RvsTable;
  ASSERT_EQ(table->Records()->Count(), 2);
  // This pointer is used again after the partial row further down, which works because an update
  // edits the existing record instead of replacing it.
  TRvsRecord* first = table->Find({Variant(42LL)});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(S(VarToStr(first->GetDataN(QStringLiteral("SECCODE")))), "USD000UTSTOM");
  EXPECT_EQ(S(VarToStr(first->GetDataN(QStringLiteral("BUYSELL")))), "B");
  EXPECT_EQ(VarToFixed(first->GetDataN(QStringLiteral("PRICE"))).ToString().toStdString(),
            "92.6000");
  EXPECT_EQ(first->GetDataN(QStringLiteral("QUANTITY")).AsInt64(), 2);
  EXPECT_EQ(DateTimeToMilliseconds(first->GetDataN(QStringLiteral("ORDERTIME")).AsDateTime()),
            ((10 * 60 + 15) * 60 + 30) * 1000);
  EXPECT_EQ(first->GetDataN(QStringLiteral("FLAGS")).AsInt64(), 6);
  EXPECT_TRUE(first->GetDataN(QStringLiteral("ACTIVE")).AsBoolean());
  EXPECT_EQ(S(VarToStr(first->GetDataN(QStringLiteral("STATUS")))), " "); // one blank stays
  EXPECT_EQ(VarToFixed(table->Find({Variant(43LL)})->GetDataN(QStringLiteral("PRICE")))
                .ToString()
                .toStdString(),
            "-0.1250");

  // A price the server sends blank has no value, which is not a price of 0; a blank count is
  // still 0. A zero price is a price.
  EXPECT_EQ(Apply(fOrders, Block({FullRow(OrderTexts("0000000044", "         ", "          ")),
                                  FullRow(OrderTexts("0000000045", "000000000", "0000000001"))})),
            2);
  TRvsRecord* blank = table->Find({Variant(44LL)});
  ASSERT_NE(blank, nullptr);
  EXPECT_TRUE(blank->GetDataN(QStringLiteral("PRICE")).IsNull());
  EXPECT_EQ(blank->Format(QStringLiteral("PRICE")), QString());
  EXPECT_EQ(blank->GetDataN(QStringLiteral("QUANTITY")).AsInt64(), 0);
  EXPECT_EQ(VarToFixed(table->Find({Variant(45LL)})->GetDataN(QStringLiteral("PRICE")))
                .ToString()
                .toStdString(),
            "0.0000");
  // Removes the two extra orders again, because the record counts checked below expect only 42 and
  // 43.
  table->Find({Variant(44LL)})->Delete();
  table->Find({Variant(45LL)})->Delete();

  // A partial row updates the listed fields of the record its key finds.
  EXPECT_EQ(Apply(fOrders, Block({PartialRow({0, 5, 8}, "0000000042"
                                                        "0000000007"
                                                        "N")})),
            1);
  // The partial row listed fields 0, 5 and 8, which are ORDERNO, QUANTITY and ACTIVE. The count
  // stays at 2 because the key found order 42, and the unlisted price keeps its value.
  EXPECT_EQ(table->Records()->Count(), 2);
  EXPECT_EQ(first->GetDataN(QStringLiteral("QUANTITY")).AsInt64(), 7);
  EXPECT_FALSE(first->GetDataN(QStringLiteral("ACTIVE")).AsBoolean());
  EXPECT_EQ(VarToFixed(first->GetDataN(QStringLiteral("PRICE"))).ToString().toStdString(),
            "92.6000");

  // A block without rows changes nothing here; a table cleared on every update is emptied.
  EXPECT_EQ(Apply(fOrders, Block({})), 0);
  EXPECT_EQ(table->Records()->Count(), 2);
  TTarvoMessage* clock = fIface->Tables.FindMessage(QStringLiteral("CLOCK"));
  EXPECT_EQ(Apply(clock, Block({FullRow("120000")})), 1);
  EXPECT_EQ(Apply(clock, Block({FullRow("120001")})), 1);
  // Two blocks of one row each leave a single record, as the second block cleared the table before
  // adding its own row.
  EXPECT_EQ(clock->RvsTable->Records()->Count(), 1);
  EXPECT_EQ(Apply(clock, Block({})), 0);
  EXPECT_EQ(clock->RvsTable->Records()->Count(), 0);
}

// A float field takes the decimals of the security its row names.
TEST_F(TarvoRowsStoreTest, FloatFieldsUseTheSecurityDecimals) {
  // The security has to arrive before the quotes that need it. The 2 after the code USD000UTSTOM
  // is its number of decimals, which turns the quote text 00012345 into 123.45.
  EXPECT_EQ(Apply(fIface->SecTable, Block({FullRow("CETSUSD000UTSTOM2000926000")})), 1);
  TTarvoMessage* quotes = fIface->Tables.FindMessage(QStringLiteral("QUOTES"));
  // No security row was sent for EUR000UTSTOM. Its quote is still stored and counted, and only its
  // VALUE stays null.
  EXPECT_EQ(Apply(quotes, Block({FullRow("CETSUSD000UTSTOM00012345"),
                                 FullRow("CETSEUR000UTSTOM00012345")})),
            2);
  TRvsTable* table = quotes->RvsTable;
  EXPECT_DOUBLE_EQ(
      table->Find({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM"))})
          ->GetDataN(QStringLiteral("VALUE"))
          .AsDouble(),
      123.45);
  // Without the security's decimals the value is unknown, not a hundred times too big.
  EXPECT_TRUE(
      table->Find({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("EUR000UTSTOM"))})
          ->GetDataN(QStringLiteral("VALUE"))
          .IsNull());
}

// Rows whose head, field list or length disagree with the table are refused before any byte
// outside them is read.
TEST_F(TarvoRowsStoreTest, RefusesMalformedRows) {
  const std::string good = OrderTexts("0000000042", "000926000", "0000000002");
  struct Case {
    const char* what;
    std::string block;
    const char* error;
  };
  // ORDERS has ten fields, 0 to 9, so index 10 is out of range, and indexes must rise, so 0 may
  // not follow 5. A partial row needs its key because that is how its record is found. The count
  // of 1000 is compared with the 67 bytes left after the block's head.
  const Case cases[] = {
      {"short full row", Block({FullRow(good.substr(1))}),
       "Malformed server data: row of ORDERS has 61 bytes, 62 expected"},
      {"indexes out of order",
       Block({PartialRow({5, 0}, "0000000007"
                                 "0000000042")}),
       "Malformed server data: row of ORDERS names field 0 out of order or range"},
      {"index out of range",
       Block({PartialRow({0, 10}, "0000000042"
                                  "X")}),
       "Malformed server data: row of ORDERS names field 10 out of order or range"},
      {"partial without key", Block({PartialRow({5}, "0000000007")}),
       "Malformed server data: row of ORDERS lacks key field ORDERNO"},
      {"row count beyond the bytes", Block({FullRow(good)}, 1000),
       "Malformed server data: 1000 rows of ORDERS in 67 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorText<EJxtError>([&] { Apply(fOrders, c.block); }), c.error);
  }
  std::string lying = FullRow(good);
  // Byte 1 is the lowest byte of the length, so 62 becomes 127 while only 62 bytes follow.
  lying[1] = '\x7F'; // a row length beyond the block
  // A reverse search from position 0 can match only at the start, so a result of 0 means the
  // message begins with this text.
  EXPECT_EQ(ErrorText<EJxtError>([&] { Apply(fOrders, Block({lying})); }).rfind("Malformed", 0),
            0U);

  // Every cut of a valid block is refused.
  const std::string block = Block({FullRow(good), PartialRow({0, 5}, "0000000042"
                                                                     "0000000003")});
  // The whole block is 8 + 67 + 27 = 102 bytes. Cuts start at 8, where the head is complete and
  // promises two rows but none follows, and end at 101, one byte short.
  for (size_t cut = 8; cut < block.size(); ++cut) {
    const std::string part = block.substr(0, cut);
    EXPECT_EQ(ErrorText<EJxtError>([&] {
                TJxtBufferCursor cursor(part.data(), int64_t(part.size()), "test");
                fOrders->ParseData(cursor);
              }).rfind("Malformed server data: ", 0),
              0U)
        << "cut at " << cut;
  }
}

namespace {

// Decoded securities refresh the security attributes, system-time rows go to the clock's
// hook, and an order book refreshes its waiting views once its packet is applied.
TEST_F(TarvoRowsStoreTest, SideEffectsOfDecodedRows) {
  EXPECT_EQ(Apply(fIface->SecTable, Block({FullRow("CETSUSD000UTSTOM2000926000")})), 1);
  const TSecurityAttributeList::TRecord* attributes =
      fIface->GetSecurityAttributes(QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"));
  ASSERT_NE(attributes, nullptr);
  // This is the decimals digit of the row above, the same value that scales float fields.
  EXPECT_EQ(attributes->Attributes[2], 2);
  EXPECT_NE(fIface->GetSecUniqAttributes(QStringLiteral("USD000UTSTOM")), nullptr);

  TTarvoMessage* clock = fIface->Tables.FindMessage(QStringLiteral("CLOCK"));
  // The role is set by hand and before the row arrives, since it decides whether decoding calls
  // OnSysTimeRow.
  clock->TableType = tttSysTime;
  std::vector<Variant> times;
  fIface->OnSysTimeRow = [&](TTarvoMessage* m, TRvsRecord* r) {
    EXPECT_EQ(m, clock);
    // The value is kept, not the record, because the next update of CLOCK clears the table.
    times.push_back(r->GetDataN(QStringLiteral("TIME")));
  };
  EXPECT_EQ(Apply(clock, Block({FullRow("101530")})), 1);
  ASSERT_EQ(times.size(), 1U);
  EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn:ss"), VarToDateTime(times[0])).toStdString(),
            "10:15:30");

  TTarvoMessage* book = fIface->OrderBookTable;
  ASSERT_NE(book, nullptr);
  TRvsView* view = book->RvsTable->Select(QStringLiteral("PRICE"));
  book->PendingOrderBookViews.push_back(view);
  // A count other than zero is set beforehand, so the check below shows that applying the packet
  // resets it.
  book->ChangedRows = 5;
  EXPECT_EQ(Apply(book, Block({FullRow("0009260000000000002")})), 1);
  EXPECT_TRUE(book->PendingOrderBookViews.empty());
  EXPECT_EQ(book->ChangedRows, 0);
  EXPECT_EQ(view->Count(), 1);
}

} // namespace

// The observers of a table hear each decoded row: a new one after it is stored, an update
// while it is still being edited, so that the value before the change can be read.
TEST_F(TarvoRowsStoreTest, ObserversHearNewRowsAndUpdatesBeforeThePost) {
  // Writes down each call as text, so that one comparison covers the order of the calls, their
  // kind and the values seen. The old value is asked for only on updates, as a new row has none to
  // report.
  struct TObserver : ITarvoMessageObserver {
    void RowChanged(TTarvoMessage* message, TRvsRecord* record, bool update) override {
      QString heard = message->Name() +
                      (update ? QStringLiteral(" update ") : QStringLiteral(" new ")) +
                      VarToStr(record->GetDataN(QStringLiteral("QUANTITY")));
      if (update)
        heard += QStringLiteral(" was ") + VarToStr(record->GetOldN(QStringLiteral("QUANTITY")));
      Heard << heard;
    }
    QStringList Heard;
  };
  auto observer = std::make_shared<TObserver>();
  fOrders->AppendObserver(observer);
  fOrders->AppendObserver(observer); // once only
  EXPECT_EQ(fOrders->ObserverCount(), 1);
  Apply(fOrders, Block({FullRow(OrderTexts("0000000042", "000926000", "0000000002"))}));
  Apply(fOrders, Block({PartialRow({0, 5}, "0000000042"
                                           "0000000007")}));
  EXPECT_EQ(observer->Heard,
            QStringList({QStringLiteral("ORDERS new 2"), QStringLiteral("ORDERS update 7 was 2")}));
  // Once told, the update is posted as usual.
  EXPECT_EQ(fOrders->RvsTable->Find({Variant(42LL)})->RowState(), rsRegular);

  // After removal the quantity of 9 is still applied, but the list stays at two entries.
  fOrders->RemoveObserver(observer);
  Apply(fOrders, Block({PartialRow({0, 5}, "0000000042"
                                           "0000000009")}));
  EXPECT_EQ(observer->Heard.size(), 2);

  // Only tables take observers; a reset forgets them with the data-table.
  TTarvoMessage* transaction = fIface->Transactions.GetMessage(0);
  EXPECT_THROW(transaction->AppendObserver(observer), EAssertionFailed);
  // The observer is added again and a board is set so that Reset has something to clear.
  fOrders->AppendObserver(observer);
  fIface->SingleBoardId = QStringLiteral("CETS");
  fIface->Reset();
  EXPECT_EQ(fOrders->ObserverCount(), 0);
  // The message itself survives Reset and can still be asked, but it has lost its data table.
  // Records and tables fetched earlier must not be used from here on.
  EXPECT_EQ(fOrders->RvsTable, nullptr);
  EXPECT_TRUE(fIface->SingleBoardId.isEmpty());
}
