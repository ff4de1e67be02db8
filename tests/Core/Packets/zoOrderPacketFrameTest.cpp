// The packet page's rules over a fixture packet table: parameters to records and back, the
// packet files written by the packet exporter and read back by the exchange's importer
// (round trips, entries with status "C", control and secret columns, the import checks), and
// the message and money-limit kinds' own rules.

#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoOrderPackets.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/TempFolder.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>

#include <gtest/gtest.h>

using tt_test::TFixtureTable;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The list separator matters to the CSV files. The decimal separator is fixed to a point, so
// prices do not depend on the machine's locale.
FormatSettings Settings(QChar listSeparator) {
  FormatSettings settings;
  settings.ListSeparator = listSeparator;
  settings.DecimalSeparator = u'.';
  return settings;
}

// SYS_PKT_ORDER as the session makes it, with a secret column of its own.
struct TOrderPacketFixture {
  TRvsStore store{S("MAIN")};
  TFixtureTable table{store, "SYS_PKT_ORDER"};
  std::unique_ptr<TOrderPacketFrameRules> rules;

  // The frame name chooses which kind of rules Create returns; the default is the plain order
  // packet.
  explicit TOrderPacketFixture(const char* frame = "TfrmBaseOrderPacket") {
    // The program registers the exact decimal at its start.
    RegisterFixedVariantType();
    table.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("BUYSELL", 1)
        .Column("PRICE", dtFixed)
        .Column("QUANTITY", dtInteger)
        .Chars("ACCOUNT", 12)
        .Chars("PASSWORD", 12)
        .Chars("SYS_ENTRYSTATUS", 1);
    // With four decimals the price entered as "92.5" reads back as "92.5000".
    table.Table()->Columns()->FindColumn(S("PRICE"))->SetDecimals(4);
    rules = TOrderPacketFrameRules::Create(S(frame), S("ORDER"), QString(), QString());
    // The grid is bound to the table before the column list is applied, so the rules can tell
    // which listed columns the table has.
    rules->SetupGrid(table.Table());
    // LIFETIME: a column the kind lists and the session's transaction lacks.
    rules->SetupColumns(
        PacketColumnList(S("SECBOARD,SECCODE,BUYSELL,PRICE,QUANTITY,LIFETIME,ACCOUNT,PASSWORD")));
  }
  // Board, price, account and password are the same in each entry. The password is a marker text
  // that a test can look for in the written bytes.
  void Entry(const char* code, const char* side, int quantity, const char* status) {
    table.Row({S("CETS"), S(code), S(side), Variant(S("92.5")), Variant(int32_t(quantity)),
               S("MB0001TA0001"), S("hunter2"), S(status)});
  }
  // Writes to memory with the delimiter given directly, without a file, a filter number or format
  // settings.
  QByteArray Save(QChar delimiter) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    rules->SavePacket(buffer, delimiter);
    return buffer.data();
  }
};

} // namespace

