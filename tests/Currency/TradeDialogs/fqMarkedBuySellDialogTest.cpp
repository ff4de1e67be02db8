// The marked buy/sell dialog base over the fake facade, and the firm's default trading
// account over a real TRDACC table: the tab marks, the profile's close-after-success and
// per-security confirmation override, the follow-ups' first look at a reply, the default
// account's loads and readiness, and ACCOUNT filled before a transaction goes.

#include "Currency/fqMarkedBuySellDialog.h"

#include "Currency/fqAccount.h"
#include "Currency/fqMainFormSession.h"
#include "Currency/fqSettings.h"
#include "Currency/zoAccount.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Takes the replies it is told to.
class TScriptedFollowUps : public IOtctResponseManager {
 public:
  bool Handle(TTarvoJob*) override {
    ++Offered;
    return Take;
  }
  bool Take = false;
  int Offered = 0;
};

// Exposes what the tests need to steer: the protected permission for confirmation overrides, and
// the follow-up handler the base asks for through ReplyFollowUps(). FollowUps is not owned and
// stays null unless a test sets it, so the handler has to outlive the dialog's replies.
class TdlgMarkedTest : public TdlgMarkedBuySell {
 public:
  using TdlgMarkedBuySell::TdlgMarkedBuySell;
  void SetOverridable(bool value) { fConfirmationOverridable = value; }
  TScriptedFollowUps* FollowUps = nullptr;

 protected:
  IOtctResponseManager* ReplyFollowUps() const override { return FollowUps; }
};

class TMarkedMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override { return S("TdlgMarkedTest"); }
  QString DefaultTransName() const override { return S("ORDER"); }
  bool IsModal(TDialogMode) const override { return true; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    // The dialog receives this meta by reference and Port as a raw pointer, so Port must be set
    // before Create() and both must outlive the dialog. The fixture keeps them as members, while
    // the dialogs are locals of the test body and go first.
    return new TdlgMarkedTest(*this, owner, store, mode, market, Port, nullptr);
  }
  IUlsoManager* Port = nullptr;
};

struct MarkedFixture : ::testing::Test {
  MarkedFixture() {
    InitializeCurrencySettings();
    profile = GVProfile();
    meta.Port = &port;
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("TYPE", 1).Key("TRDACCID");
    // MB0001 has two accounts, and the tests expect the one of TYPE D, MB0001TA0003, as its
    // default. The O row is there to show that the first row of the firm is not simply taken.
    accounts.Row({"MB0001TA0001", "MB0001", "O"}).Row({"MB0001TA0003", "MB0001", "D"});
    boards.Chars("BOARDID", 4).Key("BOARDID").Row({"CETS"});
    secs.Chars("SECBOARD", 4).Chars("SECCODE", 12).Key("SECBOARD,SECCODE");
    secs.Row({"CETS", "USD000UTSTOM"});
  }
  // The profile and the record of firms already asked for live outside the fixture, so what one
  // test changes would otherwise reach the next.
  ~MarkedFixture() override {
    profile->CloseOnSuccess = true;
    profile->ConfirmOverrides.Clear();
    ResetDefaultAccounts();
  }
  std::unique_ptr<TdlgMarkedTest> Open(const char* side = "B") {
    // The cast holds because TMarkedMeta::NewInstance creates nothing but TdlgMarkedTest. No owner
    // is passed, which leaves the unique_ptr as the one that deletes the dialog.
    std::unique_ptr<TdlgMarkedTest> dialog(
        static_cast<TdlgMarkedTest*>(TdlgBaseTransaction::Create(meta, nullptr, &store, dmEnter)));
    TRvsParams params;
    params.Put(S("BUYSELL"), Variant(S(side)));
    dialog->RestoreParams(&params);
    // No user is logged on to keep the parameters for.
    dialog->SaveLastUsedParams = false;
    return dialog;
  }

