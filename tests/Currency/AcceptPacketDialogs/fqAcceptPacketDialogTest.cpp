// The accept packet dialog offscreen over a scripted session and fixture tables (users with
// a user-firm junction, trading accounts, two received deals, the packet table): the trader
// an administrator and a trader enter the counter orders for, with and without the firm
// filter; a filtered firm without a special user; the wait for another firm's default
// account; and the account and trader each entry gets.

#include "Currency/fqAcceptPacketDialog.h"
#include "Core/Packets/zoAcceptPacket.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/TransDialogs/zoTransControls.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Users of this type are the firms' special users.
constexpr int kSpecialType = 0x200000;

// The answers come from public fields that the fixture or a test sets, except the own firm MB0001
// and own user MU0001, which are fixed. A request for trading accounts never completes by itself:
// the test decides when by calling Done on Pending.
class TScriptedSession : public IAcceptPacketSession {
 public:
  bool IsAdministrator() const override { return Administrator; }
  std::optional<QString> FilteredFirm() const override { return Filtered; }
  QString OwnFirm() const override { return S("MB0001"); }
  QString OwnUser() const override { return S("MU0001"); }
  TRvsStore* Store() const override { return StoreOf; }
  TUserFirmJunction* Junction() const override { return JunctionOf; }
  bool ClientCodes(const QString&) const override { return ClientCodesOn; }
  // Returns true to report the request as started, and finishes nothing. Loads logs each firm
  // asked for, while Pending holds only the latest sink, so a second request would replace the
  // first.
  bool LoadTradingAccounts(const QString& firm, TTransElemJobSink& sink) override {
    Loads << firm;
    Pending = &sink;
    return true;
  }
  uint32_t EntryColor(QChar, uint32_t defaultColor) const override { return defaultColor; }

  bool Administrator = false;
  bool ClientCodesOn = false;
  std::optional<QString> Filtered;
  // Both are borrowed from the fixture, which has to outlive the dialog that owns this session.
  TRvsStore* StoreOf = nullptr;
  TUserFirmJunction* JunctionOf = nullptr;
  QStringList Loads;
  TTransElemJobSink* Pending = nullptr;
};

// Member order matters: the tables are built on the store, so it is declared before them and
// destroyed after them. Tests likewise declare the fixture ahead of the dialog, so the dialog goes
// first.
struct TDialogFixture {
  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TRvsStore store{S("MAIN")};
  TFixtureTable users{store, "USERS"};
  TFixtureTable firms{store, "FIRMS"};
  TFixtureTable accounts{store, "TRDACC"};
  TFixtureTable deals{store, "NEGDEALS"};
  TFixtureTable packet{store, "SYS_PKT_NEGDEAL"};
  TUserFirmJunction junction;
  // The session's facade: the own firm and, for a market with client codes, the fields of
  // the counter orders' transaction.
  TFakeElemPort port;
  // Borrowed from the dialog that Make returned last. It is usable only while that dialog lives,
  // and the next Make overwrites it.
  TScriptedSession* session = nullptr;

  TDialogFixture() {
    users.Chars("USERID", 12)
        .Chars("USERNAME", 30)
        .Chars("FIRMID", 12)
        .Chars("STATUS", 1)
        .Column("USERTYPE", dtInteger);
    // MB0001 and MB0002 each have one special user, MU0001S and MU0002S. MB0003 has only MU0003 of
    // type 0, which makes it the firm without a special user.
    users.Row({S("MU0001"), S("Demo Trader"), S("MB0001"), S("A"), Variant(int32_t(0))})
        .Row(
            {S("MU0002S"), S("Bank Two Desk"), S("MB0002"), S("A"), Variant(int32_t(kSpecialType))})
        .Row(
            {S("MU0001S"), S("Bank One Desk"), S("MB0001"), S("A"), Variant(int32_t(kSpecialType))})
        .Row({S("MU0003"), S("Third Trader"), S("MB0003"), S("A"), Variant(int32_t(0))});
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Column("TYPE", dtInteger);
    for (const char* firm : {"MB0001", "MB0002", "MB0003"})
      firms.Row({S(firm), S(firm), Variant(int32_t(1))});
    accounts.Chars("TRDACCID", 12)
        .Chars("FIRMID", 12)
        .Chars("TYPE", 1)
        .Chars("DESCRIPTION", 30)
        .Chars("BANKACCID", 12);
    // Only the own firm starts with an account. A test that needs one for MB0002, or a second one
    // for MB0001, adds the row itself.
    accounts.Row({S("MB0001TA0001"), S("MB0001"), S("D"), S("Default"), S("MB0001BA0001")});
    deals.Chars("DEALNO", 10).Chars("STATUS", 1).Column("QUANTITY", dtInteger);
    deals.Row({S("101"), S("O"), Variant(int32_t(5))}).Row({S("102"), S("O"), Variant(int32_t(7))});
    packet.Chars("ACCEPTEDORDERNO", 10)
        .Column("QUANTITY", dtInteger)
        .Chars("ACCOUNT", 12)
        .Chars("CLIENTCODE", 12)
        .Chars("BROKERREF", 20)
        .Chars("USERFIRMID", 12)
        .Chars("SYS_ENTRYSTATUS", 1);
    // With this mask the users of type 0x200000 count and those of type 0 do not. The user rows
    // are already in the table when the junction gets the store.
    junction.SetUserTypeMask(kSpecialType);
    junction.SetStore(&store);
  }

