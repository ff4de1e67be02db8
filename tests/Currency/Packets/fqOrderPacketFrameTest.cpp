// The edition's packet page rules over a fixture packet table read from packet files: client
// codes split out of broker references, an administrator's entries checked against the
// firms' special users, the trading-account firm and the default account filled in, the
// swap kinds' optional columns, the run that needs every entry's user, and new entries under
// liquidation netting.

#include "Currency/fqOrderPacketFrame.h"
#include "Currency/fqBrokerJoin.h"
#include "Currency/zoLiquidationNetting.h"
#include "tests/support/FixtureTables.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The separators are fixed here rather than taken from the system, so the packet files read the
// same under any locale.
FormatSettings Settings() {
  FormatSettings settings;
  settings.ListSeparator = u',';
  settings.DecimalSeparator = u'.';
  return settings;
}

// A null cell reads as "<null>", so an expectation can tell it from a cell holding blanks, which
// are trimmed away.
QString Cell(TRvsRecord* record, const char* name) {
  return record->GetIsNullN(S(name)) ? S("<null>") : VarToStr(record->GetDataN(S(name))).trimmed();
}

// The session's users, firms and trading accounts, the user-firm junction over them, and a
// packet table of the edition's order kinds.
struct PacketFrame : testing::Test {
  // The users, firms and accounts are filled before the junction is connected over the store, so
  // the join finds its data at once.
  PacketFrame() {
    users.Chars("USERID", 12).Chars("USERNAME", 30).Chars("FIRMID", 12).Chars("STATUS", 1);
    users.Column("USERTYPE", dtInteger).Key("USERID");
    // MU0003 and MU0007 carry 0x200000 as their type, and these are the two users whose entries an
    // administrator may load in the cases below. MU0001 belongs to the same firm as MU0003 but has
    // type 1 and is refused.
    users.Row({"MU0001", "Trader", "MB0001", "A", int32_t(1)})
        .Row({"MU0003", "Special", "MB0001", "A", int32_t(0x200000)})
        .Row({"MU0007", "Special two", "MB0002", "A", int32_t(0x200000)});
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Chars("EXCHANGE", 4).Key("FIRMID");
    firms.Row({"MB0001", "Demo Bank", "QLPZ"}).Row({"MB0002", "Regional", "QLPZ"});
    trdacc.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("TYPE", 1);
    // Each firm has one account of type D, the one expected wherever an entry's account is filled
    // in. MB0001 also has one of type O, so picking just any account of the firm would show up as
    // a wrong value.
    trdacc.Row({"MB0001TA0001", "MB0001", "O"})
        .Row({"MB0001TADEF1", "MB0001", "D"})
        .Row({"MB0002TADEF2", "MB0002", "D"});
    ConnectBrokerJoin(join, &store, false, false, QString());
    // Tests add rows by position, so the order of these columns matters: the eighth value is the
    // account and the ninth the user. Rows may stop there and leave the remaining columns out.
    packet.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("BUYSELL", 1)
        .Chars("MKTLIMIT", 1)
        .Chars("SPLITFLAG", 1)
        .Chars("PRICEYIELDENTERTYPE", 1)
        .Column("QUANTITY", dtInteger)
        .Chars("ACCOUNT", 12)
        .Chars("USERFIRMID", 12)
        .Chars("TRDACCFIRMID", 12)
        .Chars("CLIENTCODE", 12)
        .Chars("BROKERREF", 20)
        .Chars("CPCLIENTCODE", 12)
        .Chars("CPBROKERREF", 20)
        .Chars("SYS_ENTRYSTATUS", 1);
  }
  // The rules go first because their environment hands out a pointer to the join. Left to the
  // member destructors, they would still exist while the join is being disconnected.
  ~PacketFrame() override {
    rules.reset();
    DisconnectBrokerJoin(join);
  }

