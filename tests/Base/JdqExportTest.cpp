/*
 * Checks the export of a table through layouts read from an XML file, as delimited text and as
 * dBase records. The fixture writes the layouts to a temporary file, makes it the current one and
 * builds a small table. A test looks a layout up by table name and version, creates an exporter
 * from it and a view, and compares the saved bytes. Most layout mistakes show at the lookup, which
 * answers null; a formula that doesn't compile shows when the exporter is created, and an
 * unsupported result kind only when a value is written.
 */
#include "Base/JdqExport.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"
#include "tests/support/ErrorText.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using tt_test::ErrorText;

namespace {

// Types give default lengths by version and letter, and a table names its group of fields in
// "Fields". Several entries are wrong on purpose: a count that differs from the group, a group
// that doesn't exist, a field without any length. Spaces around SECNAME and NAME are there to be
// trimmed.
const char kLayouts[] = R"xml(<?xml version="1.0" encoding="windows-1251"?>
<Compatibility>
  <Types>
    <Type Version="1.0" Name="C" Length="0" Decimals="0"/>
    <Type Version="1.0" Name="C" Length="8" Decimals="0"/>
    <Type Version="1.0" Name="N" Length="12" Decimals="2"/>
  </Types>
  <Tables>
    <Table Name="Trades" Version="1.0" Count="6" Fields="TradeFields"/>
    <Table Name="Trades" Version="2.0" Count="3" Fields="Short"/>
    <Table Name="NoDefault" Version="1.0" Count="1" Fields="NoLength"/>
    <Table Name="Empty" Version="1.0" Count="0" Fields="TradeFields"/>
    <Table Name="Lost" Version="1.0" Count="1" Fields="Nowhere"/>
    <Table Name="BadFormula" Version="1.0" Count="1" Fields="Bad"/>
    <Table Name="Outside" Version="1.0" Count="1" Fields="Outside"/>
    <Table Name="Flags" Version="1.0" Count="1" Fields="Flag"/>
  </Tables>
  <Fields Name="TradeFields">
    <Field Name="TRADE_ID" Type="N" Expression="ID" Length="6"/>
    <Field Name=" SECNAME " Type="C" Expression=" NAME "/>
    <Field Name="TOTAL" Type="N" Expression="PRICE * Q"/>
    <Field Name="TRADEDATE" Type="D" Expression="TDATE" Length="8"/>
    <Field Name="SAMEDATE" Type="D" Expression="NVL(TDATE, TDATE)" Length="8"/>
    <Field Name="BIG" Type="N" Expression="Q * 12345" Length="4"/>
  </Fields>
  <Fields Name="Short">
    <Field Name="A" Type="N" Expression="ID" Length="6"/>
    <Field Name="B" Type="N" Expression="ID" Length="6"/>
  </Fields>
  <Fields Name="NoLength"><Field Name="A" Type="D" Expression="TDATE"/></Fields>
  <Fields Name="Bad"><Field Name="A" Type="N" Expression="PRICE *" Length="5"/></Fields>
  <Fields Name="Outside"><Field Name="A" Type="C" Expression="EXEC('ls')" Length="5"/></Fields>
  <Fields Name="Flag"><Field Name="A" Type="C" Expression="ID &gt; 0" Length="5"/></Fields>
</Compatibility>
)xml";

class JdqExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layouts hold formulas such as NVL(TDATE, TDATE), so the function libraries have to be
    // registered before an exporter compiles them.
    RegisterStandardExpressionLibraries();
    const QString path = fDir.filePath(QStringLiteral("compatibility.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kLayouts);
    file.close();
    SetCompatibilityFileName(path);
    fTable.Columns()->Add(QStringLiteral("ID"), dtInteger);
    fTable.Columns()->Add(QStringLiteral("NAME"), dtString)->SetLength(20);
    fTable.Columns()->Add(QStringLiteral("PRICE"), dtDouble)->SetDecimals(2);
    fTable.Columns()->Add(QStringLiteral("Q"), dtInteger);
    fTable.Columns()->Add(QStringLiteral("TDATE"), dtDate);
  }
  // The file name is global while the directory goes with the fixture, so it must not go on
  // pointing there after the test.
  void TearDown() override { SetCompatibilityFileName(QString()); }

  // Kept out of SetUp so that a test can export the table while it is still empty. The second row
  // has only an ID and a name, to show how nulls are written.
  void Fill() {
    fTable.Insert({1, QString::fromUtf8("Ёлка"), 1.5, 12, EncodeDate(2024, 1, 31)});
    fTable.Insert({2, QStringLiteral("a;b"), Variant::Null(), Variant::Null(), Variant::Null()});
  }

  static QByteArray Save(TRvsExporter& exporter) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    exporter.SaveToStream(buffer);
    return buffer.data();
  }

  QTemporaryDir fDir;
  TRvsTable fTable{QStringLiteral("TRADES")};
};

} // namespace

