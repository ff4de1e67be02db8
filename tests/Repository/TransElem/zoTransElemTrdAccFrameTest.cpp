// The trading-account frames over a real store: the single account chosen, the forced default
// cleared, the edition's provider's account, an account filtered out of the list taken into
// the board's value list, another firm's accounts arriving late (also after the frame has
// gone), the level filter, and the group's client codes and broker references by linking
// mode; the counterparty account following its firm.

#include "Repository/TransElem/zoTransElemTrdAccFrame.h"

#include "Base/zoAccessManager.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FirmElemDialog.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// An empty literal gives an empty string, which QString compares as equal to a null one, so cases
// written as "" match results expected as QString().
QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The provider and the unit's switches back as they were after each test.
struct TUnitSettings {
  // This is done in a destructor because a failed ASSERT leaves a test early, and the globals
  // would then carry over into the next test. The provider has to go in any case: the lambda set
  // below refers to a local variable of its test.
  ~TUnitSettings() {
    DefaultTrdAccProvider = nullptr;
    LoadOwnFirmTrdAccs = false;
    ShowClearingBankAcc = false;
  }
};

// Each test gets its own store, port and value sets, with the tables filled before a dialog opens.
// A test opens a dialog around one frame with Open, puts values in with Show, which goes through
// RestoreParams, and reads what would be sent with Gathered, which goes through GatherParams.
// Loads that the frames ask for stay in the port until the test finishes them by index.
struct TrdAccFrames : testing::Test {
  TrdAccFrames() {
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("DESCRIPTION", 30);
    accounts.Chars("BANKACCID", 12).Chars("CLEARINGBANKACCID", 12).Chars("TRDACCTYPE", 1);
    accounts.Chars("FIRSTLEVEL", 1).Key("TRDACCID");
    // The two accounts of MB0001 differ in FIRSTLEVEL, so the level filter can single out either,
    // and the bank accounts differ in each row, so the position box shows which row and which
    // column it was filled from. The order counts: a test below addresses rows 0 and 1 by number.
    accounts.Row({"MB0001TA0001", "MB0001", "Own account", "MB0001BA0001", "CL01BA01", "O", "Y"})
        .Row({"MB0001TA0002", "MB0001", "Clients", "MB0001BA0002", "CL01BA02", "C", "N"})
        .Row({"MB0002TA0001", "MB0002", "Second's own", "MB0002BA0001", "CL02BA01", "O", "Y"});
    boards.Chars("BOARDID", 4).Row({"CETS"});
  }
  // The old dialog goes before its meta is replaced, since it was opened on that meta. The
  // returned frame belongs to the dialog, so a pointer from an earlier call is dead after the next
  // Open or a reset. Whatever the frame reads while opening, such as tables, port fields and
  // switches, must be set up before.
  template <class T> T* Open(TDialogMode mode = dmEnter) {
    dialog.reset();
    meta = std::make_unique<TFirmElemMeta>(&port, [](TdlgFirmElemTest& d) { d.Add<T>(); });
    meta->Sets = &sets;
    dialog = OpenFirmElemDialog(*meta, &store, mode);
    return dialog->FindFrame<T>();
  }
  // Gives the text only. Whether a parameter was put at all, or is visible, cannot be told from
  // it; tests that need this gather for themselves and use Find.
  QString Gathered(const char* name) {
    TRvsParams params;
    dialog->GatherParams(&params);
    return VarToStr(params.Get(S(name)));
  }
  // Starts from an empty set each time, so a name that is not listed counts as not shown. Show({})
  // is therefore the way to make a frame fall back on its defaults.
  void Show(std::initializer_list<std::pair<const char*, const char*>> values) {
    TRvsParams params;
    for (const auto& [name, value] : values)
      params.Put(S(name), Variant(S(value)));
    dialog->RestoreParams(&params);
  }

