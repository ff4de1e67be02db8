// The negotiated-deal handlers over the edition's main window logged on to the local
// exchange's currency market: a deal withdrawn by its number after the confirmation (and
// nothing sent when it is declined or Del is pressed outside a deal window), a selection of
// 40 deals withdrawn one by one (all of them, or the lowest 32 for a holder of
// "WdAllKQOrders"), the edit chain that withdraws only while the dialog can enter the deal
// again, and copying a deal addressed to the clearing house.

#include "Currency/fqNegdealActions.h"

#include "Base/zoAccessManager.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqMainForm.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/Currency/support/EditionExchange.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

QString Q(const char* text) {
  return QString::fromLatin1(text);
}

// The window layer as the handlers see it: a scripted snapshot and selection, recorded
// questions and confirmations.
class TRecordingPort : public INegdealActionsPort {
 public:
  TNegdealSnapshot snapshot;
  std::vector<TNegdealRow> rows;
  QStringList columns{Q("DEALNO"), Q("STATUS")};
  QStringList informations;
  QStringList questions;
  bool answerYes = true;
  struct TConfirmation {
    QString Text;
    QString Transaction;
    bool Force = false;
  };
  std::vector<TConfirmation> confirmations;
  bool confirm = true;
  uint32_t boardMethods = kNegdealMethod | kNegdealToAllMethod;

  TNegdealSnapshot Snapshot() override { return snapshot; }
  std::vector<TNegdealRow> SelectedRows() override { return rows; }
  bool HasColumn(const QString& name) override { return columns.contains(name); }
  void ShowInformation(const QString& text) override { informations << text; }
  bool AskYesNo(const QString& instruction, const QString& text) override {
    questions << instruction + u'|' + text;
    return answerYes;
  }
  bool Confirm(const QString& text, const QString& transaction, bool force) override {
    confirmations.push_back({text, transaction, force});
    return confirm;
  }
  Variant SecurityBasePrice(const TRvsParams&) override { return Variant::Null(); }
  uint32_t BoardOrderMethods(const QString&) override { return boardMethods; }
  bool IsOtcBoard(const QString&) override { return false; }
  QStringList PseudoFirms() override { return {}; }
  bool DualOrderDialogs() override { return false; }
  uint32_t InterfaceFlags() override { return 0; }
  int ShowAuctionPacket(const std::vector<TOrderPacketKind>& packets, int negdeal, int swap,
                        const TRvsParams& params) override {
    auctionPackets.push_back({packets.at(size_t(negdeal)).Transaction,
                              packets.at(size_t(swap)).Transaction, params.Count()});
    return chosenPacket;
  }
  void OpenOrderPacket(int index) override { openedPackets.push_back(index); }
  struct TAuctionPacket {
    QString Negdeal;
    QString Swap;
    int Params = 0;
  };
  std::vector<TAuctionPacket> auctionPackets;
  int chosenPacket = -1;
  std::vector<int> openedPackets;
};

// The deal dialog, recording how it was opened.
class TRecordingDealDialog : public TNegdealDialogClass {
 public:
  QString ClassName() const override { return Q("TdlgTransNegdeal"); }
  int ShowMode(TRvsStore*, const TRvsParams& params, TNegdealDialogMode mode) override {
    modes.push_back(mode);
    auto copy = std::make_unique<TRvsParams>();
    copy->Assign(params);
    shown.push_back(std::move(copy));
    return 1;
  }
  std::vector<TNegdealDialogMode> modes;
  std::vector<std::unique_ptr<TRvsParams>> shown;
};

class TParamsContext : public IRvsContext {
 public:
  QString GetCaption() const override { return {}; }
  TRvsMarketType GetMarket() const override { return mktCurrency; }
  TRvsParams* GetParams() const override { return &params; }
  QString GetCode() const override { return {}; }
  int GetHelpContext() const override { return 0; }
  mutable TRvsParams params;
};