  TGVProfile* profile = nullptr;
  TFakeElemPort port;
  TMarkedMeta meta;
  TRvsStore store{S("IFACE")};
  TFixtureTable accounts{store, "TRDACC"};
  TFixtureTable boards{store, "BOARDS"};
  TFixtureTable secs{store, "SECURITIES"};
};

// Collects the image index of each tab in tab order, buy first and sell second; 1 is the mark and
// -1 means no image.
std::vector<int> Marks(TdlgMarkedTest& dialog) {
  const TTabControlModel& tabs = dialog.BuySell()->Tabs();
  std::vector<int> marks;
  marks.reserve(size_t(tabs.Count()));
  for (int i = 0; i < tabs.Count(); ++i)
    marks.push_back(tabs.TabImageIndex(i));
  return marks;
}

TEST_F(MarkedFixture, TheChosenSideCarriesTheMarkAndSwitchingSidesSwapsIt) {
  auto dialog = Open("B");
  EXPECT_EQ(Marks(*dialog), (std::vector<int>{1, -1}));
  dialog->ToggleBuySell();
  EXPECT_EQ(dialog->GetDirection(), QChar(u'S'));
  EXPECT_EQ(Marks(*dialog), (std::vector<int>{-1, 1}));
  auto sell = Open("S");
  EXPECT_EQ(Marks(*sell), (std::vector<int>{-1, 1}));
  // There are two tabs, so index 5 is out of range and must give no image.
  EXPECT_EQ(sell->BuySellGetImageIndex(5), -1);
}

TEST_F(MarkedFixture, CloseOnSuccessFollowsTheProfileAtCreationAndOnEverySettingsChange) {
  profile->CloseOnSuccess = false;
  auto dialog = Open();
  EXPECT_FALSE(dialog->CloseOnSuccess);
  profile->CloseOnSuccess = true;
  // The dialog copies the profile's value into its own CloseOnSuccess, so a profile change reaches
  // an open dialog through this call.
  dialog->SettingsChanged();
  EXPECT_TRUE(dialog->CloseOnSuccess);
}

TEST_F(MarkedFixture, TheProfileOverridesTheConfirmationOnlyWhereTheDialogAllowsIt) {
  struct Case {
    bool overridable;
    int override;
    TConfirmFlags base;
    TConfirmFlags expected;
  };
  const TConfirmFlags both = TConfirmFlags(cfAlways | cfNever);
  // Always and Never together cancel out, which is why the first case keeps just cfForce. Where
  // overriding is allowed, 0 leaves the choice to the dialog, 1 puts Always in place of Never, and
  // 2 puts Never in place of Always while cfConfirm survives. The unknown value 3 changes nothing.
  const Case cases[] = {
      {false, 0, both | cfForce, TConfirmFlags(cfForce)},
      {false, 1, TConfirmFlags(), TConfirmFlags()},
      {true, 0, both, TConfirmFlags()},
      {true, 1, TConfirmFlags(cfNever), TConfirmFlags(cfAlways)},
      {true, 2, TConfirmFlags(cfAlways | cfConfirm), TConfirmFlags(cfNever | cfConfirm)},
      {true, 3, TConfirmFlags(), TConfirmFlags()},
  };
  auto dialog = Open();
  // The dialog must hold the same board and security that the key below is built from, or the
  // overrides stored under that key would not be found.
  dialog->BoardChanged(boards.At(0));
  dialog->SecurityChanged(secs.At(0));
  TRvsParams security;
  security.Put(S("SECBOARD"), Variant(S("CETS")));
  security.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  const QString key = TGVProfile::ConfirmOverrideKey(security);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.overridable << " " << c.override);
    dialog->SetOverridable(c.overridable);
    profile->SetConfirmOverride(key, c.override);
    dialog->SetConfirmFlags(c.base);
    EXPECT_EQ(int(dialog->ConfirmFlags()), int(c.expected));
  }
  // Another security's override is not this one's.
  profile->SetConfirmOverride(key, 0);
  // Value 1 would give cfAlways if it were matched to this dialog's security, so empty flags prove
  // that the key is compared.
  profile->SetConfirmOverride(S("CETSEUR_RUB__TOM"), 1);
  dialog->SetOverridable(true);
  dialog->SetConfirmFlags({});
  EXPECT_EQ(int(dialog->ConfirmFlags()), 0);
}