  // Members are destroyed in reverse order: first the dialog, then its meta, the port and the
  // store, and these settings last. Keep that order, so that a dialog never outlives what it works
  // on and the globals are reset once no frame is left to read them.
  TUnitSettings unitSettings;
  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TRvsStore store{S("IFACE")};
  TFixtureTable accounts{store, "TRDACC"};
  TFixtureTable boards{store, "BOARDS"};
  TValueSets sets;
  TFakeElemPort port;
  std::unique_ptr<TFirmElemMeta> meta;
  std::unique_ptr<TdlgFirmElemTest> dialog;
};

TEST_F(TrdAccFrames, DefaultsSingleAccountForcedClearAndTheProvider) {
  auto* frame = Open<TfrmTransElemTrdAcc>();
  // The own firm's two accounts: no default, the forced default clears.
  Show({{"ACCOUNT", "MB0001TA0002"}});
  EXPECT_EQ(Gathered("ACCOUNT"), S("MB0001TA0002"));
  EXPECT_EQ(frame->edPosCode()->Text(), S("MB0001BA0002"));
  // The account chosen a moment ago has to go as well: with two accounts to choose from and no
  // provider there is nothing to fall back on, so the input is not accepted.
  Show({});
  EXPECT_EQ(Gathered("ACCOUNT"), QString());
  EXPECT_FALSE(frame->InputAccepted());
  // The provider's account.
  QString askedFirm;
  // The provider gets the firm and answers through its last argument. It is set with the frame
  // already open, so it has to be looked up when the values are restored and not when the frame is
  // created.
  DefaultTrdAccProvider = [&](const QString&, const QString& firm, QString& account) {
    askedFirm = firm;
    account = S("MB0001TA0001");
  };
  Show({});
  EXPECT_EQ(askedFirm, S("MB0001"));
  EXPECT_EQ(Gathered("ACCOUNT"), S("MB0001TA0001"));
  EXPECT_TRUE(frame->InputAccepted());
  // One account left by the level filter: it is chosen without a default.
  DefaultTrdAccProvider = nullptr;
  // Filter 2 keeps the accounts with FIRSTLEVEL N, here MB0001TA0002, and filter 1 those with Y,
  // here MB0001TA0001.
  frame->SetYesNoFilter(2);
  EXPECT_EQ(frame->AccountsView()->Count(), 1);
  Show({});
  EXPECT_EQ(Gathered("ACCOUNT"), S("MB0001TA0002"));
  frame->SetYesNoFilter(1);
  EXPECT_EQ(VarToStr(frame->AccountsView()->Records()->GetItem(0)->GetDataN(S("TRDACCID"))),
            S("MB0001TA0001"));
  // Disabled in amend mode.
  EXPECT_FALSE(Open<TfrmTransElemTrdAcc>(dmAmend)->TrdAccBox()->Enabled());
}