class TJobWaiter {
 public:
  void Done(TTarvoJob* job) {
    ++done;
    if (!job->Success())
      ++failed;
  }
  int done = 0;
  int failed = 0;
};

class NegdealActionsTest : public tt_test::EditionExchangeTest {
 protected:
  NegdealActionsTest() : EditionExchangeTest("negdeal-actions") {}
  ~NegdealActionsTest() override { UnregisterClass(Q("TdlgTransNegdeal")); }

  // Logs MU0001 (firm MB0001) on and opens NEGDEALS; false when the session did not open.
  bool LogOn() {
    UseExchange(fSim);
    if (HasFatalFailure())
      return false;
    fMain = MakeMain(fUi);
    fUi.boardChoices.push_back(QStringList{Q("CETS"), Q("CNGD")});
    if (!OpenSession(*fMain, fUi, Q("MU0001"), Q("demo1")))
      return false;
    fTraderRole = AccessManager().UserRoleSafe();
    fMain->Ulso()->LoadTable(Q("NEGDEALS"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
    if (!PumpUntil([&] { return Deals() != nullptr; }))
      return false;
    fPort = std::make_shared<TRecordingPort>();
    AddNegdealActionHandlers(*fMain, fHandlers, fPort);
    fAction.SetName(Q("NegdealWd"));
    return true;
  }

  void TearDown() override {
    if (!fMain)
      return;
    if (!fTraderRole.isEmpty())
      AccessManager().OverrideUserRole(fTraderRole);
    fMain->Disconnect();
    PumpUntil([&] { return fMain->ConnectionState() == mcsDisconnected; });
  }

  TRvsTable* Deals() const { return fMain->Ulso()->FindRvsTable(Q("NEGDEALS")); }

  // Enters `count` deals to MB0002 and waits until the exchange has taken them all.
  bool EnterDeals(int count) {
    TJobWaiter waiter;
    for (int i = 0; i < count; ++i) {
      TRvsParams deal;
      deal.Add(Q("SECBOARD"), Variant(Q("CNGD")));
      deal.Add(Q("SECCODE"), Variant(Q("USD000UTSTOM")));
      deal.Add(Q("BUYSELL"), Variant(Q("B")));
      deal.Add(Q("PRICE"), Variant(Q("92.5")));
      deal.Add(Q("QUANTITY"), Variant(1 + i));
      deal.Add(Q("CPFIRMID"), Variant(Q("MB0002")));
      fMain->ExecuteNoUI(Q("NEGDEAL"), &deal, TTarvoJobDoneEvent(&waiter, &TJobWaiter::Done));
    }
    const int before = ActiveDeals().size();
    return PumpUntil([&] { return waiter.done == count; }, 15000) && waiter.failed == 0 &&
           PumpUntil([&] { return int(ActiveDeals().size()) >= before + count; }, 15000);
  }

  // The deal numbers of the firm's active deals, ascending.
  std::vector<int64_t> ActiveDeals() const {
    std::vector<int64_t> numbers;
    TRvsTable* table = Deals();
    for (int i = 0; table && i < table->Records()->Count(); ++i) {
      TRvsRecord* record = table->Records()->Records(i);
      if (VarToStr(record->GetDataN(Q("STATUS"))) == u"O")
        numbers.push_back(record->GetDataN(Q("DEALNO")).AsInt64());
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }

  // The active deals as the selected rows of the sent-deals window.
  void SelectActiveDeals() {
    fPort->rows.clear();
    for (const int64_t number : ActiveDeals()) {
      TNegdealRow row;
      row.insert(Q("DEALNO"), Variant(static_cast<long long>(number)));
      row.insert(Q("STATUS"), Variant(Q("O")));
      fPort->rows.push_back(row);
    }
    // One withdrawn deal among them is left alone.
    TNegdealRow withdrawn;
    withdrawn.insert(Q("DEALNO"), Variant(1));
    withdrawn.insert(Q("STATUS"), Variant(Q("W")));
    fPort->rows.push_back(withdrawn);
    fPort->snapshot.BrowserActive = true;
    fPort->snapshot.Code = Q("SentNegdeals");
    fPort->snapshot.HasCurrent = true;
    fPort->snapshot.Selected = int(fPort->rows.size());
  }

  void Execute(const char* handler, const char* sender, TParamsContext& context) {
    fAction.SetName(Q(sender));
    fHandlers.Execute.value(Q(handler))(&fAction, InterfacePtr<IRvsContext>(&context));
  }

  bool Enabled(const char* handler, const char* sender) {
    fAction.SetName(Q(sender));
    fAction.SetEnabled(false);
    fHandlers.Update.value(Q(handler))(&fAction);
    return fAction.Enabled();
  }

  tt_test::ExchangeSim fSim{tt_test::FxMarketOptions()};
  tt_test::FakeMainWindowUi fUi;
  QString fTraderRole;
  std::unique_ptr<TfmMain> fMain;
  std::shared_ptr<TRecordingPort> fPort;
  TMainFormHandlers fHandlers;
  TCustomAction fAction;
};

TEST_F(NegdealActionsTest, EveryHandlerIsAddedUnderItsName) {
  ASSERT_TRUE(LogOn()) << fUi.events.join(u',').toStdString();
  for (const QString& name : NegdealActionHandlerNames())
    EXPECT_TRUE(fHandlers.Binds(name)) << name.toStdString();
  EXPECT_EQ(NegdealActionHandlerNames().size(), 16 + 17 + 10);

  // Without the window layer's port there is no active window: nothing is offered, and a
  // withdrawal run anyway is never confirmed, so nothing is sent.
  TMainFormHandlers unwired;
  AddNegdealActionHandlers(*fMain, unwired);
  for (const QString& handler : NegdealUpdateHandlerNames()) {
    fAction.SetEnabled(true);
    unwired.Update.value(handler)(&fAction);
    EXPECT_FALSE(fAction.Enabled()) << handler.toStdString();
  }
  ASSERT_TRUE(EnterDeals(1));
  auto context = MakeInterface<TParamsContext>();
  context->params.Add(Q("DEALNO"), Variant(static_cast<long long>(ActiveDeals().at(0))));
  fAction.SetName(Q("NegdealWdOwn"));
  unwired.Execute.value(Q("NegdealWdOwnExecute"))(&fAction, InterfacePtr<IRvsContext>(context));
  PumpFor(300);
  EXPECT_EQ(ActiveDeals().size(), 1u);
}

TEST_F(NegdealActionsTest, ADealIsWithdrawnByNumberAfterItsConfirmation) {
  ASSERT_TRUE(LogOn()) << fUi.events.join(u',').toStdString();
  ASSERT_TRUE(EnterDeals(2));
  const std::vector<int64_t> deals = ActiveDeals();
  ASSERT_EQ(deals.size(), 2u);
  fPort->snapshot.BrowserActive = true;
  fPort->snapshot.Code = Q("SentNegdeals");
  auto context = MakeInterface<TParamsContext>();
  context->params.Add(Q("DEALNO"), Variant(static_cast<long long>(deals[0])));

  // Declined: nothing reaches the exchange.
  fPort->confirm = false;
  Execute("NegdealWdExecute", "NegdealWd", *context);
  ASSERT_EQ(fPort->confirmations.size(), 1u);
  EXPECT_EQ(fPort->confirmations[0].Text, QStringLiteral("withdraw negdeal #%1").arg(deals[0]));
  EXPECT_EQ(fPort->confirmations[0].Transaction, Q("WD_NEGDEAL_BY_NUMBER"));
  PumpFor(300);
  EXPECT_EQ(ActiveDeals(), deals);

  // Del outside a deal window withdraws nothing and asks nothing.
  fPort->confirm = true;
  fPort->snapshot.Code = Q("Secs");
  fPort->snapshot.HandlingShortCut = true;
  Execute("NegdealWdExecute", "NegdealWd", *context);
  EXPECT_EQ(fPort->confirmations.size(), 1u);

  fPort->snapshot.Code = Q("SentNegdeals");
  fPort->snapshot.HandlingShortCut = false;
  Execute("NegdealWdExecute", "NegdealWd", *context);
  ASSERT_TRUE(PumpUntil([&] { return ActiveDeals().size() == 1; }));
  EXPECT_EQ(ActiveDeals(), std::vector<int64_t>{deals[1]});
  EXPECT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u',').toStdString();
}

TEST_F(NegdealActionsTest, FortyDealsGoOneByOneAndAHolderOfTheRightIsAskedAbout32) {
  ASSERT_TRUE(LogOn()) << fUi.events.join(u',').toStdString();
  // The exchange has no WD_NEGDEAL_PKT: the deals go one by one.
  ASSERT_EQ(fMain->Ulso()->FindTransaction(Q("WD_NEGDEAL_PKT")), nullptr);
  auto context = MakeInterface<TParamsContext>();
  context->params.Add(Q("DEALNO"), Variant());

  // A trader without the right sends all 40.
  ASSERT_TRUE(EnterDeals(40));
  SelectActiveDeals();
  Execute("NegdealWdPktExecute", "NegdealWdPkt", *context);
  EXPECT_TRUE(fPort->questions.isEmpty());
  ASSERT_EQ(fPort->confirmations.size(), 1u);
  EXPECT_EQ(fPort->confirmations[0].Text, Q("withdraw 40 negdeals"));
  ASSERT_TRUE(PumpUntil([&] { return ActiveDeals().empty(); })) << ActiveDeals().size() << " left";

  // A holder of "WdAllKQOrders": the question names 32; No sends nothing, Yes the lowest 32.
  AccessManager().OverrideUserRole(Q("Makler"));
  ASSERT_TRUE(EnterDeals(40));
  const std::vector<int64_t> deals = ActiveDeals();
  SelectActiveDeals();
  fPort->answerYes = false;
  Execute("NegdealWdPktExecute", "NegdealWdPkt", *context);
  ASSERT_EQ(fPort->questions.size(), 1);
  EXPECT_EQ(fPort->questions[0],
            Q("Not more than 32 orders can be withdrawn at once|You've selected 40 orders. "
              "Whould you like to withdraw first 32 ones"));
  EXPECT_EQ(fPort->confirmations.size(), 1u);
  PumpFor(300);
  EXPECT_EQ(ActiveDeals().size(), 40u);

  fPort->answerYes = true;
  Execute("NegdealWdPktExecute", "NegdealWdPkt", *context);
  ASSERT_EQ(fPort->confirmations.size(), 2u);
  EXPECT_EQ(fPort->confirmations[1].Text, Q("withdraw 32 negdeals"));
  ASSERT_TRUE(PumpUntil([&] { return ActiveDeals().size() == 8; }))
      << ActiveDeals().size() << " left";
  PumpFor(300);
  EXPECT_EQ(ActiveDeals(), std::vector<int64_t>(deals.end() - 8, deals.end()));

  // Nothing active in the selection: told so, nothing sent.
  fPort->rows.resize(fPort->rows.size() - 9);
  for (TNegdealRow& row : fPort->rows)
    row.insert(Q("STATUS"), Variant(Q("W")));
  Execute("NegdealWdPktExecute", "NegdealWdPkt", *context);
  EXPECT_EQ(fPort->informations, QStringList{Q("No active orders in the selection to withdraw")});
  EXPECT_EQ(fPort->confirmations.size(), 2u);
  EXPECT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u',').toStdString();
}

TEST_F(NegdealActionsTest, EditWithdrawsOnlyWhileTheDialogCanEnterTheDealAgain) {
  ASSERT_TRUE(LogOn()) << fUi.events.join(u',').toStdString();
  ASSERT_TRUE(EnterDeals(1));
  const std::vector<int64_t> deals = ActiveDeals();
  ASSERT_EQ(deals.size(), 1u);
  TNegdealSnapshot& s = fPort->snapshot;
  s.BrowserActive = true;
  s.Code = Q("SentNegdeals");
  s.HasCurrent = true;
  s.Selected = 1;
  s.OrderMethods = kNegdealMethod;
  s.InstrType = QLatin1Char('C');
  s.Status = Q("O");
  auto context = MakeInterface<TParamsContext>();
  context->params.Add(Q("DEALNO"), Variant(static_cast<long long>(deals[0])));
  context->params.Add(Q("SECBOARD"), Variant(Q("CNGD")));
  context->params.Add(Q("CPFIRMID"), Variant(Q("MB0002")));

  // No deal dialog: edit is not offered, and run anyway it withdraws nothing.
  EXPECT_FALSE(Enabled("NegdealEditUpdate", "NegdealEdit"));
  EXPECT_TRUE(Enabled("NegdealCopyUpdate", "NegdealCopy"));
  EXPECT_THROW(Execute("NegdealEditExecute", "NegdealEdit", *context), Exception);
  PumpFor(300);
  EXPECT_EQ(ActiveDeals(), deals);

  auto dialog = std::make_shared<TRecordingDealDialog>();
  RegisterClass(dialog);
  EXPECT_TRUE(Enabled("NegdealEditUpdate", "NegdealEdit"));
  Execute("NegdealEditExecute", "NegdealEdit", *context);
  ASSERT_TRUE(PumpUntil([&] { return !dialog->modes.empty(); }));
  EXPECT_TRUE(PumpUntil([&] { return ActiveDeals().empty(); }));
  EXPECT_EQ(dialog->modes[0], ndmEdit);
  EXPECT_EQ(dialog->shown[0]->Get(Q("DEALNO")).AsInt64(), deals[0]);
  // A trader's firm is not written in; the named counterparty stayed.
  EXPECT_EQ(context->params.Find(Q("FIRMID")), nullptr);
  EXPECT_EQ(context->params.Get(Q("CPFIRMID")).AsString(), Q("MB0002"));

  // A copy of a deal addressed to the clearing house goes to all participants.
  auto copy = MakeInterface<TParamsContext>();
  copy->params.Add(Q("SECBOARD"), Variant(Q("CNGD")));
  copy->params.Add(Q("CPFIRMID"), Variant(Q("Vqe000100000")));
  Execute("NegdealCopyExecute", "NegdealCopy", *copy);
  ASSERT_EQ(dialog->modes.size(), 2u);
  EXPECT_EQ(dialog->modes[1], ndmNew);
  EXPECT_EQ(dialog->shown[1]->Get(Q("CPFIRMID")).AsString(), NegdealToAll());
  EXPECT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u',').toStdString();
}

