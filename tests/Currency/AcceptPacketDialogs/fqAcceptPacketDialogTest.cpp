// The accept packet dialog offscreen over a scripted session and fixture tables (users with
// a user-firm junction, trading accounts, two received deals, the packet table): the trader
// an administrator and a trader enter the counter orders for, with and without the firm
// filter; a filtered firm without a special user; the wait for another firm's default
// account; and the account and trader each entry gets.

#include "Currency/fqAcceptPacketDialog.h"
#include "Core/Packets/zoAcceptPacket.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"

#include <QPushButton>

#include <gtest/gtest.h>

using tt_test::ScriptedTaskDialogs;
using tt_test::TFixtureTable;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Users of this type are the firms' special users.
constexpr int kSpecialType = 0x200000;

class TScriptedSession : public IAcceptPacketSession {
 public:
  bool IsAdministrator() const override { return Administrator; }
  std::optional<QString> FilteredFirm() const override { return Filtered; }
  QString OwnFirm() const override { return S("MB0001"); }
  QString OwnUser() const override { return S("MU0001"); }
  TRvsStore* Store() const override { return StoreOf; }
  TUserFirmJunction* Junction() const override { return JunctionOf; }
  bool ClientCodes(const QString&) const override { return false; }
  bool LoadTradingAccounts(const QString& firm, TTransElemJobSink& sink) override {
    Loads << firm;
    Pending = &sink;
    return true;
  }
  uint32_t EntryColor(QChar, uint32_t defaultColor) const override { return defaultColor; }

  bool Administrator = false;
  std::optional<QString> Filtered;
  TRvsStore* StoreOf = nullptr;
  TUserFirmJunction* JunctionOf = nullptr;
  QStringList Loads;
  TTransElemJobSink* Pending = nullptr;
};

struct TDialogFixture {
  TRvsStore store{S("MAIN")};
  TFixtureTable users{store, "USERS"};
  TFixtureTable firms{store, "FIRMS"};
  TFixtureTable accounts{store, "TRDACC"};
  TFixtureTable deals{store, "NEGDEALS"};
  TFixtureTable packet{store, "SYS_PKT_NEGDEAL"};
  TUserFirmJunction junction;
  TScriptedSession* session = nullptr;

  TDialogFixture() {
    users.Chars("USERID", 12)
        .Chars("USERNAME", 30)
        .Chars("FIRMID", 12)
        .Chars("STATUS", 1)
        .Column("USERTYPE", dtInteger);
    users.Row({S("MU0001"), S("Demo Trader"), S("MB0001"), S("A"), Variant(int32_t(0))})
        .Row(
            {S("MU0002S"), S("Bank Two Desk"), S("MB0002"), S("A"), Variant(int32_t(kSpecialType))})
        .Row(
            {S("MU0001S"), S("Bank One Desk"), S("MB0001"), S("A"), Variant(int32_t(kSpecialType))})
        .Row({S("MU0003"), S("Third Trader"), S("MB0003"), S("A"), Variant(int32_t(0))});
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Column("TYPE", dtInteger);
    for (const char* firm : {"MB0001", "MB0002", "MB0003"})
      firms.Row({S(firm), S(firm), Variant(int32_t(1))});
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("TYPE", 1);
    accounts.Row({S("MB0001TA0001"), S("MB0001"), S("D")});
    deals.Chars("DEALNO", 10).Chars("STATUS", 1).Column("QUANTITY", dtInteger);
    deals.Row({S("101"), S("O"), Variant(int32_t(5))}).Row({S("102"), S("O"), Variant(int32_t(7))});
    packet.Chars("ACCEPTEDORDERNO", 10)
        .Column("QUANTITY", dtInteger)
        .Chars("ACCOUNT", 12)
        .Chars("USERFIRMID", 12)
        .Chars("SYS_ENTRYSTATUS", 1);
    junction.SetUserTypeMask(kSpecialType);
    junction.SetStore(&store);
  }