TEST_F(MarkedFixture, TheFollowUpsSeeEveryReplyFirstAndOneTheyTakeIsNotFinishedHere) {
  TScriptedFollowUps followUps;
  auto dialog = Open();
  dialog->FollowUps = &followUps;
  TRvsParams params;
  params.Put(S("QUANTITY"), Variant(S("1")));
  followUps.Take = true;
  ASSERT_TRUE(dialog->Execute(S("NEGDEAL"), &params, false));
  ASSERT_EQ(port.Sent.size(), 1u);
  // A taken reply stops at the follow-ups: the dialog still counts as executing although the
  // transaction succeeded.
  port.Succeed(0);
  EXPECT_EQ(followUps.Offered, 1);
  EXPECT_TRUE(dialog->Executing());

  followUps.Take = false;
  auto second = Open();
  second->FollowUps = &followUps;
  ASSERT_TRUE(second->Execute(S("NEGDEAL"), &params, false));
  ASSERT_EQ(port.Sent.size(), 2u);
  // The port is shared by both dialogs, so the second transaction has index 1. Its refused reply
  // goes on to the dialog's own handling, which ends the execution and sets the modal result.
  port.Succeed(1);
  EXPECT_EQ(followUps.Offered, 2);
  EXPECT_FALSE(second->Executing());
  EXPECT_EQ(second->ModalResult(), 1);
}

TEST_F(MarkedFixture, TheDefaultAccountIsLoadedForAFirmWithoutOneAndReadyWhenTheLoadEnds) {
  auto dialog = Open();
  TDefaultAccount account(dialog.get());
  // The D row of the session's firm is already in the table, so the account is ready at once and
  // no load is sent.
  EXPECT_TRUE(account.IsReady());
  EXPECT_EQ(account.FirmID(), S("MB0001"));
  EXPECT_EQ(account.Account(), S("MB0001TA0003"));
  EXPECT_TRUE(port.LoadsOf(S("TRDACC")).empty());

  // Another firm: its accounts are asked for by FIRMID; ready only when they come.
  account.SetFirmId(S("MB0002"));
  EXPECT_FALSE(account.IsReady());
  EXPECT_EQ(account.Account(), QString());
  ASSERT_EQ(port.LoadsOf(S("TRDACC")).size(), 1u);
  const size_t load = port.LoadsOf(S("TRDACC")).back();
  EXPECT_EQ(VarToStr(port.Loads[load]->Params.Get(S("FIRMID"))), S("MB0002"));
  accounts.Row({"MB0002TA0009", "MB0002", "D"});
  // The row is already in the table, yet false reports a load that has not ended, and readiness
  // waits for the call with true.
  port.FinishLoad(load, false);
  EXPECT_FALSE(account.IsReady());
  port.FinishLoad(load, true);
  EXPECT_TRUE(account.IsReady());
  EXPECT_EQ(account.Account(), S("MB0002TA0009"));
  // The same firm again changes nothing; an empty one is the session's firm.
  account.SetFirmId(S("MB0002"));
  EXPECT_EQ(port.LoadsOf(S("TRDACC")).size(), 1u);
  account.SetFirmId(QString());
  EXPECT_EQ(account.FirmID(), S("MB0001"));
  EXPECT_EQ(account.Account(), S("MB0001TA0003"));

  // A firm code with quotes selects nothing and loads by its own value.
  account.SetFirmId(S("MB0001') or (TYPE='D"));
  EXPECT_EQ(account.Row(), nullptr);
  EXPECT_EQ(VarToStr(port.Loads.back()->Params.Get(S("FIRMID"))), S("MB0001') or (TYPE='D"));

  // Outside the currency market the account is ready at once and never looked for.
  port.Markets = TRvsMarketTypes(1) << mktEquities;
  const size_t loads = port.Loads.size();
  // The session's firm does have a default row in the table, so a null Row() shows that the lookup
  // itself was skipped, not that it failed.
  TDefaultAccount equities(dialog.get());
  EXPECT_TRUE(equities.IsReady());
  EXPECT_EQ(equities.Row(), nullptr);
  EXPECT_EQ(port.Loads.size(), loads);
}