TEST_F(NegdealActionsTest, NewDealsMassWithdrawalsAndTheAuctionPacket) {
  ASSERT_TRUE(LogOn()) << fUi.events.join(u',').toStdString();
  auto dialog = std::make_shared<TRecordingDealDialog>();
  RegisterClass(dialog);
  TNegdealSnapshot& s = fPort->snapshot;
  s.BrowserActive = true;
  s.HasCurrent = true;
  s.Selected = 1;
  s.OrderMethods = kNegdealMethod;
  s.InstrType = QLatin1Char('C');

  // A new deal from the securities window leaves the security's settle code behind; from a
  // sell button the counterparty defaults to all participants.
  s.Code = Q("Secs");
  auto fromSecs = MakeInterface<TParamsContext>();
  fromSecs->params.Add(Q("SECBOARD"), Variant(Q("CNGD")));
  fromSecs->params.Add(Q("SETTLECODE"), Variant(Q("T1")));
  Execute("NegdealExecute", "NegdealFromMenu", *fromSecs);
  s.Code = Q("Negdealbook");
  auto fromBook = MakeInterface<TParamsContext>();
  fromBook->params.Add(Q("SECBOARD"), Variant(Q("CNGD")));
  fromBook->params.Add(Q("SETTLECODE"), Variant(Q("T1")));
  Execute("NegdealExecute", "NegdealSell", *fromBook);
  ASSERT_EQ(dialog->modes.size(), 2u);
  EXPECT_EQ(dialog->shown[0]->Find(Q("SETTLECODE")), nullptr);
  EXPECT_EQ(dialog->shown[1]->Get(Q("SETTLECODE")).AsString(), Q("T1"));
  EXPECT_EQ(dialog->shown[1]->Get(Q("CPFIRMID")).AsString(), NegdealToAll());

  // Withdrawing every deal of the firm asks first; declined, nothing goes. A holder of
  // "WdAllKQOrders" is asked about the whole market, even with confirmations off.
  ASSERT_TRUE(EnterDeals(2));
  s.Code = Q("SentNegdeals");
  fPort->confirm = false;
  auto all = MakeInterface<TParamsContext>();
  Execute("NegdealWdSentExecute", "NegdealWdSent", *all);
  ASSERT_EQ(fPort->confirmations.size(), 1u);
  EXPECT_EQ(fPort->confirmations[0].Text, Q("WITHDRAW NEGDEALS OF ALL USERS OF THE FIRM"));
  EXPECT_FALSE(fPort->confirmations[0].Force);
  AccessManager().OverrideUserRole(Q("Makler"));
  Execute("NegdealWdSentExecute", "NegdealWdSent", *all);
  ASSERT_EQ(fPort->confirmations.size(), 2u);
  EXPECT_EQ(fPort->confirmations[1].Text, Q("WITHDRAW ALL NEGDEALS ON THE MARKET"));
  EXPECT_TRUE(fPort->confirmations[1].Force);
  PumpFor(300);
  EXPECT_EQ(ActiveDeals().size(), 2u);
  fPort->confirm = true;
  Execute("NegdealWdSentExecute", "NegdealWdSent", *all);
  EXPECT_TRUE(PumpUntil([&] { return ActiveDeals().empty(); }));

  // The auction packet over the session's two deal packets (an administrator's are the
  // operator's): the parameters of a window outside the auction windows are cleared; OK opens
  // the chosen packet.
  ASSERT_TRUE(AccessManager().MemberOf(Q("Admins")));
  auto packet = MakeInterface<TParamsContext>();
  packet->params.Add(Q("SECBOARD"), Variant(Q("CNGD")));
  s.Code = Q("CbAuctions");
  Execute("AuctionPacketExecute", "AuctionPacket", *packet);
  AccessManager().OverrideUserRole(fTraderRole);
  s.Code = Q("Orders");
  fPort->chosenPacket = 3;
  Execute("AuctionPacketExecute", "AuctionPacket", *packet);
  ASSERT_EQ(fPort->auctionPackets.size(), 2u);
  EXPECT_EQ(fPort->auctionPackets[0].Negdeal, Q("OPR_NEGDEAL"));
  EXPECT_EQ(fPort->auctionPackets[0].Swap, Q("OPR_NEGDEAL_SWAP"));
  EXPECT_EQ(fPort->auctionPackets[1].Negdeal, Q("NEGDEAL"));
  EXPECT_EQ(fPort->auctionPackets[1].Swap, Q("NEGDEAL_SWAP"));
  EXPECT_EQ(fPort->auctionPackets[0].Params, 1);
  EXPECT_EQ(fPort->auctionPackets[1].Params, 0);
  EXPECT_EQ(fPort->openedPackets, std::vector<int>{3});
  EXPECT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u',').toStdString();
}

} // namespace