  std::unique_ptr<TdlgAcceptPacket> Make(bool administrator, std::optional<QString> filtered) {
    auto scripted = std::make_unique<TScriptedSession>();
    scripted->Administrator = administrator;
    scripted->Filtered = std::move(filtered);
    scripted->StoreOf = &store;
    scripted->JunctionOf = &junction;
    session = scripted.get();
    auto rules = std::make_unique<TOrderPacketFrameRules>(S("NEGDEAL"), QString(), QString());
    rules->SetupGrid(packet.Table());
    rules->SetupColumns(PacketColumnList(S("ACCEPTEDORDERNO,QUANTITY,ACCOUNT,USERFIRMID")));
    auto action = std::make_unique<TRvsParams>();
    action->Put(S("QUANTITY"), Variant());
    TAcceptPacketDialogArgs args;
    args.Rules = std::make_unique<TAcceptPacketRules>(
        amAccept, deals.Table(), std::vector<uint32_t>{deals.At(0)->RowID(), deals.At(1)->RowID()},
        *rules, action.get());
    args.Packet = std::move(rules);
    args.Action = std::move(action);
    args.Selected = 2;
    return std::make_unique<TdlgAcceptPacket>(std::move(args), std::move(scripted));
  }

  QStringList Traders(TdlgAcceptPacket& dialog) {
    QStringList list;
    TRvsView* view = dialog.lcTrader()->ListSource();
    for (int i = 0; view && i < view->Count(); ++i)
      list << RowText(view->Records()->GetItem(i), QStringLiteral("USERID"));
    return list;
  }
  // The entries' account and trader.
  QStringList Entries() {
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
  EXPECT_FALSE(dialog->lcTrader()->isEnabled());
  // The own firm's default account is in the store: nothing to wait for.
  EXPECT_TRUE(f.session->Loads.isEmpty());
  EXPECT_TRUE(dialog->SaveToPacketButton()->isEnabled());
  ScriptedTaskDialogs dialogs;
  EXPECT_TRUE(dialog->CheckCanShow());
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
  EXPECT_TRUE(dialog->lcTrader()->isEnabled());
  // The other firm's accounts are asked for; until they come nothing can be saved.
  EXPECT_EQ(f.session->Loads, QStringList({S("MB0002")}));
  ASSERT_NE(f.session->Pending, nullptr);
  EXPECT_FALSE(dialog->InputAccepted());
  EXPECT_FALSE(dialog->SaveToPacketButton()->isEnabled());
  f.accounts.Row({S("MB0002TA0001"), S("MB0002"), S("D")});
  f.session->Pending->Done(nullptr);
  EXPECT_TRUE(dialog->SaveToPacketButton()->isEnabled());

  ASSERT_EQ(dialog->Rules().Take(), 2);
  EXPECT_EQ(f.Entries(),
            QStringList({S("101/MB0002TA0001/MU0002S"), S("102/MB0002TA0001/MU0002S")}));
}

TEST(AcceptPacketDialog, AnAdministratorWithoutTheFilterPicksATraderAndKeepsTheDealsAccount) {
  TDialogFixture f;
  std::unique_ptr<TdlgAcceptPacket> dialog = f.Make(true, std::nullopt);
  // The special users of every firm, by name; none chosen.
  EXPECT_EQ(f.Traders(*dialog), QStringList({S("MU0001S"), S("MU0002S")}));
  EXPECT_FALSE(dialog->SaveToPacketButton()->isEnabled());
  dialog->lcTrader()->SetKeyValue(Variant(S("MU0002S")));
  dialog->UpdateActions();
  EXPECT_TRUE(dialog->SaveToPacketButton()->isEnabled());
  ASSERT_EQ(dialog->Rules().Take(), 2);
  EXPECT_EQ(f.Entries(), QStringList({S("101//MU0002S"), S("102//MU0002S")}));
}

TEST(AcceptPacketDialog, AFilteredFirmWithoutASpecialUserCannotAccept) {
  TDialogFixture f;
  for (const bool administrator : {false, true}) {
    std::unique_ptr<TdlgAcceptPacket> dialog = f.Make(administrator, S("MB0003"));
    EXPECT_TRUE(dialog->UserID().isEmpty());
    ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, S("Negdeal can not be accepted"));
    EXPECT_FALSE(dialog->CheckCanShow()) << administrator;
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].Kind, zoInformation);
    EXPECT_EQ(dialogs.Questions()[0].Text,
              S("Perhaps, the corresponding firm has no special user that can accept negdeals."));
  }
}