TEST_F(TrdAccFrames, AnAccountOutsideTheBoardListIsTakenInWhenTheTableHasIt) {
  TValueSet* set = sets.Add(std::make_unique<TValueSet>(
      vstTrdAccs, S("TrdAccs"), S("TRDACC"), S("TRDACCID"), S("TRDACCID"), S("TRDACCID")));
  // The list for CETS names one of the firm's two accounts, so the view holds a single row as soon
  // as that board is chosen.
  set->NeedList(S("CETS"))->Include(S("MB0001TA0001"));
  auto* frame = Open<TfrmTransElemTrdAcc>();
  dialog->BoardChanged(boards.At(0));
  ASSERT_EQ(frame->AccountsView()->Count(), 1);
  struct Case {
    const char* shown;
    const char* chosen;
    int listed;
  };
  // The first account is in TRDACC but not in the list, so it joins the list and the count goes
  // from 1 to 2. The second is in neither: nothing is chosen and the count stays at 2. That 2 is
  // left by the first case, so the order of the cases matters.
  const Case cases[] = {{"MB0001TA0002", "MB0001TA0002", 2}, {"MB0001TA0009", "", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Cleared first, so that the account chosen in the case before cannot pass for the result of
    // this one.
    frame->lcTrdAcc()->SetKeyValue(Variant::Null());
    Show({{"ACCOUNT", c.shown}});
    EXPECT_EQ(Gathered("ACCOUNT"), S(c.chosen));
    EXPECT_EQ(frame->AccountsView()->Count(), c.listed);
  }
  // Read from the shared value set and not from the frame: the account has joined the board's list
  // itself, not just the view of this dialog.
  EXPECT_TRUE(set->GetList(S("CETS"))->Contains(S("MB0001TA0002")));
  EXPECT_TRUE(set->Modified());
}

TEST_F(TrdAccFrames, AnotherFirmsAccountsArriveLateAlsoAfterTheFrameWent) {
  auto* frame = Open<TfrmTransElemTrdAcc>();
  frame->SetFirmID(S("MB0002"));
  const auto loads = port.LoadsOf(S("TRDACC"));
  // The second request is the one for MB0002. LoadLevel is 1 while it runs and returns to 0 when
  // it ends.
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(port.Loads[loads[1]]->Params.Get(S("FIRMID")).AsString(), S("MB0002"));
  EXPECT_EQ(frame->LoadLevel(), 1);
  // The value shown meanwhile waits for the load.
  accounts.Row({"MB0002TA0002", "MB0002", "Second's clients", "MB0002BA0002", "", "C", "N"});
  Show({{"ACCOUNT", "MB0002TA0002"}});
  // The row is in the table already and still nothing is gathered: the running load holds the
  // value back, and its end applies it.
  EXPECT_EQ(Gathered("ACCOUNT"), QString());
  port.FinishLoad(loads[1]);
  EXPECT_EQ(frame->LoadLevel(), 0);
  EXPECT_EQ(Gathered("ACCOUNT"), S("MB0002TA0002"));

  // A load that ends after its dialog has gone is dropped.
  frame->SetFirmID(S("MB0003"));
  const size_t late = port.LoadsOf(S("TRDACC")).back();
  dialog.reset();
  // The port belongs to the fixture and outlives the dialog, so the request can still be finished.
  // The test passes if this call returns without reaching for the destroyed frame.
  port.FinishLoad(late);
  SUCCEED();
}

TEST_F(TrdAccFrames, ClearingBankAccountWhenTheEditionAsks) {
  // Set before Open. The position box then reads CLEARINGBANKACCID in place of BANKACCID: CL01BA01
  // for the first account and not MB0001BA0001.
  ShowClearingBankAcc = true;
  auto* frame = Open<TfrmTransElemTrdAcc>();
  EXPECT_EQ(frame->PosCodeName, S("CLEARINGBANKACCID"));
  EXPECT_EQ(frame->PosCode()->Caption(), S("Clearing ${bankacc} account:"));
  Show({{"ACCOUNT", "MB0001TA0001"}});
  EXPECT_EQ(frame->edPosCode()->Text(), S("CL01BA01"));
  // The own firm's accounts are asked for by firm.
  LoadOwnFirmTrdAccs = true;
  // The frame itself is not needed: opening it sends the request, which is the last one in the
  // port.
  Open<TfrmTransElemTrdAcc>();
  EXPECT_EQ(port.Loads.back()->Params.Get(S("FIRMID")).AsString(), S("MB0001"));
}

TEST_F(TrdAccFrames, BrokerReferenceSplitAndJoined) {
  struct Case {
    const char* shown;
    const char* client;
    const char* ref;
    const char* gathered;
  };
  // The client is what stands before the first slash, or the whole text without one, cut to 12
  // characters. The reference is cut to 14, and client, slash and reference together to 20:
  // LONGCLIENT12 takes 12 and the slash 1, which leaves 7, ABCDEFG. C1 would leave 17, but the
  // limit of 14 comes first. An empty side keeps its slash when joined, as in /REF and
  // ABCDEFGHIJKL/.
  const Case cases[] = {
      {"//REF", "", "REF", "/REF"},
      {"CLIENT/REF", "CLIENT", "REF", "CLIENT/REF"},
      {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKL", "", "ABCDEFGHIJKL/"},
      {"C1/ABCDEFGHIJKLMNOPQR", "C1", "ABCDEFGHIJKLMN", "C1/ABCDEFGHIJKLMN"},
      {"LONGCLIENT12/ABCDEFGHIJ", "LONGCLIENT12", "ABCDEFG", "LONGCLIENT12/ABCDEFG"},
  };
  auto* frame = Open<TfrmTransElemTrdAccGroup>();
  // The port names no CLIENTCODE field here, so client and reference have to share BROKERREF.
  ASSERT_FALSE(frame->DedicatedClientCode());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Show({{"ACCOUNT", "MB0001TA0001"}, {"BROKERREF", c.shown}});
    EXPECT_EQ(VarToStr(frame->lcClient()->Value()), S(c.client));
    EXPECT_EQ(VarToStr(frame->lcBrokerRef()->Value()), S(c.ref));
    EXPECT_EQ(Gathered("BROKERREF"), S(c.gathered));
  }
  // Both empty: an empty, invisible BROKERREF.
  Show({{"ACCOUNT", "MB0001TA0001"}});
  // Gathered by hand, because the test must tell a parameter that is present but invisible from
  // one that is missing.
  TRvsParams params;
  dialog->GatherParams(&params);
  ASSERT_NE(params.Find(S("BROKERREF")), nullptr);
  EXPECT_EQ(params.Get(S("BROKERREF")).AsString(), QString());
  EXPECT_FALSE(params.Find(S("BROKERREF"))->Visible());
  // A reference with a slash and no client gets a leading one, so that it reads back as a
  // reference.
  frame->lcBrokerRef()->SetText(S("A/B"));
  // Written bare, A/B would read back as client A with reference B. A reference without a slash of
  // its own needs just one in front, as /REF above.
  EXPECT_EQ(Gathered("BROKERREF"), S("//A/B"));
  Show({{"ACCOUNT", "MB0001TA0001"}, {"BROKERREF", "//A/B"}});
  EXPECT_EQ(VarToStr(frame->lcClient()->Value()), QString());
  EXPECT_EQ(VarToStr(frame->lcBrokerRef()->Value()), S("A/B"));
}

TEST_F(TrdAccFrames, DedicatedClientCodeGathersTwoParameters) {
  // The fields must be known before the frame opens: CLIENTCODE among them gives the client a
  // parameter of its own.
  port.Fields = QStringList{S("ACCOUNT"), S("CLIENTCODE"), S("BROKERREF")};
  auto* frame = Open<TfrmTransElemTrdAccGroup>();
  ASSERT_TRUE(frame->DedicatedClientCode());
  // BROKERREF now carries the reference alone, so the slash in MY/REF is plain text and does not
  // split it.
  Show({{"ACCOUNT", "MB0001TA0001"}, {"CLIENTCODE", "CLIENT01"}, {"BROKERREF", "MY/REF"}});
  EXPECT_EQ(Gathered("CLIENTCODE"), S("CLIENT01"));
  EXPECT_EQ(Gathered("BROKERREF"), S("MY/REF"));
  // Without the slash option the reference may have 20 characters; with it 19 less the client.
  EXPECT_EQ(frame->BrokerRefLength(), 19 - 8);
}

TEST_F(TrdAccFrames, LinkingModesChooseTheClientList) {
  TFixtureTable clients(store, "CLIENTCODES");
  clients.Chars("FIRMID", 12).Chars("CLIENTCODE", 12).Chars("CLIENTTYPE", 1).Chars("DETAILS", 20);
  clients.Row({"MB0001", "CLIENT01", "P", "Private"}).Row({"MB0001", "CLIENT02", "C", "Corporate"});
  // No links: every code is offered, the account stays.
  auto* frame = Open<TfrmTransElemTrdAccGroup>();
  // The mode follows from the tables that the store has when the frame opens. That is why this
  // test adds one table at a time and opens the frame again after each.
  EXPECT_EQ(frame->LinkingMode(), lmNone);
  EXPECT_EQ(frame->lcClient()->RecordCount(), 2);

  // Links of the trading system: the account's own codes, a code finds its account.
  TFixtureTable links(store, "TRDACC_CLIENTCODE");
  links.Chars("ACCOUNT", 12).Chars("CLIENTCODE", 12).Row({"MB0001TA0002", "CLIENT02"});
  frame = Open<TfrmTransElemTrdAccGroup>();
  EXPECT_EQ(frame->LinkingMode(), lmKQ);
  // MB0001TA0002 is linked to CLIENT02 alone, so one code is offered. MB0001TA0001 has no link,
  // and such an account offers both codes.
  Show({{"ACCOUNT", "MB0001TA0002"}});
  EXPECT_EQ(frame->lcClient()->RecordCount(), 1);
  Show({{"ACCOUNT", "MB0001TA0001"}});
  EXPECT_EQ(frame->lcClient()->RecordCount(), 2);
  // The link also works the other way: MB0001TA0001 is chosen at this point, and typing the code
  // moves the choice to the account linked with it.
  frame->lcClient()->SetText(S("CLIENT02"));
  EXPECT_EQ(Gathered("ACCOUNT"), S("MB0001TA0002"));

  // References of a file: the file's clients and the account they name.
  TFixtureTable refs(store, "SYS_BROKERREFS");
  refs.Chars("SECBOARD", 4).Chars("ACCOUNT", 12).Chars("CLIENTCODE", 12).Chars("REFERENCE", 14);
  refs.Row({"", "MB0001TA0001", "CLIENT01", "REF1"});
  frame = Open<TfrmTransElemTrdAccGroup>();
  // The links table is still in the store, so the references of the file take precedence over it.
  EXPECT_EQ(frame->LinkingMode(), lmFile);
  Show({{"ACCOUNT", "MB0001TA0002"}});
  // One row of the file fills both other boxes: the account changes from MB0001TA0002 to
  // MB0001TA0001, and the reference becomes REF1.
  frame->lcClient()->SetText(S("CLIENT01"));
  EXPECT_EQ(Gathered("ACCOUNT"), S("MB0001TA0001"));
  EXPECT_EQ(VarToStr(frame->lcBrokerRef()->Value()), S("REF1"));
}

TEST_F(TrdAccFrames, GkoClientCodesOfClientAccounts) {
  // A market of its own for the dialog: two markets are served.
  const TRvsMarketTypes served = SupportedMarkets();
  SetSupportedMarkets(MarketBit(mktCurrency) | MarketBit(mktGko));
  accounts.Row({"GK0001A12345", "MB0001", "Client 12345", "", "", "O", "N"})
      .Row({"GK0001A54321", "MB0001", "Client 54321", "", "", "O", "N"});
  dialog.reset();
  meta = std::make_unique<TFirmElemMeta>(
      &port, [](TdlgFirmElemTest& d) { d.Add<TfrmTransElemTrdAccGroup>(); });
  // Open cannot be used, as it takes no market. The cast relies on TFirmElemMeta creating a
  // TdlgFirmElemTest, and the dialog is reset before the meta is replaced, just as in Open.
  dialog.reset(static_cast<TdlgFirmElemTest*>(
      TdlgBaseTransaction::Create(*meta, nullptr, &store, dmEnter, mktGko)));
  auto* frame = dialog->FindFrame<TfrmTransElemTrdAccGroup>();
  ASSERT_EQ(frame->LinkingMode(), lmGKO);
  // A client account gives its client code (characters 8 to 12).
  frame->lcTrdAcc()->SetKeyValue(Variant(S("GK0001A12345")));
  EXPECT_EQ(VarToStr(frame->lcClient()->Value()), S("12345"));
  // Five characters: the client accounts of that code (others stay listed).
  frame->lcClient()->SetText(S("54321"));
  EXPECT_EQ(frame->GkoClientCode(), S("54321"));
  // Counted by prefix because the MB0001 accounts stay in the view. Of the two GK accounts only
  // the one ending in 54321 may be left.
  int clients = 0;
  for (int i = 0; i < frame->AccountsView()->Count(); ++i)
    clients += VarToStr(frame->AccountsView()->Records()->GetItem(i)->GetDataN(S("TRDACCID")))
                       .startsWith(S("GK"))
                   ? 1
                   : 0;
  EXPECT_EQ(clients, 1);
  // Six characters clear the account.
  frame->lcTrdAcc()->SetKeyValue(Variant(S("GK0001A54321")));
  // Makes sure that an account is chosen, so that the empty one below is the work of the sixth
  // character.
  ASSERT_EQ(Gathered("ACCOUNT"), S("GK0001A54321"));
  frame->lcClient()->SetText(S("543210"));
  EXPECT_EQ(Gathered("ACCOUNT"), QString());
  // The dialog was opened for the GKO market, so it is closed before the served markets are put
  // back.
  dialog.reset();
  SetSupportedMarkets(served);
}

TEST_F(TrdAccFrames, AChangedClientValueSetNarrowsTheClients) {
  TFixtureTable clients(store, "CLIENTCODES");
  clients.Chars("FIRMID", 12).Chars("CLIENTCODE", 12).Chars("CLIENTTYPE", 1).Chars("DETAILS", 20);
  clients.Row({"MB0001", "CLIENT01", "P", "Private"}).Row({"MB0001", "CLIENT02", "C", "Corporate"});
  TValueSet* set =
      sets.Add(std::make_unique<TValueSet>(vstClientCodes, S("ClientCodes"), S("CLIENTCODES"),
                                           S("CLIENTCODE"), S("CLIENTCODE"), S("CLIENTCODE")));
  auto* frame = Open<TfrmTransElemTrdAccGroup>();
  dialog->BoardChanged(boards.At(0));
  // The value set exists but has no list for CETS yet, and that restricts nothing: both codes are
  // offered.
  EXPECT_EQ(frame->lcClient()->RecordCount(), 2);
  set->NeedList(S("CETS"))->Include(S("CLIENT02"));
  // Nothing in this test is hooked to changes of the set, so the frame is told directly, with the
  // kind of set that changed.
  frame->ValueSetChanged(true, {vstClientCodes});
  EXPECT_EQ(frame->lcClient()->RecordCount(), 1);
}

TEST_F(TrdAccFrames, ClientAccountsByTypeAndTheProfileList) {
  auto* frame = Open<TfrmTransElemTrdAccGroup>();
  // Row 0 has TRDACCTYPE O and counts as a client account; row 1 has C and does not. The loop
  // below adds M and R to the types that do not count.
  const std::pair<int, bool> cases[] = {{0, true}, {1, false}};
  for (const auto& [row, client] : cases)
    EXPECT_EQ(frame->IsClientAccount(accounts.At(row)), client) << "row " << row;
  for (const char* type : {"C", "M", "R"}) {
    // The type letter completes the id, as in MB0001TA000M, which keeps the key unique. The row
    // just added is the last one, hence Count() - 1.
    accounts.Row({"MB0001TA000" + QString::fromLatin1(type), "MB0001", "", "", "", type, "N"});
    EXPECT_FALSE(frame->IsClientAccount(accounts.At(accounts.Count() - 1))) << type;
  }
}

TEST_F(TrdAccFrames, ClientFirmReloadsClientCodesByParameter) {
  auto* frame = Open<TfrmTransElemTrdAccGroup>();
  // The id contains a line break and a text that looks like a second parameter. It has to travel
  // as one value: if the parameters were built from lines of NAME=VALUE, a second FIRMID would
  // come out of it and change whose codes are loaded.
  frame->SetFirmId(S("MB0002\nFIRMID=MB0001"));
  const auto loads = port.LoadsOf(S("CLIENTCODES"));
  ASSERT_FALSE(loads.empty());
  const TRvsParams& params = port.Loads[loads.back()]->Params;
  EXPECT_EQ(params.Count(), 1);
  EXPECT_EQ(params.Get(S("FIRMID")).AsString(), S("MB0002\nFIRMID=MB0001"));
}

TEST_F(TrdAccFrames, JustCounterpartyAndFirmAccounts) {
  // Every firm's accounts; ACCOUNT only when one is chosen.
  auto* just = Open<TfrmTransElemTrdAccJust>();
  EXPECT_EQ(just->lcTrdAcc()->RecordCount(), 3);
  Show({{"ACCOUNT", "MB0002TA0001"}});
  EXPECT_EQ(Gathered("ACCOUNT"), S("MB0002TA0001"));
  Show({});
  TRvsParams none;
  // Find tells that the parameter is absent, which an empty text would not show.
  dialog->GatherParams(&none);
  EXPECT_EQ(none.Find(S("ACCOUNT")), nullptr);

  TFixtureTable firms(store, "FIRMS");
  firms.Chars("FIRMID", 12).Chars("FIRMNAME", 20).Column("TYPE", dtInteger).Key("FIRMID");
  firms.Row({"MB0001", "Demo", int32_t(1)}).Row({"MB0002", "Second", int32_t(1)});
  TFixtureTable cp(store, "SYS_CPTRDACC");
  cp.Chars("SECBOARD", 4).Chars("FIRMID", 12).Chars("ACCOUNT", 12);
  // The row without a board also holds on CETS: it is the one that gives MB0002 its account below.
  // The CETS row belongs to the other firm and must not be offered for MB0002.
  cp.Row({"", "MB0002", "MB0002TA0001"}).Row({"CETS", "MB0001", "MB0001TA0001"});
  // Two frames have to stand in one dialog for one to follow the other, and Open adds only a
  // single frame, so the dialog is put together here in the same order of steps.
  dialog.reset();
  meta = std::make_unique<TFirmElemMeta>(&port, [](TdlgFirmElemTest& d) {
    d.Add<TfrmTransElemCpFirm>();
    d.Add<TfrmTransElemCpTrdAcc>();
  });
  dialog = OpenFirmElemDialog(*meta, &store, dmEnter);
  dialog->BoardChanged(boards.At(0));
  auto* cpFirm = dialog->FindFrame<TfrmTransElemCpFirm>();
  auto* cpAcc = dialog->FindFrame<TfrmTransElemCpTrdAcc>();
  // Only the firm is set. The account frame learns of it through the dialog and chooses the firm's
  // single account by itself.
  cpFirm->lcCpFirm()->SetKeyValue(Variant(S("MB0002")));
  EXPECT_EQ(cpAcc->CurrentCpFirm(), S("MB0002"));
  EXPECT_EQ(Gathered("CPACCOUNT"), S("MB0002TA0001"));
  cpFirm->lcCpFirm()->SetKeyValue(Variant::Null());
  EXPECT_FALSE(cpAcc->InputAccepted());

  dialog.reset();
  meta = std::make_unique<TFirmElemMeta>(
      &port, [](TdlgFirmElemTest& d) { d.Add<TfrmTransElemFirmTrdAcc>(); });
  dialog = OpenFirmElemDialog(*meta, &store, dmEnter);
  auto* firmAcc = dialog->FindFrame<TfrmTransElemFirmTrdAcc>();
  // Without a firm this frame lists nothing, unlike the first one in this test, which lists the
  // accounts of every firm.
  EXPECT_EQ(firmAcc->lcTrdAcc()->RecordCount(), 0);
  firmAcc->SetFirmId(S("MB0002"));
  EXPECT_EQ(port.Loads.back()->Params.Get(S("FIRMID")).AsString(), S("MB0002"));
  // The load has not been finished, yet the row shows: the list is filtered by firm over what the
  // table already holds, and does not wait for the answer.
  EXPECT_EQ(firmAcc->lcTrdAcc()->RecordCount(), 1);
  Show({{"FIRMID", "MB0002"}, {"TRDACCID", "MB0002TA0001"}});
  EXPECT_TRUE(firmAcc->InputAccepted());
  EXPECT_EQ(Gathered("TRDACCID"), S("MB0002TA0001"));
}

} // namespace