  // The callbacks capture the fixture, not copies of its flags, so a test can change a flag after
  // the rules are built and the next call sees it. Rules built from this environment must not
  // outlive the fixture.
  TOrderPacketEnvironment Environment() {
    TOrderPacketEnvironment environment;
    environment.IsAdministrator = [this] { return administrator; };
    environment.Junction = [this]() -> TUserFirmJunction* { return &join; };
    // MB0009 is in none of the fixture's tables, so finding it in an entry proves that it came
    // from this callback and not from a lookup through the user.
    environment.OwnFirm = [] { return S("MB0009"); };
    environment.ClientCodes = [this] { return clientCodes; };
    environment.Store = [this] { return &store; };
    return environment;
  }
  // Builds new rules for the given kind and attaches them to the shared packet table; the previous
  // ones are destroyed by the assignment. Entries already in the table stay, so tests that count
  // rows clear it first.
  void MakeRules(const char* transaction) {
    rules = std::make_unique<TCurrencyOrderPacketRules>(S(transaction), QString(), QString(),
                                                        Environment());
    rules->SetupGrid(packet.Table());
    rules->SetupColumns({});
  }
  // Loads a tab-separated file; the errors of refused lines, the question answered "no".
  QStringList Load(const QByteArray& file) {
    std::vector<QString> errors;
    rules->LoadPacket(
        file, S("packet.txt"), 2, Settings(), nullptr, mktAnything,
        [](const QString&) { return int(kAnswerNo); }, [](const QString&) {}, &errors);
    QStringList list;
    for (const QString& error : errors)
      list << error;
    return list;
  }

  bool administrator = false;
  bool clientCodes = true;
  // The store is declared before the tables and the join that use it, so it is destroyed after
  // them.
  TRvsStore store{S("MAIN")};
  TFixtureTable users{store, "USERS"};
  TFixtureTable firms{store, "FIRMS"};
  TFixtureTable trdacc{store, "TRDACC"};
  TFixtureTable packet{store, "SYS_PKT_ORDER"};
  TCurrencyBrokerJoin join;
  std::unique_ptr<TCurrencyOrderPacketRules> rules;
};

// USERFIRMID comes last so that a case can append its own columns, each starting with a tab, and
// put the matching values into the tail of the order line.
constexpr const char* kOrderHeader = "SECBOARD\tSECCODE\tBUYSELL\tMKTLIMIT\tSPLITFLAG\t"
                                     "PRICEYIELDENTERTYPE\tQUANTITY\tUSERFIRMID";

// Gives seven fixed values, then the user, then the tail. The tail needs one tab per added column,
// or its values land under the wrong header.
QByteArray OrderLine(const char* user, const char* tail = "") {
  return QByteArray("CETS\tUSD000UTSTOM\tB\tL\tS\tP\t1\t") + user + tail + "\r\n";
}

} // namespace