  // Builds the dialog over both deals for one kind of session. An empty `filtered` means no firm
  // filter, which is different from a filter on some firm. With `clientCodes` the session and the
  // port have to agree, so both are set here, before the dialog exists.
  std::unique_ptr<TdlgAcceptPacket> Make(bool administrator, std::optional<QString> filtered,
                                         bool clientCodes = false) {
    auto scripted = std::make_unique<TScriptedSession>();
    scripted->Administrator = administrator;
    scripted->ClientCodesOn = clientCodes;
    if (clientCodes)
      port.Fields = QStringList{S("ACCOUNT"), S("CLIENTCODE"), S("BROKERREF")};
    scripted->Filtered = std::move(filtered);
    scripted->StoreOf = &store;
    scripted->JunctionOf = &junction;
    // Taken before the session is moved into the dialog. Afterwards `scripted` is null and this
    // pointer is the test's only way to reach the session.
    session = scripted.get();
    auto rules = std::make_unique<TOrderPacketFrameRules>(S("NEGDEAL"), QString(), QString());
    rules->SetupGrid(packet.Table());
    rules->SetupColumns(
        PacketColumnList(S("ACCEPTEDORDERNO,QUANTITY,ACCOUNT,CLIENTCODE,BROKERREF,USERFIRMID")));
    auto action = std::make_unique<TRvsParams>();
    action->Put(S("QUANTITY"), Variant());
    TAcceptPacketDialogArgs args;
    // The deals are passed by row ID, in table order, so the entries come out as 101 and then 102.
    // Two IDs match the Selected count of 2 below.
    args.Rules = std::make_unique<TAcceptPacketRules>(
        amAccept, deals.Table(), std::vector<uint32_t>{deals.At(0)->RowID(), deals.At(1)->RowID()},
        *rules, action.get());
    // The accept rules above were built from the frame rules and the action, so these moves have
    // to come after them. Moving a unique_ptr leaves the object where it is, so addresses taken
    // earlier still hold.
    args.Packet = std::move(rules);
    args.Action = std::move(action);
    args.Selected = 2;
    args.Store = &store;
    args.Manager = &port;
    std::unique_ptr<TdlgAcceptPacket> dialog = TdlgBaseAcceptPacket::Make<TdlgAcceptPacket>(
        TdlgAcceptPacket::ClassMeta(), std::move(args), std::move(scripted));
    // The main window shows the command's parameters.
    TRvsParams shown;
    shown.Put(S("$TableId"), Variant(S("NEGDEALS")));
    dialog->RestoreParams(&shown);
    return dialog;
  }

  // User IDs in the order the trader list shows them, so a comparison checks the sorting as well
  // as the content. Without a list source the result is empty.
  QStringList Traders(TdlgAcceptPacket& dialog) {
    QStringList list;
    TRvsView* view = dialog.lcTrader()->ListSource();
    for (int i = 0; view && i < view->Count(); ++i)
      list << RowText(view->Records()->GetItem(i), QStringLiteral("USERID"));
    return list;
  }
  // The entries' account and trader.
  QStringList Entries() {
    // One string per entry, as deal/account/trader. An entry without a trader keeps its last
    // slash: deal 101 with account MB0001TA0001 gives "101/MB0001TA0001/".
    QStringList list;
    for (int i = 0; i < packet.Count(); ++i)
      list << RowText(packet.At(i), QStringLiteral("ACCEPTEDORDERNO")) + u'/' +
                  RowText(packet.At(i), QStringLiteral("ACCOUNT")) + u'/' +
                  RowText(packet.At(i), QStringLiteral("USERFIRMID"));
    return list;
  }
};

} // namespace

