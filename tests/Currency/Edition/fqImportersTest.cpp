// The JDQ-compatible importers: ";"-separated lines in their fixed column order read into a
// packet table, the security checked, the column names of a first line skipped.

#include "Currency/fqImporters.h"

#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

namespace {

QString Q(const char* text) {
  return QString::fromUtf8(text);
}

// Answers the importers' security checks from two known pairs, USD000UTSTOM on CETS and
// EUR_RUB__TOM on CNGD. Lines that are meant to load must use one of them.
class TSecurities : public IUlsoSecurities {
 public:
  explicit TSecurities(TRvsStore& store) : fTable(store, "SECURITIES") {
    fTable.Chars("SECBOARD", 4).Chars("SECCODE", 12).Key("SECBOARD,SECCODE");
    fTable.Row({"CETS", "USD000UTSTOM"}).Row({"CNGD", "EUR_RUB__TOM"});
  }
  // The values follow the key's order, board and then code, which is the reverse of the order in
  // the imported lines.
  TRvsRecord* FindSecurity(const QString& board, const QString& code) override {
    return fTable.Table()->Find({Variant(board), Variant(code)});
  }
  TRvsMarketType BoardMarket(const QString&) override { return mktCurrency; }

 private:
  tt_test::TFixtureTable fTable;
};

// Trimming keeps blanks around a value out of the comparison. The row must exist, so callers
// assert the packet's count first.
QString Cell(TRvsTable* table, int row, const char* column) {
  return VarToStr(table->Records()->Records(row)->GetDataN(Q(column))).trimmed();
}

class JdqImportersTest : public ::testing::Test {
 protected:
  // Declared before fSecurities, which is built on it: members are constructed in declaration
  // order and destroyed in reverse.
  TRvsStore fStore{QStringLiteral("IFACE")};
  TSecurities fSecurities{fStore};
};

TEST_F(JdqImportersTest, OrdersAreReadInTheirColumnOrder) {
  // The columns are declared in the order of the file's fields, the same order that the
  // column-names case spells out.
  tt_test::TFixtureTable packet(fStore, "SYS_PKT_ORDER");
  packet.Chars("SECCODE", 12).Chars("SECBOARD", 4).Chars("ACCOUNT", 12).Chars("BUYSELL", 1);
  packet.Chars("MKTLIMIT", 1).Chars("SPLITFLAG", 1).Chars("IMMCANCEL", 1);
  packet.Chars("PRICEYIELDENTERTYPE", 1).Column("PRICE", dtDouble).Column("QUANTITY", dtInteger);
  packet.Column("HIDDEN", dtInteger).Chars("BROKERREF", 20);
  struct TCase {
    const char* Name;
    const char* File;
    int Loaded;
    TRvsImportResult Result;
  };
  // Between them the cases cover both "\r\n" and "\n" line ends. The quoted "a;b" has to stay one
  // field although it contains the separator. An unknown security costs only its own line: the
  // good one still loads, and the result drops to irPartial.
  const TCase cases[] = {
      {"two orders",
       "USD000UTSTOM;CETS;MB0001TA0001;B;L;S; ;P;92.5;10;0;ref one\r\n"
       "USD000UTSTOM;CETS;MB0001TA0001;S;M;S;N;P;92.6;5;2;\"a;b\"\r\n",
       2, irSuccess},
      {"with the column names first",
       "SECCODE.TEXT;SECBOARD.TEXT;ACCOUNT;BUYSELL;MKTLIMIT;SPLITFLAG;IMMCANCEL;"
       "PRICEYIELDENTERTYPE;PRICE;QUANTITY;HIDDEN;BROKERREF\n"
       "USD000UTSTOM;CETS;MB0001TA0001;B;L;S; ;P;92.5;10;0;ref one\n",
       1, irSuccess},
      {"an unknown security",
       "USD000UTSTOM;CETS;MB0001TA0001;B;L;S; ;P;92.5;10;0;ok\n"
       "XXX;CETS;MB0001TA0001;B;L;S; ;P;92.5;10;0;bad\n",
       1, irPartial},
      {"the tab separator is no separator", "USD000UTSTOM\tCETS\tMB0001TA0001\n", 0, irPartial},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The packet table is shared by the cases and a load appends to it, so without clearing the
    // counts would add up.
    packet.Table()->Clear();
    TRvsJdqOrdersImporter importer(packet.Table(), &fSecurities);
    EXPECT_EQ(importer.LoadFromBytes(nullptr, QByteArray(c.File), Q("orders.txt"), QString(),
                                     mktCurrency, imSilent),
              c.Result);
    // Asserted rather than expected, because the cell reads below need these rows. A case that
    // loads nothing skips them.
    ASSERT_EQ(packet.Count(), c.Loaded);
    if (c.Loaded == 0)
      continue;
    EXPECT_EQ(Cell(packet.Table(), 0, "SECCODE"), Q("USD000UTSTOM"));
    EXPECT_EQ(Cell(packet.Table(), 0, "SECBOARD"), Q("CETS"));
    EXPECT_EQ(Cell(packet.Table(), 0, "ACCOUNT"), Q("MB0001TA0001"));
    EXPECT_EQ(Cell(packet.Table(), 0, "QUANTITY"), Q("10"));
    EXPECT_EQ(Cell(packet.Table(), 0, "PRICEYIELDENTERTYPE"), Q("P"));
    if (c.Loaded == 2) {
      EXPECT_EQ(Cell(packet.Table(), 1, "BROKERREF"), Q("a;b"));
      EXPECT_EQ(Cell(packet.Table(), 1, "HIDDEN"), Q("2"));
    }
  }
  // The unknown security's line is told by its number in the file.
  packet.Table()->Clear();
  TRvsJdqOrdersImporter importer(packet.Table(), &fSecurities);
  // Takes the unknown-security case by its index, so a case inserted before it would change what
  // is loaded here. XXX stands on the second line of that text, hence the "2" looked for in the
  // message.
  importer.LoadFromBytes(nullptr, QByteArray(cases[2].File), Q("orders.txt"), QString(),
                         mktCurrency, imSilent);
  ASSERT_EQ(importer.Errors().size(), 1u);
  EXPECT_TRUE(importer.Errors()[0].contains(Q("2"))) << importer.Errors()[0].toStdString();
}

TEST_F(JdqImportersTest, NegdealsAndTheRegisteredClasses) {
  tt_test::TFixtureTable packet(fStore, "SYS_PKT_NEGDEAL");
  packet.Chars("SECCODE", 12).Chars("SECBOARD", 4).Chars("ACCOUNT", 12).Chars("CPFIRMID", 12);
  packet.Chars("BUYSELL", 1).Column("PRICE", dtDouble).Column("QUANTITY", dtInteger);
  packet.Chars("BROKERREF", 20).Chars("MATCHREF", 10);
  // Registration has to come before the lookups by class name below.
  RegisterCurrencyImporters();
  auto negdeals = GetClassAs<TRvsImporterClass>(Q("TRvsJdqNegdealsImporter"));
  ASSERT_NE(negdeals, nullptr);
  ASSERT_NE(GetClassAs<TRvsImporterClass>(Q("TRvsJdqOrdersImporter")), nullptr);
  // The importer is created through its registered class and held by the base type, so the test
  // reaches it by name alone and never mentions the concrete type.
  std::unique_ptr<TRvsUlsoImporter> importer = negdeals->Create(packet.Table(), &fSecurities);
  // Nine fields for the nine packet columns, with the counterparty firm between account and side,
  // and the match reference last.
  EXPECT_EQ(importer->LoadFromBytes(nullptr,
                                    QByteArray("EUR_RUB__TOM;CNGD;MB0001TA0001;MB0002;S;100.1;3;"
                                               "my ref;M1\n"),
                                    Q("deals.txt"), QString(), mktCurrency, imSilent),
            irSuccess);
  ASSERT_EQ(packet.Count(), 1);
  EXPECT_EQ(Cell(packet.Table(), 0, "CPFIRMID"), Q("MB0002"));
  EXPECT_EQ(Cell(packet.Table(), 0, "BUYSELL"), Q("S"));
  EXPECT_EQ(Cell(packet.Table(), 0, "MATCHREF"), Q("M1"));
  EXPECT_EQ(Cell(packet.Table(), 0, "BROKERREF"), Q("my ref"));
  // A second load of the same importer reads the file the same way.
  EXPECT_EQ(importer->LoadFromBytes(nullptr,
                                    QByteArray("EUR_RUB__TOM;CNGD;MB0001TA0001;MB0002;B;100;1;;\n"),
                                    Q("deals.txt"), QString(), mktCurrency, imSilent),
            irSuccess);
  // The table was not cleared between the loads, so the second row joins the first. That line ends
  // in ";;", leaving both references empty, and still counts as a success.
  EXPECT_EQ(packet.Count(), 2);
}

} // namespace