TEST(OrderPacketFrame, ParamsAndRecords) {
  TOrderPacketFixture fixture;
  TRvsTable* table = fixture.table.Table();
  struct Case {
    const char* Name;
    bool Skip;
    const char* Quantity; // stored QUANTITY, "" for null
  };
  // The stored QUANTITY depends on SkipInvisibleParams: the hidden 7 is stored when the flag is
  // off and left null when it is on.
  const Case cases[] = {{"invisible stored", false, "7"}, {"invisible skipped", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fixture.rules->SkipInvisibleParams = c.Skip;
    TRvsParams params;
    params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
    params.Put(S("QUANTITY"), Variant(int32_t(7)))->SetVisible(false);
    // A control parameter has no column in the table. Copying must pass over it without failing,
    // and it must not come back from the record.
    params.Put(S("$TRANSID$"), Variant(S("42")));
    std::unique_ptr<TRvsRecord> row = table->NewRow();
    // The old value is there to show that the copy replaces the whole record: ACCOUNT has no
    // parameter, so it has to end up null.
    row->SetDataN(S("ACCOUNT"), Variant(S("old")));
    fixture.rules->ParamsToRecord(params, row.get());
    EXPECT_EQ(VarToStr(row->GetDataN(S("SECCODE"))), S("USD000UTSTOM"));
    EXPECT_EQ(VarToStr(row->GetDataN(S("QUANTITY"))), S(c.Quantity));
    // A column without a parameter is cleared.
    EXPECT_TRUE(row->GetIsNullN(S("ACCOUNT")));

    TRvsParams back;
    // Only columns with a value become parameters, so the cleared ACCOUNT must be absent rather
    // than present and empty.
    fixture.rules->RecordToParams(row.get(), back);
    EXPECT_EQ(VarToStr(back.Find(S("SECCODE"))->Value()), S("USD000UTSTOM"));
    EXPECT_EQ(back.Find(S("ACCOUNT")), nullptr) << "null values are not put";
    EXPECT_EQ(back.Find(S("$TRANSID$")), nullptr);
  }
}

TEST(OrderPacketFrame, FilesRoundTripWithoutCalculatedEntriesAndControlColumns) {
  struct Case {
    const char* Name;
    int Filter;
    QChar ListSeparator;
    char Delimiter;
  };
  // Filter 1 takes its delimiter from the settings, so ';' and ',' give different files. Filter 2
  // writes tabs although its settings name ';'.
  const Case cases[] = {{"CSV with the list separator", 1, u';', ';'},
                        {"CSV with a comma", 1, u',', ','},
                        {"TSV", 2, u';', '\t'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOrderPacketFixture fixture;
    // The three statuses are empty, "C" and "N". Only the "C" entry is kept out of the file; a
    // failed one is saved like a new one.
    fixture.Entry("USD000UTSTOM", "B", 10, "");
    fixture.Entry("EUR_RUB__TOM", "S", 20, "C");
    fixture.Entry("CNYRUB_TOM", "S", 30, "N");
    tt_test::TempFolder folder;
    const QString file = QString::fromStdString(folder.File("packet.txt"));
    fixture.rules->SavePacket(file, c.Filter, Settings(c.ListSeparator));
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray bytes = read.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    // The header holds six columns. LIFETIME is missing because the table has no such column,
    // PASSWORD because it is secret, and SYS_ENTRYSTATUS because it is a control column.
    EXPECT_EQ(lines[0], QByteArray("SECBOARD") + c.Delimiter + "SECCODE" + c.Delimiter + "BUYSELL" +
                            c.Delimiter + "PRICE" + c.Delimiter + "QUANTITY" + c.Delimiter +
                            "ACCOUNT");
    EXPECT_FALSE(bytes.contains("hunter2")) << "secret columns are never written";
    EXPECT_FALSE(bytes.contains("EUR_RUB__TOM")) << "calculated entries are left out";

    // A second, empty fixture reads the bytes, so whatever it holds afterwards must have come from
    // the file.
    TOrderPacketFixture loaded;
    std::vector<QString> errors;
    EXPECT_EQ(loaded.rules->LoadPacket(bytes, file, c.Filter, Settings(c.ListSeparator), nullptr,
                                       mktAnything, nullptr, nullptr, &errors),
              irSuccess);
    // Each import error becomes a test failure with its own text, which tells why a round trip
    // broke.
    for (const QString& error : errors)
      ADD_FAILURE() << error.toStdString();
    // Three entries minus the calculated one. The ASSERT also protects the access to the second
    // record below.
    ASSERT_EQ(loaded.table.Count(), 2);
    TRvsRecord* second = loaded.table.At(1);
    EXPECT_EQ(VarToStr(second->GetDataN(S("SECCODE"))), S("CNYRUB_TOM"));
    EXPECT_EQ(VarToStr(second->GetDataN(S("QUANTITY"))), S("30"));
    EXPECT_EQ(VarToStr(second->GetDataN(S("PRICE"))), S("92.5000"));
    // This entry was saved with "N". The status is not written, so after loading it counts as not
    // executed.
    EXPECT_TRUE(second->GetIsNullN(S("SYS_ENTRYSTATUS")));
  }
}

TEST(OrderPacketFrame, AllCalculatedEntriesWriteTheHeaderOnly) {
  TOrderPacketFixture fixture;
  fixture.Entry("USD000UTSTOM", "B", 10, "C");
  fixture.Entry("CNYRUB_TOM", "S", 30, "C");
  const QByteArray bytes = fixture.Save(u'\t');
  // The header is written even when no entry follows, and it ends with a bare line feed.
  EXPECT_EQ(bytes, QByteArray("SECBOARD\tSECCODE\tBUYSELL\tPRICE\tQUANTITY\tACCOUNT\n"));
}

TEST(OrderPacketFrame, ImportIgnoresControlColumnsAndChecksEachEntry) {
  struct Case {
    const char* Name;
    const char* File;
    // Entries expected in the table after the load, which can be above zero even when the load
    // reports an error.
    int Loaded;
    const char* Error; // part of the first error, "" for none
  };
  // In the second and third file a bad row comes before a good one, and one entry is still loaded:
  // a row that fails its check does not hold back the rest. An unknown column is different, as it
  // refuses the whole file. Without a header nothing is loaded and no text is expected.
  const Case cases[] = {
      {"control and secret columns ignored",
       "SECBOARD\tSECCODE\tBUYSELL\t$TRANSID$\tPASSWORD\tQUANTITY\tACCOUNT\tSYS_ENTRYSTATUS\n"
       "CETS\tUSD000UTSTOM\tB\t77\tsecret\t5\tA1\tC\r\n",
       1, ""},
      {"a required value missing",
       "SECBOARD\tSECCODE\tBUYSELL\tQUANTITY\tACCOUNT\n"
       "CETS\tUSD000UTSTOM\t\t5\tA1\r\nCETS\tCNYRUB_TOM\tS\t6\tA1\r\n",
       1, "'BUYSELL' column value missing"},
      {"a security of another order type",
       "SECBOARD\tSECCODE\tBUYSELL\tQUANTITY\tACCOUNT\n"
       "SWAP\tUSD000TODTOM\tB\t5\tA1\r\nCETS\tCNYRUB_TOM\tS\t6\tA1\r\n",
       1, "data does not match order type"},
      {"an unknown column", "SECBOARD\tSECCODE\tBUYSELL\tLIMIT9\nCETS\tUSD000UTSTOM\tB\t1\r\n", 0,
       "LIMIT9"},
      {"no header", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOrderPacketFixture fixture;
    // Tells which order types a record fits. These rules are made for "ORDER", so a record on the
    // "SWAP" board, which gives "ORDER_SWAP", fails the check.
    fixture.rules->EnumOrderTypes = [](TRvsRecord* record) {
      return VarToStr(record->GetDataN(S("SECBOARD"))) == u"SWAP" ? QStringList{S("ORDER_SWAP")}
                                                                  : QStringList{S("ORDER")};
    };
    std::vector<QString> errors;
    QStringList messages;
    // Each question during the load is answered with Yes, so the import goes on after a bad row.
    // Errors and messages are collected apart, because a problem may be reported either way.
    const TRvsImportResult result = fixture.rules->LoadPacket(
        QByteArray(c.File), S("packet.txt"), 2, Settings(u','), nullptr, mktAnything,
        [](const QString&) { return int(kAnswerYes); },
        [&](const QString& text) { messages << text; }, &errors);
    EXPECT_EQ(fixture.table.Count(), c.Loaded);
    if (*c.Error) {
      // A partly loaded file must not be reported as a success.
      EXPECT_NE(result, irSuccess);
      ASSERT_FALSE(errors.empty() && messages.isEmpty());
      // The first import error is looked at when there is one, otherwise the messages joined
      // together.
      const QString text = errors.empty() ? messages.join(u'\n') : errors.front();
      EXPECT_TRUE(text.contains(S(c.Error))) << text.toStdString();
    } else if (c.Loaded > 0) {
      EXPECT_EQ(result, irSuccess);
      // The file had values for both columns. They must be dropped: a password is not taken from a
      // file, and the "C" must not mark the new entry as calculated.
      EXPECT_TRUE(fixture.table.At(0)->GetIsNullN(S("PASSWORD")));
      EXPECT_TRUE(fixture.table.At(0)->GetIsNullN(S("SYS_ENTRYSTATUS")));
    } else {
      EXPECT_EQ(result, irFailed);
    }
  }
}

TEST(OrderPacketFrame, SavingToAnUnwritablePlaceRaises) {
  TOrderPacketFixture fixture;
  fixture.Entry("USD000UTSTOM", "B", 10, "");
  tt_test::TempFolder folder;
  // The folder "missing" does not exist, so the file cannot be created.
  const QString file = QString::fromStdString(folder.File("missing/packet.csv"));
  EXPECT_THROW(fixture.rules->SavePacket(file, 1, Settings(u',')), EStreamWriteError);
  // The failed save must leave the entry in the packet.
  EXPECT_EQ(fixture.table.Count(), 1);
}

TEST(OrderPacketFrame, SortsByAcceptedNumbersAndFiltersOtherMarkets) {
  TRvsStore store(S("MAIN"));
  TFixtureTable table(store, "SYS_PKT_NEGDEAL");
  table.Chars("ACCEPTEDORDERNO", 10).Chars("SECCODE", 12).Chars("SYS_MARKETID", 4);
  // The first row belongs to the page's market, the second to no market and the third to another
  // one. The numbers are out of order so that the sort can be seen.
  table.Row({S("30"), S("A"), S("CURR")})
      .Row({S("10"), S("B"), Variant::Null()})
      .Row({S("20"), S("C"), S("STCK")});
  TOrderPacketFrameRules rules(S("NEGDEAL"), QString(), QString());
  // The market settings are made before SetupGrid, which builds the filtered and sorted view from
  // them.
  rules.MultiMarket = true;
  rules.MarketId = S("CURR");
  rules.SetupGrid(table.Table());
  EXPECT_EQ(rules.GetSortOrder(), S("ACCEPTEDORDERNO"));
  TRvsView* view = rules.View();
  // The page works on a view of its own, so its sort and filter do not change the table's default
  // view.
  ASSERT_NE(view, table.Table()->DefaultView(false));
  // C is on another market and is hidden, while B with a null market stays. By accepted number B
  // (10) then comes before A (30).
  ASSERT_EQ(view->Count(), 2);
  EXPECT_EQ(VarToStr(view->Records()->GetItem(0)->GetDataN(S("SECCODE"))), S("B"));
  EXPECT_EQ(VarToStr(view->Records()->GetItem(1)->GetDataN(S("SECCODE"))), S("A"));

  // A multi-market page needs the market column.
  TFixtureTable bare(store, "SYS_PKT_ORDER");
  bare.Chars("SECCODE", 12);
  TOrderPacketFrameRules strict(S("ORDER"), QString(), QString());
  // Without MultiMarket this table would not need a market column; with it, binding must fail at
  // once instead of showing entries of all markets.
  strict.MultiMarket = true;
  EXPECT_ANY_THROW(strict.SetupGrid(bare.Table()));
}

TEST(SendMessagePacket, ToAllFollowsTheRecipientsAndIsNeverWritten) {
  struct Case {
    const char* Name;
    const char* User;
    const char* Firm;
    const char* Exchange;
    const char* ToAll;
  };
  // TOALL is "Y" when user, firm and exchange are all empty. Naming the exchange alone is enough
  // for "N", and blanks do not count as a name, so "  " and " " still give "Y".
  const Case cases[] = {{"nobody named", "", "", "", "Y"},
                        {"only the exchange", "", "", "MICEX", "N"},
                        {"a user", "TRADER1", "", "", "N"},
                        {"blanks only", "  ", " ", "", "Y"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRvsStore store(S("MAIN"));
    TFixtureTable table(store, "SYS_PKT_MESSAGE_SEND");
    table.Chars("USERIDTO", 12)
        .Chars("FIRMIDTO", 12)
        .Chars("EXCHANGE", 8)
        .Chars("TOALL", 1)
        .Chars("MESSAGE", 100);
    // The frame constant selects the message kind, whose rules work out TOALL.
    auto rules = TOrderPacketFrameRules::Create(kSendMessagePacketFrame, S("MESSAGE_SEND"),
                                                QString(), QString());
    rules->SetupGrid(table.Table());
    rules->SetupColumns(PacketColumnList(S("USERIDTO,FIRMIDTO,EXCHANGE,TOALL,MESSAGE")));
    TRvsParams params;
    params.Put(S("USERIDTO"), Variant(S(c.User)));
    params.Put(S("FIRMIDTO"), Variant(S(c.Firm)));
    params.Put(S("EXCHANGE"), Variant(S(c.Exchange)));
    // TOALL is not among the parameters, so the value found in the record below must have been
    // worked out by the rules.
    params.Put(S("MESSAGE"), Variant(S("Hello")));
    std::unique_ptr<TRvsRecord> row = table.Table()->NewRow();
    rules->ParamsToRecord(params, row.get());
    EXPECT_EQ(VarToStr(row->GetDataN(S("TOALL"))), S(c.ToAll));
    // The flag is kept out of the fields although the column list names it. It follows from the
    // recipients, so a file has no need to carry it.
    EXPECT_FALSE(rules->GetFields().contains(S("TOALL")));
  }
}

TEST(SetLimit1Packet, LoadsMissingFlagsAsYesAndSortsByLimit) {
  // The remembered sort order is static and shared by all rules of this kind in the process. It is
  // cleared first, so that the default is what gets tested.
  TSetLimit1PacketRules::RememberedSortOrder().clear();
  TRvsStore store(S("MAIN"));
  TFixtureTable table(store, "SYS_PKT_SET_LIMIT1");
  table.Chars("FIRMID", 12)
      .Chars("TAG", 4)
      .Chars("BANKACCID", 12)
      .Chars("CURRCODE", 4)
      .Column("LIMIT1", dtInteger)
      .Chars("LIMIT1SET", 1)
      .Chars("ALLOWBREACH", 1);
  {
    // The rules live only inside this block, while the table and the remembered order go on after
    // it.
    auto rules = TOrderPacketFrameRules::Create(kSetLimit1PacketFrame, S("SET_LIMIT1"), QString(),
                                                QString());
    rules->SetupGrid(table.Table());
    rules->SetupColumns(
        PacketColumnList(S("FIRMID,TAG,BANKACCID,CURRCODE,LIMIT1,LIMIT1SET,ALLOWBREACH")));
    // A limit entry without an amount is not acceptable, so this kind adds LIMIT1 to the required
    // columns.
    EXPECT_TRUE(rules->NotNullColumns().contains(S("LIMIT1")));
    EXPECT_EQ(rules->GetSortOrder(), S("LIMIT1 desc"));
    // The first row leaves LIMIT1SET blank and the second says "N"; ALLOWBREACH has no column at
    // all. EXTRA is unknown to the table, yet this kind still loads the file, where the plain
    // order packet refuses an unknown column.
    const QByteArray file = "FIRMID\tTAG\tBANKACCID\tCURRCODE\tLIMIT1\tLIMIT1SET\tEXTRA\n"
                            "MB0001\tEQTV\tACC1\tRUB\t100\t\tx\r\n"
                            "MB0002\tEQTV\tACC2\tRUB\t300\tN\tx\r\n";
    EXPECT_EQ(rules->LoadPacket(file, S("limits.txt"), 2, Settings(u','), nullptr, mktAnything),
              irSuccess);
    ASSERT_EQ(table.Count(), 2);
    // A flag whose column is missing from the file becomes "Y" in each entry.
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(VarToStr(table.At(i)->GetDataN(S("ALLOWBREACH"))), S("Y"));
    // A blank flag is filled with "Y" as well, but the "N" given in the second row must be kept.
    EXPECT_EQ(VarToStr(table.At(0)->GetDataN(S("LIMIT1SET"))), S("Y"));
    EXPECT_EQ(VarToStr(table.At(1)->GetDataN(S("LIMIT1SET"))), S("N"));
    // The table keeps the file's order, 100 then 300. The view sorts by LIMIT1 downwards, so 300
    // comes first.
    EXPECT_EQ(VarToStr(rules->View()->Records()->GetItem(0)->GetDataN(S("LIMIT1"))), S("300"));
  }
  // The rules object is gone by now, so the order must have been kept outside it for the next page
  // of this kind.
  EXPECT_EQ(TSetLimit1PacketRules::RememberedSortOrder(), S("LIMIT1 desc"));
  // Clears the shared order again, so that later tests in the same process start from the default.
  TSetLimit1PacketRules::RememberedSortOrder().clear();
}