TEST(AcceptPacketDialog, ATraderEntersTheCounterOrdersAsHimselfWithTheFirmsDefaultAccount) {
  TDialogFixture f;
  std::unique_ptr<TdlgAcceptPacket> dialog = f.Make(false, std::nullopt);
  EXPECT_EQ(f.Traders(*dialog), QStringList({S("MU0001")}));
  EXPECT_EQ(VarToStr(dialog->lcTrader()->KeyValue()), S("MU0001"));
  // A trader sees himself as the only choice and cannot change it; the administrator in the next
  // test gets the list enabled.
  EXPECT_FALSE(dialog->lcTrader()->Enabled());
  // The own firm's default account is in the store: nothing to wait for.
  EXPECT_TRUE(f.session->Loads.isEmpty());
  EXPECT_TRUE(dialog->SaveToPacketButton()->Enabled());
  ScriptedTaskDialogs dialogs;
  EXPECT_TRUE(dialog->CheckCanShow());
  // Take fills the packet table and returns the number of entries, here one for each of the two
  // deals. The rows can be compared only after it.
  ASSERT_EQ(dialog->Rules().Take(), 2);
  // Without the firm filter there is no special user to enter for: the session's user.
  EXPECT_EQ(f.Entries(), QStringList({S("101/MB0001TA0001/"), S("102/MB0001TA0001/")}));
}

TEST(AcceptPacketDialog, AnAdministratorUnderTheFirmFilterEntersForTheFirmsSpecialUser) {
  TDialogFixture f;
  std::unique_ptr<TdlgAcceptPacket> dialog = f.Make(true, S("MB0002"));
  EXPECT_EQ(dialog->UserID(), S("MU0002S"));
  EXPECT_EQ(f.Traders(*dialog), QStringList({S("MU0002S")}));
  EXPECT_EQ(VarToStr(dialog->lcTrader()->KeyValue()), S("MU0002S"));
  EXPECT_TRUE(dialog->lcTrader()->Enabled());
  // The other firm's accounts are asked for; until they come nothing can be saved.
  EXPECT_EQ(f.session->Loads, QStringList({S("MB0002")}));
  // Has to stop the test when null, because Pending is dereferenced below.
  ASSERT_NE(f.session->Pending, nullptr);
  EXPECT_FALSE(dialog->InputAccepted());
  EXPECT_FALSE(dialog->SaveToPacketButton()->Enabled());
  // The row goes in before Done, so the account is already in the store when the dialog hears that
  // the load has finished. The save button then becomes enabled with no further call.
  f.accounts.Row({S("MB0002TA0001"), S("MB0002"), S("D"), S("Default"), S("MB0002BA0001")});
  f.session->Pending->Done(nullptr);
  EXPECT_TRUE(dialog->SaveToPacketButton()->Enabled());

  ASSERT_EQ(dialog->Rules().Take(), 2);
  EXPECT_EQ(f.Entries(),
            QStringList({S("101/MB0002TA0001/MU0002S"), S("102/MB0002TA0001/MU0002S")}));
}

TEST(AcceptPacketDialog, AnAdministratorWithoutTheFilterPicksATraderAndTheFramesAccount) {
  TDialogFixture f;
  std::unique_ptr<TdlgAcceptPacket> dialog = f.Make(true, std::nullopt);
  // The special users of every firm, by name; none chosen.
  EXPECT_EQ(f.Traders(*dialog), QStringList({S("MU0001S"), S("MU0002S")}));
  EXPECT_FALSE(dialog->SaveToPacketButton()->Enabled());
  dialog->lcTrader()->SetKeyValue(Variant(S("MU0002S")));
  // After the trader is chosen the test refreshes the button's state itself before reading it.
  dialog->UpdateActions();
  EXPECT_TRUE(dialog->SaveToPacketButton()->Enabled());
  ASSERT_EQ(dialog->Rules().Take(), 2);
  // No default account in its place: the account frame's (the own firm's only account).
  EXPECT_EQ(f.Entries(),
            QStringList({S("101/MB0001TA0001/MU0002S"), S("102/MB0001TA0001/MU0002S")}));
}

TEST(AcceptPacketDialog, AFilteredFirmWithoutASpecialUserCannotAccept) {
  TDialogFixture f;
  // Administrator or not, the outcome is the same, because it depends on the filtered firm. Each
  // pass makes its own dialog and its own script, so the question count starts again from zero.
  for (const bool administrator : {false, true}) {
    std::unique_ptr<TdlgAcceptPacket> dialog = f.Make(administrator, S("MB0003"));
    EXPECT_TRUE(dialog->UserID().isEmpty());
    ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, S("Negdeal can not be accepted"));
    EXPECT_FALSE(dialog->CheckCanShow()) << administrator;
    // Exactly one message is expected, and the check has to stop the test before element 0 is
    // read.
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].Kind, zoInformation);
    EXPECT_EQ(dialogs.Questions()[0].Text,
              S("Perhaps, the corresponding firm has no special user that can accept negdeals."));
  }
}