TEST_F(JdqExportTest, LayoutLookupAndRefusals) {
  // The name is found without regard to case; the layout keeps the spelling of the file, "Trades".
  PJDQTableMapping layout = FindCompatibilityTable(QStringLiteral("trades"), QStringLiteral("1.0"));
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->ActionName, QStringLiteral("Trades"));
  ASSERT_EQ(layout->FieldCount, 6);
  const TJDQFieldMapping& name = layout->FieldMap[1];
  EXPECT_EQ(name.FieldName, "SECNAME");
  EXPECT_EQ(name.Expression, QStringLiteral("NAME"));
  // No "Length": the first default of the version and letter whose length is not 0.
  EXPECT_EQ(name.FieldLen, 8);
  EXPECT_EQ(layout->FieldMap[2].FieldLen, 12);
  EXPECT_EQ(layout->FieldMap[2].Decimals, 2);

  struct Case {
    const char* name;
    const char* version;
  };
  // Reasons in order: the count says 3 but the group has two fields; a D field has neither a
  // length nor a default for its letter; the count is 0; the group "Nowhere" is not there; no such
  // table; an empty name; an empty version.
  const Case refused[] = {{"Trades", "2.0"}, {"NoDefault", "1.0"}, {"Empty", "1.0"},
                          {"Lost", "1.0"},   {"Missing", "1.0"},   {"", "1.0"},
                          {"Trades", ""}};
  for (const Case& c : refused) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.version);
    EXPECT_EQ(FindCompatibilityTable(QString::fromLatin1(c.name), QString::fromLatin1(c.version)),
              nullptr);
  }

  TStringList versions;
  LoadCompatibilityVersions(versions);
  // Each version is listed once, although many elements carry "1.0".
  EXPECT_EQ(versions.ToStringList(), (QStringList{"1.0", "2.0"}));
  EXPECT_EQ(CheckCompatibilityVersion(QStringLiteral("1.0")), QStringLiteral("1.0"));
  // An unknown version is replaced by the last one in the list.
  EXPECT_EQ(CheckCompatibilityVersion(QStringLiteral("9.9")), QStringLiteral("2.0"));

  // With a layout file that doesn't exist nothing is found, the list is emptied of its earlier two
  // entries, and a version comes back unchanged because there is none to replace it with.
  SetCompatibilityFileName(fDir.filePath(QStringLiteral("none.xml")));
  EXPECT_EQ(FindCompatibilityTable(QStringLiteral("Trades"), QStringLiteral("1.0")), nullptr);
  LoadCompatibilityVersions(versions);
  EXPECT_EQ(versions.Count(), 0);
  EXPECT_EQ(CheckCompatibilityVersion(QStringLiteral("9.9")), QStringLiteral("9.9"));
}

TEST_F(JdqExportTest, TextLayoutWithFormulas) {
  auto empty = TJDQTextExporter::Create(
      fTable.DefaultView(),
      FindCompatibilityTable(QStringLiteral("Trades"), QStringLiteral("1.0")));
  // No rows give no bytes at all, so the text form has no heading line.
  EXPECT_EQ(Save(*empty), QByteArray());

  // The second row is null but for its name; the expression language reads a null
  // operand of "*" beside a constant as 0.
  Fill();
  auto exporter = TJDQTextExporter::Create(
      fTable.DefaultView(),
      FindCompatibilityTable(QStringLiteral("Trades"), QStringLiteral("1.0")));
  exporter->Delimiter = u';';
  // TOTAL is 1.5 * 12 = 18 and BIG is 12 * 12345 = 148140, written whole although its length is 4:
  // the text form doesn't cut numbers. The name "a;b" is quoted because it contains the delimiter.
  // In the second row TOTAL has two null operands and stays empty, while BIG has one beside a
  // constant and gives 0.
  const QByteArray expected =
      StringToWin1251(QString::fromUtf8("1;Ёлка;18;31.01.2024;31.01.2024;148140\r\n"
                                        "2;\"a;b\";;;;0\r\n"));
  const QByteArray text = Save(*exporter);
  EXPECT_EQ(text, expected) << text.toHex().constData();
}