TEST_F(PacketFrame, ClientCodesAreSplitOutOfBrokerReferencesOfFilesWithoutThem) {
  struct Case {
    const char* Name;
    const char* Header; // the columns after the order's
    const char* Values;
    const char *Client, *Reference, *CpClient, *CpReference;
  };
  // The client is the text before the slash, cut at 12 characters. The reference gets what the
  // client leaves of 19, but at most 14: CLIENT000001 leaves 19 - 12 = 7, while AB would leave 17
  // and the 17 characters given are still cut to 14. Without a slash the whole text counts as the
  // client, so the last three of 15 characters are lost.
  const Case cases[] = {
      {"client and reference", "\tBROKERREF", "\tABC/REF", "ABC", "REF", "<null>", "<null>"},
      {"15 characters without a slash", "\tBROKERREF", "\tABCDEFGHIJKLMNO", "ABCDEFGHIJKL",
       "<null>", "<null>", "<null>"},
      {"a 12-character client leaves 7", "\tBROKERREF", "\tCLIENT000001/REFEREN", "CLIENT000001",
       "REFEREN", "<null>", "<null>"},
      {"a long client is cut at 12", "\tBROKERREF", "\tCLIENT0000012345/R", "CLIENT000001", "R",
       "<null>", "<null>"},
      {"a short client leaves 14", "\tBROKERREF", "\tAB/12345678901234567", "AB", "12345678901234",
       "<null>", "<null>"},
      {"the file has the client", "\tCLIENTCODE\tBROKERREF", "\tXYZ\tABC/REF", "XYZ", "ABC/REF",
       "<null>", "<null>"},
      {"the counterparty's", "\tBROKERREF\tCPBROKERREF", "\tA/B\tCP1/R2", "A", "B", "CP1", "R2"},
      {"the counterparty's client in the file", "\tCPCLIENTCODE\tCPBROKERREF", "\tCP9\tCP1/R2",
       "<null>", "<null>", "CP9", "CP1/R2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    packet.Table()->Clear();
    MakeRules("ORDER");
    const QStringList errors =
        Load(QByteArray(kOrderHeader) + c.Header + "\n" + OrderLine("MU0001", c.Values));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(packet.Count(), 1);
    TRvsRecord* row = packet.At(0);
    EXPECT_EQ(Cell(row, "CLIENTCODE"), S(c.Client));
    EXPECT_EQ(Cell(row, "BROKERREF"), S(c.Reference));
    EXPECT_EQ(Cell(row, "CPCLIENTCODE"), S(c.CpClient));
    EXPECT_EQ(Cell(row, "CPBROKERREF"), S(c.CpReference));
    // A null client code goes back into the entry's parameters as null.
    TRvsParams params;
    rules->RecordToParams(row, params);
    const TRvsParam* cpClient = params.Find(S("CPCLIENTCODE"));
    if (Cell(row, "CPCLIENTCODE") == u"<null>") {
      // The parameter has to be there with a null value; a missing one would fail as well.
      ASSERT_NE(cpClient, nullptr);
      EXPECT_TRUE(cpClient->Value().IsNull());
    }
  }
}

TEST_F(PacketFrame, AdministratorsEntriesNeedTheFirmsSpecialUser) {
  struct Case {
    const char* Name;
    bool Administrator;
    bool ClientCodes;
    const char* User;
    const char* Tail; // TRDACCFIRMID and ACCOUNT of the file
    const char* Error;
    const char *TrdAccFirm, *Account;
  };
  // The missing firm is taken from the user for an administrator and from OwnFirm for a trader.
  // The account follows the user's firm, not the given one: MU0003 with MB0002 in the file still
  // gets MB0001TADEF1. Without client codes even an account given in the file is replaced by the
  // default, as the first case shows; with them it stays, though MB0002TA0009 is not in the
  // accounts table.
  const Case cases[] = {
      {"the special user", true, false, "MU0003", "\t\tMB0001TA0001", "", "MB0001", "MB0001TADEF1"},
      {"another firm's special user", true, true, "MU0007", "\t\tMB0002TA0009", "", "MB0002",
       "MB0002TA0009"},
      {"an account without client codes", true, true, "MU0007", "\t\t", "", "MB0002",
       "MB0002TADEF2"},
      {"a given firm stays", true, true, "MU0003", "\tMB0002\t", "", "MB0002", "MB0001TADEF1"},
      {"not the special user", true, true, "MU0001", "\t\t",
       "Order entered by a user different from special firm user", "", ""},
      {"an unknown user", true, true, "MU9999", "\t\t",
       "Order entered by a user different from special firm user", "", ""},
      {"a null user", true, true, "", "\t\t", "'USERFIRMID' column value missing", "", ""},
      {"a trader enters for himself", false, true, "MU0001", "\t\t", "", "MB0009", "MB0001TADEF1"},
      {"a trader's null user", false, true, "", "\t\t", "'USERFIRMID' column value missing", "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    packet.Table()->Clear();
    // Both flags are set before the rules are built and the file is loaded, so it makes no
    // difference when the rules read them.
    administrator = c.Administrator;
    clientCodes = c.ClientCodes;
    MakeRules("ORDER");
    const QStringList errors =
        Load(QByteArray(kOrderHeader) + "\tTRDACCFIRMID\tACCOUNT\n" + OrderLine(c.User, c.Tail));
    // A refused line leaves no entry and exactly one error. There is then no row to read, so the
    // firm and account of the case are not compared.
    if (*c.Error) {
      EXPECT_EQ(packet.Count(), 0);
      ASSERT_EQ(errors.size(), 1);
      EXPECT_TRUE(errors.front().contains(S(c.Error))) << errors.front().toStdString();
      continue;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(packet.Count(), 1);
    EXPECT_EQ(Cell(packet.At(0), "TRDACCFIRMID"), S(c.TrdAccFirm));
    EXPECT_EQ(Cell(packet.At(0), "ACCOUNT"), S(c.Account));
  }
}

TEST_F(PacketFrame, SwapEntriesMayLackTheOrderKindColumns) {
  // The file has no MKTLIMIT, SPLITFLAG or PRICEYIELDENTERTYPE column. The two swap kinds load it
  // all the same, while a plain order is refused.
  const QByteArray file = "SECBOARD\tSECCODE\tBUYSELL\tQUANTITY\tUSERFIRMID\n"
                          "CETS\tUSDRUB_SWAP\tB\t1\tMU0001\r\n";
  struct Case {
    const char* Transaction;
    bool Loaded;
  };
  for (const Case& c :
       {Case{"ORDER_SWAP", true}, Case{"NEGDEAL_SWAP", true}, Case{"ORDER", false}}) {
    SCOPED_TRACE(c.Transaction);
    packet.Table()->Clear();
    MakeRules(c.Transaction);
    const QStringList& required = rules->NotNullColumns();
    EXPECT_FALSE(required.contains(S("ACCOUNT")));
    EXPECT_TRUE(required.contains(S("USERFIRMID")));
    // MKTLIMIT must be required for exactly the kind that refuses the file, so one flag serves
    // both expectations.
    EXPECT_EQ(required.contains(S("MKTLIMIT")), !c.Loaded);
    EXPECT_TRUE(rules->IsNullAllowed(packet.Table()->Columns()->FindColumn(S("TRDACCFIRMID"))));
    const QStringList errors = Load(file);
    EXPECT_EQ(packet.Count(), c.Loaded ? 1 : 0) << errors.join(u'\n').toStdString();
  }
}

TEST_F(PacketFrame, APacketRunsOnlyWhenEveryEntryNamesItsUser) {
  MakeRules("ORDER");
  EXPECT_TRUE(rules->CanExecute(false)) << "an empty packet";
  // The null account of this row does not block the run; only the missing user of the next row
  // does.
  packet.Row({"CETS", "USD000UTSTOM", "B", "L", "S", "P", int32_t(1), Variant::Null(), "MU0001"});
  packet.Row(
      {"CETS", "USD000UTSTOM", "S", "L", "S", "P", int32_t(2), Variant::Null(), Variant::Null()});
  EXPECT_FALSE(rules->CanExecute(false));
  // With a page, only the rows it names count.
  const uint32_t first = packet.At(0)->RowID();
  const uint32_t second = packet.At(1)->RowID();
  // The callback refers to locals of this test while the rules belong to the fixture and live
  // longer, so it is cleared below before the test ends.
  rules->RowIds = [&](bool selectedOnly) {
    return selectedOnly ? std::vector<uint32_t>{first} : std::vector<uint32_t>{first, second};
  };
  EXPECT_TRUE(rules->CanExecute(true));
  EXPECT_FALSE(rules->CanExecute(false));
  rules->RowIds = nullptr;

  // Without the column nothing blocks the run.
  TRvsStore other{S("OTHER")};
  // This table has no USERFIRMID column at all, and its null account shows again that other empty
  // cells do not count.
  TFixtureTable transfers{other, "SYS_PKT_TRANSFER"};
  transfers.Chars("SECCODE", 12).Chars("ACCOUNT", 12).Row({"USD", Variant::Null()});
  TCurrencyOrderPacketRules plain(S("COMPLEX_TRANSFER"), QString(), QString(), Environment());
  plain.SetupGrid(transfers.Table());
  plain.SetupColumns({});
  EXPECT_TRUE(plain.CanExecute(false));
}

TEST_F(PacketFrame, NewEntriesFollowLiquidationNettingAndLoseTheirAccountWithoutClientCodes) {
  MakeRules("ORDER");
  TRvsParams off;
  // With netting off the parameters stay empty, so the values found further down can only come
  // from netting.
  rules->InitNewParams(off);
  EXPECT_EQ(off.Count(), 0);

  TLiquidationNetting::TurnOn(S("MB0002"), S("Regional"));
  TRvsParams on;
  rules->InitNewParams(on);
  // Netting is switched through static calls and would carry over into other tests. It is
  // cancelled before the assertions, because a failing ASSERT leaves the test at once.
  TLiquidationNetting::Cancel();
  ASSERT_NE(on.Find(S("BROKERREF")), nullptr);
  EXPECT_EQ(VarToStr(on.Find(S("BROKERREF"))->Value()), S("LN//MB0002"));
  EXPECT_EQ(VarToStr(on.Find(S("USERFIRMID"))->Value()), TLiquidationNetting::NettingUser());
  EXPECT_EQ(VarToStr(on.Find(S("ACCOUNT"))->Value()), TLiquidationNetting::NettingAccount());

  // An entry put into the page loses its account on a market without client codes.
  for (const bool codes : {true, false}) {
    SCOPED_TRACE(codes);
    // The rules are not rebuilt between the rounds: the flag is read again when a row is added.
    clientCodes = codes;
    packet.Table()->Clear();
    // The row goes straight into the table, not through a load, so it is the rules attached to the
    // table that clear the account.
    packet.Row({"CETS", "USD000UTSTOM", "B", "L", "S", "P", int32_t(1), "MB0001TA0001", "MU0001"});
    EXPECT_EQ(Cell(packet.At(0), "ACCOUNT"), codes ? S("MB0001TA0001") : S("<null>"));
  }
  // A transfer keeps it.
  rules = std::make_unique<TCurrencyOrderPacketRules>(S("COMPLEX_TRANSFER"), QString(), QString(),
                                                      Environment());
  // The flag is still false from the last round, so the account survives because of the
  // transaction kind and not because of client codes.
  rules->SetupGrid(packet.Table());
  packet.Row({"CETS", "USD000UTSTOM", "B", "L", "S", "P", int32_t(1), "MB0001TA0001", "MU0001"});
  // The table was not cleared, so the row just added is the last one and not the first.
  EXPECT_EQ(Cell(packet.At(packet.Count() - 1), "ACCOUNT"), S("MB0001TA0001"));
}

TEST(SplitBrokerRef, TheReferenceGetsWhatTheClientLeavesOfNineteen) {
  TRvsStore store{S("MAIN")};
  TFixtureTable wide{store, "SYS_PKT_NEGDEAL"};
  // Both columns are 40 wide, far more than any expected value, so each cut seen below is made by
  // the split and not by the column's width.
  wide.Chars("CLIENTCODE", 40).Chars("BROKERREF", 40);
  struct Case {
    const char* Reference;
    const char *Client, *Rest;
  };
  // CLIENT1 has 7 characters and leaves 19 - 7 = 12, giving REFERENCE123. C would leave 18, but
  // the limit of 14 applies. Nothing before the slash gives a null client, and no slash gives a
  // null reference.
  const Case cases[] = {{"CLIENT000001/REFERENCE123", "CLIENT000001", "REFEREN"},
                        {"CLIENT1/REFERENCE1234567", "CLIENT1", "REFERENCE123"},
                        {"C/REFERENCE1234567890", "C", "REFERENCE12345"},
                        {"/REF", "<null>", "REF"},
                        {"NOSLASH", "NOSLASH", "<null>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reference);
    wide.Table()->Clear();
    wide.Row({Variant::Null(), c.Reference});
    TRvsRecord* row = wide.At(0);
    TRvsColumnList* columns = wide.Table()->Columns();
    // The caller opens and posts the edit around the split, and the cells are read only after the
    // post.
    row->Edit();
    SplitBrokerRef(row, columns->FindColumn(S("CLIENTCODE")), columns->FindColumn(S("BROKERREF")));
    row->Post();
    EXPECT_EQ(Cell(row, "CLIENTCODE"), S(c.Client));
    EXPECT_EQ(Cell(row, "BROKERREF"), S(c.Rest));
  }
}