TEST_F(MarkedFixture, FillDefaultAccountTakesTheFirmsDefaultElseTheFirmDerivedCode) {
  struct Case {
    const char* name;
    const char* value;
    const char* account;
    const char* expected;
  };
  // An empty name leaves FIRMID out, and a null account leaves ACCOUNT out. Firms without a D row
  // get a derived code: MB0009000000 gives its first seven characters, MB00090, followed by CURR0,
  // while the short ABC contributes nothing and leaves CURR0 alone.
  const Case cases[] = {
      {"", "", "MB0001TA0001", "MB0001TA0001"}, // already filled: kept
      {"", "", nullptr, "MB0001TA0003"},        // the session's firm
      {"FIRMID", "MB0001", nullptr, "MB0001TA0003"},
      {"FIRMID", "MB0009000000", nullptr, "MB00090CURR0"},
      {"FIRMID", "ABC", nullptr, "CURR0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TRvsParams params;
    if (*c.name)
      params.Put(S(c.name), Variant(S(c.value)));
    if (c.account)
      params.Put(S("ACCOUNT"), Variant(S(c.account)));
    FillDefaultAccount(&store, S("MB0001"), params);
    EXPECT_EQ(VarToStr(params.Get(S("ACCOUNT"))), S(c.expected));
    // An ACCOUNT the caller supplied stays visible, while one filled in by the function is added
    // as a hidden parameter.
    EXPECT_EQ(params.Find(S("ACCOUNT"))->Visible(), c.account != nullptr);
  }
  // Without a default row the session's firm gives the code.
  TRvsParams none;
  FillDefaultAccount(&store, S("MB0007000000"), none);
  EXPECT_EQ(VarToStr(none.Get(S("ACCOUNT"))), S("MB00070CURR0"));
}

TEST_F(MarkedFixture, EachFirmsAccountsArePrefetchedOncePerSession) {
  auto dialog = Open();
  // The packet rows sit in a store of their own, while the accounts are looked up and loaded
  // through the dialog.
  TRvsStore orders{S("IFACE")};
  TFixtureTable packet(orders, "PACKET");
  packet.Chars("FIRMID", 12).Chars("ACCOUNT", 12);
  packet.Row({"MB0002", Variant::Null()}).Row({"MB0001", Variant::Null()});
  packet.Row({"MB0003", "MB0003TA0001"});
  // Row 0 names a firm with no account and no default row, so the first call sends a load and the
  // repeated one must not.
  PrefetchDefaultAccount(dialog.get(), packet.At(0));
  PrefetchDefaultAccount(dialog.get(), packet.At(0));
  // The own firm has its default row; an account already given needs none.
  PrefetchDefaultAccount(dialog.get(), packet.At(1));
  PrefetchDefaultAccount(dialog.get(), packet.At(2));
  ASSERT_EQ(port.LoadsOf(S("TRDACC")).size(), 1u);
  EXPECT_EQ(VarToStr(port.Loads.back()->Params.Get(S("FIRMID"))), S("MB0002"));
  // The result tells whether the firm had been marked before, and the call marks it as well. That
  // is why, after the reset, the first call gives false and the next gives true.
  EXPECT_TRUE(MarkAccountsRequested(S("MB0002")));
  ResetDefaultAccounts();
  EXPECT_FALSE(MarkAccountsRequested(S("MB0002")));
  EXPECT_TRUE(MarkAccountsRequested(S("MB0002")));
}

} // namespace