TEST_F(JdqExportTest, DBaseLayoutWithFormulas) {
  Fill();
  auto exporter = TJDQDBaseExporter::Create(
      fTable.DefaultView(),
      FindCompatibilityTable(QStringLiteral("Trades"), QStringLiteral("1.0")));
  const QByteArray dbf = Save(*exporter);
  ASSERT_GT(dbf.size(), 32);
  // In a dBase header the number of records is at byte 4, the header length at 8 and the record
  // length at 10.
  EXPECT_EQ(LoadCell<uint32_t>(dbf.constData(), 4), 2u);
  const int headerLength = LoadCell<uint16_t>(dbf.constData(), 8);
  const int recordLength = LoadCell<uint16_t>(dbf.constData(), 10);
  // 32 fixed bytes, 32 for each of the six fields and one closing byte make 225.
  EXPECT_EQ(headerLength, 33 + 6 * 32);
  // One byte for the deletion mark comes before the field widths, 47 in all.
  EXPECT_EQ(recordLength, 1 + 6 + 8 + 12 + 8 + 8 + 4);
  // Skips the fixed part and the first field's entry. A name takes 11 bytes, filled up with zeros,
  // and the type letter follows.
  EXPECT_EQ(dbf.mid(32 + 32, 12), QByteArray("SECNAME\0\0\0\0C", 12));
  // "Ёлка" in code page 866; the formula number keeps its rightmost characters.
  EXPECT_EQ(dbf.mid(headerLength, recordLength), QByteArray("      1\xF0\xAB\xAA\xA0    ") +
                                                     QByteArray("18").rightJustified(12, ' ') +
                                                     "2024013120240131" + "8140");
  // One byte more than the record is taken, to include the 0x1A that ends the file. Null numbers
  // and dates are blanks, while BIG is 0, right-aligned in its four places.
  EXPECT_EQ(dbf.mid(headerLength + recordLength, recordLength + 1),
            QByteArray("      2a;b     ") + QByteArray(12 + 8 + 8 + 3, ' ') + "0\x1A")
      << dbf.toHex().constData();
}

TEST_F(JdqExportTest, FormulasThatDoNotCompileOrGiveUnknownKinds) {
  Fill();
  PJDQTableMapping bad =
      FindCompatibilityTable(QStringLiteral("BadFormula"), QStringLiteral("1.0"));
  // The lookup doesn't compile formulas, so it does find this layout; the error comes from Create,
  // before anything is written.
  ASSERT_NE(bad, nullptr);
  EXPECT_NE(
      ErrorText<EExpressionError>([&] { TJDQTextExporter::Create(fTable.DefaultView(), bad); }),
      tt_test::kNoError);
  EXPECT_NE(
      ErrorText<EExpressionError>([&] { TJDQDBaseExporter::Create(fTable.DefaultView(), bad); }),
      tt_test::kNoError);
  // The formula language has no way out to the system.
  PJDQTableMapping outside =
      FindCompatibilityTable(QStringLiteral("Outside"), QStringLiteral("1.0"));
  ASSERT_NE(outside, nullptr);
  EXPECT_NE(
      ErrorText<EExpressionError>([&] { TJDQTextExporter::Create(fTable.DefaultView(), outside); }),
      tt_test::kNoError);

  // "ID > 0" compiles, so creating the exporter succeeds. The refusal comes from writing the first
  // value, which is why the table had to be filled.
  auto flags = TJDQTextExporter::Create(
      fTable.DefaultView(), FindCompatibilityTable(QStringLiteral("Flags"), QStringLiteral("1.0")));
  EXPECT_EQ(ErrorText<EAssertionFailed>([&] { Save(*flags); }),
            "TJDQTextExporter.WriteValue() unknown argument type: 11");
}