TEST(AcceptPacketDialog, WithClientCodesEachEntryTakesTheFramesAccountClientAndReference) {
  TDialogFixture f;
  // Added before Make, so the dialog finds two accounts of the own firm: TA0001 of type D and
  // TA0002 of type C.
  f.accounts.Row({S("MB0001TA0002"), S("MB0001"), S("C"), S("Clients"), S("MB0001BA0002")});
  std::unique_ptr<TdlgAcceptPacket> dialog = f.Make(false, std::nullopt, true);
  TfrmTransElemTrdAccGroup* frame = dialog->frmTrdAcc();
  ASSERT_TRUE(dialog->ClientCodes());
  ASSERT_TRUE(frame->DedicatedClientCode());
  // No default account stands in: the account is the frame's, which shows no position code.
  EXPECT_EQ(dialog->DefaultAccount(), nullptr);
  EXPECT_EQ(dialog->ActiveControl(), dialog->lcTrdAcc());
  EXPECT_EQ(frame->TrdAccBox()->Caption(), S(" Create accept orders using "));
  // The element type is written out because a braced list of pointers to different control classes
  // has no common type to deduce; each converts to the base pointer.
  for (TTransControl* code : std::initializer_list<TTransControl*>{
           frame->PosCode(), frame->edPosCode(), frame->lbPosCode()})
    EXPECT_FALSE(code->Visible()) << code->Name().toStdString();
  // The account picked is not the default one, so finding TA0002 in the entries proves that the
  // choice in the frame was used.
  dialog->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0002")));
  frame->lcClient()->SetText(S("CLIENT01"));
  frame->lcBrokerRef()->SetText(S("DESK/7"));
  ASSERT_EQ(dialog->Rules().Take(), 2);
  // Entries() does not read the client code or the reference, so the rows are read here. Fields
  // are joined with spaces, as the reference DESK/7 has a slash of its own.
  QStringList entries;
  for (int i = 0; i < f.packet.Count(); ++i) {
    QStringList fields;
    for (const char* column : {"ACCEPTEDORDERNO", "ACCOUNT", "CLIENTCODE", "BROKERREF"})
      fields << RowText(f.packet.At(i), S(column));
    entries << fields.join(u' ');
  }
  EXPECT_EQ(entries, QStringList({S("101 MB0001TA0002 CLIENT01 DESK/7"),
                                  S("102 MB0001TA0002 CLIENT01 DESK/7")}));
}

TEST(AcceptPacketDialog, WithClientCodesTheFilteredFirmChoosesTheFramesAccounts) {
  TDialogFixture f;
  f.accounts.Row({S("MB0002TA0001"), S("MB0002"), S("D"), S("Second's"), S("MB0002BA0001")});
  std::unique_ptr<TdlgAcceptPacket> dialog = f.Make(true, S("MB0002"), true);
  EXPECT_EQ(dialog->frmTrdAcc()->FirmID(), S("MB0002"));
  // The frame asks for the filtered firm's accounts and lists only those; the firm's special
  // user enters the orders.
  size_t asked = f.port.Loads.size();
  for (size_t i : f.port.LoadsOf(S("TRDACC")))
    if (f.port.Loads[i]->Params.Get(S("FIRMID")).AsString() == u"MB0002")
      asked = i;
  ASSERT_LT(asked, f.port.Loads.size());
  f.port.FinishLoad(asked);
  // The store holds MB0001TA0001 as well, so a count of 1 shows that the own firm's account is
  // left out of the list.
  ASSERT_EQ(dialog->lcTrdAcc()->RowCount(), 1);
  EXPECT_EQ(RowText(dialog->lcTrdAcc()->Row(0), S("TRDACCID")), S("MB0002TA0001"));
  // The account is chosen explicitly before the button is checked, and it then appears in both
  // entries next to the special user MU0002S.
  dialog->lcTrdAcc()->SelectRow(0);
  EXPECT_TRUE(dialog->SaveToPacketButton()->Enabled());
  ASSERT_EQ(dialog->Rules().Take(), 2);
  EXPECT_EQ(f.Entries(),
            QStringList({S("101/MB0002TA0001/MU0002S"), S("102/MB0002TA0001/MU0002S")}));
}
