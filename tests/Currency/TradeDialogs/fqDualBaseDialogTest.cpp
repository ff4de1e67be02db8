// The dual entry dialogs over real store tables and the fake facade, with scripted
// confirmations and replies: the sides' isolation, the OK sequences (a table over the
// confirmations and replies), the withdrawal of "Cancel Active Orders" (a trader's, an
// administrator's and a deal's), the flags a side's sending runs without, the profile's
// confirmation override, the four duals' transactions, captions and instruments, their
// completion of the parameters and the quantity placed above the price; a received deal
// edited in the deal duals (its withdrawal before the sides) and the calculations of the
// active side's quantity frame.

#include "Currency/fqDualNegdealDialog.h"
#include "Currency/fqDualNegdealSwapDialog.h"
#include "Currency/fqDualOrderDialog.h"
#include "Currency/fqDualOrderSwapDialog.h"

#include "Currency/fqRMOrderCalculator.h"
#include "Currency/fqSettings.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/zoAccount.h"
#include "Platform/Rtl/Exception.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/ErrorText.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Reports the same field list for every transaction name, so the one thing that varies is
// CLIENTCODE. The dialogs choose their account frames by it: with the field they build a
// trading-account group for each side, without it the client/reference frames and a default
// account. A test that wants the second layout clears ClientCodes before it opens its dialog.
class TDualPort : public TFakeElemPort {
 public:
  QStringList TransactionFields(const QString&) const override {
    QStringList fields{S("SECBOARD"), S("SECCODE"), S("BUYSELL"),  S("PRICE"), S("QUANTITY"),
                       S("HIDDEN"),   S("ACCOUNT"), S("MKTLIMIT"), S("FIRMID")};
    if (ClientCodes)
      fields << S("CLIENTCODE");
    return fields;
  }
  bool ClientCodes = true;
};

// Global because the dialogs are created through a meta object and a test has no constructor
// argument to pass the role in. IsAdministrator reads it at each call. Tests set it before opening
// a dialog, and the fixture's destructor puts it back to false so that the role does not carry
// over into the next test.
bool gAdmin = false;

// The dialog under test with a single replacement, the administrator question. Everything else
// runs the real code, and the inherited constructors keep the argument list that TTestMeta passes.
template <class Dialog> class TTestDual : public Dialog {
 public:
  using Dialog::Dialog;

 protected:
  bool IsAdministrator() const override { return gAdmin; }
};

// Reroutes creation: TdlgBaseTransaction::Create is given this meta and so ends up with a
// TTestDual, while captions, transaction names and the rest still come from the real meta in Base.
template <class Dialog, class Base> class TTestMeta : public Base {
 public:
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    // The manager is read at the moment of creation, so SetDefaultManager must have run before a
    // dialog is opened. The fixture's constructor does that for each test.
    return new TTestDual<Dialog>(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                                 nullptr);
  }
};

// Holds what the dual dialogs reach for outside themselves: the store's tables, the facade, the
// profile and the confirmation handler. The last three are installed process-wide, so whatever the
// constructor or a test changes there has to be undone in the destructor or by the test itself.
struct DualFixture : ::testing::Test {
  DualFixture() {
    RegisterFixedVariantType();
    InitializeCurrencySettings();
    profile = GVProfile();
    // Successes are not reported; failures are.
    profile->AsyncTransactions = true;
    TdlgBaseKQ::SetDefaultManager(&port, nullptr);
    port.OrderMethods = {{S("CETS"), 3u}, {S("CNGD"), 4u}};
    boards.Chars("BOARDID", 4).Chars("BOARDNAME", 30).Key("BOARDID");
    boards.Row({"CETS", "Main"}).Row({"CNGD", "Negotiated"});
    secs.CurrencyPairColumns()
        .Chars("INSTRTYPE", 1)
        .Column("DECIMALS", dtInteger)
        .Column("MINSTEP", dtDouble)
        .Column("LOTSIZE", dtInteger)
        .Column("FIXINGDATE", dtDouble)
        .Key("SECBOARD,SECCODE");
    // The last argument decides whether a security counts as a fixing one: null for the plain
    // ones, a value for USDRUB_FIX01 and USDFIX_TOM, whose price frames the tests expect disabled.
    // The "W" rows are what the swap duals accept and the default "C" rows what the order and deal
    // duals accept; each board has both, so a refusal comes from the type and not from a missing
    // row.
    Sec("CETS", "USD000UTSTOM", Variant::Null());
    Sec("CETS", "USDRUB_FIX01", Variant(46023.0));
    Sec("CNGD", "USD000UTSTOM", Variant::Null());
    Sec("CNGD", "USDFIX_TOM", Variant(46023.0));
    Sec("CETS", "USD000TODTOM", Variant::Null(), "W");
    Sec("CNGD", "USD000TODTOM", Variant::Null(), "W");
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Column("TYPE", dtInteger).Key("FIRMID");
    firms.Row({"MB0001", "Demo Bank", int32_t(1)}).Row({"MB0002", "Second Bank", int32_t(1)});
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("DESCRIPTION", 30);
    accounts.Chars("BANKACCID", 12).Chars("CLEARINGBANKACCID", 12).Chars("TRDACCTYPE", 1);
    accounts.Chars("FIRSTLEVEL", 1).Chars("TYPE", 1).Key("TRDACCID");
    accounts.Row({"MB0001TA0001", "MB0001", "Own", "MB0001BA0001", "", "O", "Y", "D"});
    // Replaces the confirmation window by a script. Each question is recorded by transaction name,
    // then answered from the front of the queue. The lambda captures the fixture, so the previous
    // handler is kept and put back in the destructor before the fixture's members go.
    fPrevious = SetTransactionConfirmation([this](const TTransConfirmRequest& request) {
      questions << request.TransactionName;
      if (onConfirmation)
        onConfirmation(request);
      // An empty queue means yes. A test therefore scripts only what it needs refused: after
      // answers = {false} the first question is refused and the following ones are confirmed.
      if (answers.empty())
        return true;
      const bool answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }
  // The body runs while the members still exist, so the handler and the facade are unhooked before
  // questions, answers and port are destroyed. The profile flags are reset here because tests flip
  // them freely. Confirmation overrides and the positions module are not reset here; the tests
  // that set them clear them.
  ~DualFixture() override {
    SetTransactionConfirmation(fPrevious);
    TdlgBaseKQ::SetDefaultManager(nullptr, nullptr);
    gAdmin = false;
    profile->CloseOnSuccess = true;
    profile->AsyncTransactions = false;
    profile->ShowQuantityFirst = false;
  }
  // Adds one security whose code also serves as its name. The column order must follow the
  // declaration in the constructor, with the fixing value last.
  void Sec(const char* board, const char* code, const Variant& fixing,
           const char* instrType = "C") {
    secs.Row({board, code, code, true, 2.0, "USD", "RUB", "USD/RUB", "TOM", instrType, int32_t(4),
              0.0025, int32_t(1000), fixing});
  }
  // `shown`: further parameters the dialog opens with.
  template <class Dialog>
  std::unique_ptr<Dialog>
  Open(const TTransDialogMeta& meta, const char* board, const char* code,
       TDialogMode mode = dmEnter,
       std::initializer_list<std::pair<const char*, const char*>> shown = {}) {
    // Dialog can be the concrete dual or the common TdlgDualBase, which lets the table-driven
    // tests open any of the four through one pointer type.
    std::unique_ptr<Dialog> dialog(
        dynamic_cast<Dialog*>(TdlgBaseTransaction::Create(meta, nullptr, &store, mode)));
    dialog->SaveLastUsedParams = false;
    // Every transaction is confirmed.
    dialog->SetConfirmFlags(TConfirmFlags(cfForce));
    TRvsParams params;
    params.Put(S("SECBOARD"), Variant(S(board)));
    params.Put(S("SECCODE"), Variant(S(code)));
    for (const auto& [name, value] : shown)
      params.Put(S(name), Variant(S(value)));
    // No BUYSELL is put unless the caller passes one in shown, so the dialog opens with neither
    // side singled out.
    dialog->RestoreParams(&params);
    return dialog;
  }
  std::unique_ptr<TdlgDualOrder> OpenOrder(const char* code = "USD000UTSTOM") {
    return Open<TdlgDualOrder>(orderMeta, "CETS", code);
  }
  // Both sides complete: a price, a quantity and the account.
  static void Fill(TdlgDualBase& dialog) {
    // The two sides get different prices and quantities, 80.5 for 2 against 95 for 1, so a value
    // gathered from the wrong side's frame shows up in the sent parameters.
    dialog.frmPriceBuy()->EdPrice()->SetText(S("80.5"));
    dialog.frmQtyBuy()->EdQty()->SetText(S("2"));
    dialog.frmPriceSell()->EdPrice()->SetText(S("95"));
    dialog.frmQtySell()->EdQty()->SetText(S("1"));
    // The groups are null when the facade has no client codes; the accounts then come from each
    // side's default account. The counterparty is not filled here, so a deal dual needs it from
    // the caller or from the opening parameters.
    for (TfrmTransElemTrdAccGroup* group : {dialog.frmTrdAccBuy(), dialog.frmTrdAccSell()})
      if (group)
        group->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    // Brings the buttons' enabled state up to date with the values just typed. Tests that edit a
    // frame afterwards call it again before looking at the buttons.
    dialog.UpdateActions();
  }
  // The transactions sent so far as "NAME BUYSELL" lines.
  QStringList SentSides() const {
    QStringList sent;
    for (const auto& s : port.Sent)
      sent << s->Name + u' ' + VarToStr(s->Params.Get(S("BUYSELL")));
    return sent;
  }
  // Keeps three situations apart: no value when the parameter is absent, "<null>" when it is there
  // but empty, and otherwise its text without the padding. Comparing with a plain string thus also
  // fails for an absent parameter.
  static std::optional<QString> Value(const TRvsParams& params, const char* name) {
    const TRvsParam* param = params.Find(S(name));
    if (!param)
      return std::nullopt;
    return VarIsEmptyOrNull(param->Value()) ? S("<null>") : VarToStr(param->Value()).trimmed();
  }

  TGVProfile* profile = nullptr;
  ScriptedTaskDialogs dialogs;
  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TTestMeta<TdlgDualOrder, TDualOrderMeta> orderMeta;
  TTestMeta<TdlgDualNegdeal, TDualNegdealMeta> dealMeta;
  TTestMeta<TdlgDualOrderSwap, TDualOrderSwapMeta> swapMeta;
  TTestMeta<TdlgDualNegdealSwap, TDualNegdealSwapMeta> swapDealMeta;
  TDualPort port;
  // Declared before the tables, which take it by reference. Members are destroyed in reverse
  // order, so the tables go first.
  TRvsStore store{S("IFACE")};
  TFixtureTable boards{store, "BOARDS"};
  TFixtureTable secs{store, "SECURITIES"};
  TFixtureTable firms{store, "FIRMS"};
  TFixtureTable accounts{store, "TRDACC"};
  QStringList questions;
  // Read from the front, one per question. A test that runs several dialogs assigns the whole
  // queue for each case, so nothing left from one case can answer for the next.
  std::deque<bool> answers;
  // Runs at each confirmation, before it is answered.
  std::function<void(const TTransConfirmRequest&)> onConfirmation;
  TTransactionConfirmation fPrevious;
};

TEST_F(DualFixture, EachSideGathersItsOwnFrames) {
  // With the flag on, the success of the sell side would close the dialog with mrOk, and the
  // button states after the reply are still to be examined.
  profile->CloseOnSuccess = false;
  {
    SCOPED_TRACE("parameters with a side fill that side only");
    std::unique_ptr<TdlgDualOrder> shown(static_cast<TdlgDualOrder*>(
        TdlgBaseTransaction::Create(orderMeta, nullptr, &store, dmEnter)));
    shown->SaveLastUsedParams = false;
    TRvsParams params;
    params.Put(S("SECBOARD"), Variant(S("CETS")));
    params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
    params.Put(S("BUYSELL"), Variant(S("S")));
    params.Put(S("PRICE"), Variant(S("95.5")));
    shown->RestoreParams(&params);
    EXPECT_EQ(shown->frmPriceSell()->EdPrice()->Text(), S("95.5"));
    EXPECT_EQ(shown->frmPriceBuy()->EdPrice()->Text(), QString());
    EXPECT_EQ(shown->CurrentSec(), S("USD000UTSTOM"));
    // Restoring parameters that carry a side only directs the values to that side's frames. It
    // does not leave the side active, which would let a later gathering read one side by accident.
    EXPECT_EQ(shown->BuySellMode(), bsmNone);
  }
  auto dialog = OpenOrder();
  Fill(*dialog);
  EXPECT_TRUE(dialog->Buy()->Enabled());
  EXPECT_TRUE(dialog->Sell()->Enabled());
  EXPECT_TRUE(dialog->Ok()->Enabled());
  // Outside a side nothing can be gathered.
  TRvsParams none;
  // Gathering needs an active side to know whose frames to read, so without one it raises instead
  // of picking a side. The text is compared exactly, including the backtick.
  EXPECT_EQ(ErrorText([&] { dialog->GatherParams(&none); }), "That shouldn`t have ever happened!");
  // The sell side's frames alone give the sell order; the buy side's price never leaks in.
  dialog->Sell()->Click();
  // The click confirms and sends before it returns: no answers are scripted, so the question is
  // taken as yes, and the facade already holds the transaction.
  ASSERT_EQ(port.Sent.size(), 1u);
  const TRvsParams& sell = port.Sent[0]->Params;
  EXPECT_EQ(Value(sell, "BUYSELL"), S("S"));
  EXPECT_EQ(Value(sell, "PRICE"), S("95"));
  EXPECT_EQ(Value(sell, "QUANTITY"), S("1"));
  EXPECT_EQ(Value(sell, "SECCODE"), S("USD000UTSTOM"));
  // The side is active only while it is being confirmed and sent. Here it is already over although
  // the facade has not replied yet.
  EXPECT_EQ(dialog->BuySellMode(), bsmNone);
  // A side left incomplete disables its button only.
  port.Succeed(0);
  dialog->frmQtyBuy()->EdQty()->SetText(QString());
  dialog->UpdateActions();
  EXPECT_FALSE(dialog->Buy()->Enabled());
  EXPECT_TRUE(dialog->Sell()->Enabled());
  // OK sends both sides, so it needs both complete. With the buy quantity emptied, Sell stays
  // available and OK does not.
  EXPECT_FALSE(dialog->Ok()->Enabled());
}

TEST_F(DualFixture, TheAccountsByClientCodes) {
  {
    SCOPED_TRACE("with client codes: each side's trading-account group, no default accounts");
    auto dialog = OpenOrder();
    EXPECT_TRUE(dialog->frmTrdAccBuy() && dialog->frmTrdAccSell());
    EXPECT_FALSE(dialog->frmClientRefBuy() || dialog->frmClientRefSell());
    EXPECT_FALSE(dialog->AccountBuy() || dialog->AccountSell());
  }
  SCOPED_TRACE("without: the client/reference frames and each side's default account");
  // Changed after the first dialog has gone and before the next one opens, since the frames in use
  // are settled by the fields the facade reports.
  port.ClientCodes = false;
  auto dialog = OpenOrder();
  EXPECT_FALSE(dialog->frmTrdAccBuy() || dialog->frmTrdAccSell());
  EXPECT_TRUE(dialog->frmClientRefBuy() && dialog->frmClientRefSell());
  ASSERT_TRUE(dialog->AccountBuy() && dialog->AccountSell());
  ASSERT_TRUE(dialog->AccountSell()->IsReady());
  Fill(*dialog);
  ASSERT_TRUE(dialog->Sell()->Enabled());
  dialog->Sell()->Click();
  ASSERT_EQ(port.Sent.size(), 1u);
  const auto& sent = *port.Sent[0];
  EXPECT_EQ(Value(sent.Params, "ACCOUNT"), S("MB0001TA0001"));
  int at = 0;
  // Visible runs parallel to the parameters, so the position of ACCOUNT is looked up first. If the
  // name is absent the search stops at Count, and the assertion below ends the test before the
  // index is used.
  while (at < sent.Params.Count() && sent.Params.Items(at)->Name() != u"ACCOUNT")
    ++at;
  ASSERT_LT(size_t(at), sent.Visible.size());
  EXPECT_FALSE(sent.Visible[size_t(at)]);
}

// Drives OK through confirmations and replies. The rule under test is that the sell side is
// offered whatever becomes of the buy side, but never while the buy side is still in flight, and
// that the dialog closes only when both have succeeded.
TEST_F(DualFixture, TheOkSequences) {
  struct Case {
    const char* name;
    std::vector<bool> answers; // the confirmations, in order
    std::vector<bool> replies; // the replies of what went, in order
    QStringList sent;          // what reached the facade
    bool closed;               // closed with OK after the sequence
  };
  const Case cases[] = {
      {"both go, the sell side from the buy side's reply; two successes close",
       {true, true},
       {true, true},
       {S("ORDER B"), S("ORDER S")},
       true},
      {"the buy side refused: the sell side is offered at once",
       {false, true},
       {true},
       {S("ORDER S")},
       false},
      {"the buy side failed: the sell side still goes, one success keeps it open",
       {true, true},
       {false, true},
       {S("ORDER B"), S("ORDER S")},
       false},
      {"both refused: nothing goes", {false, false}, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port.Sent.clear();
    questions.clear();
    answers.assign(c.answers.begin(), c.answers.end());
    auto dialog = OpenOrder();
    Fill(*dialog);
    dialog->Ok()->Click();
    // Each reply is given only after checking that exactly i + 1 transactions are out. With both
    // confirmed, ORDER B alone is there at first, and replying to it is what sends ORDER S.
    for (size_t i = 0; i < c.replies.size(); ++i) {
      ASSERT_EQ(port.Sent.size(), i + 1) << "one side in flight at a time";
      // The sell side is pending only between the buy side's sending and its reply. For answers
      // {true, true} that is true at i = 0 and false at i = 1. For {false, true} the first
      // transaction is already the sell side, so it is false from the start.
      EXPECT_EQ(dialog->SellPending(), i == 0 && c.answers[0]);
      if (c.replies[i]) {
        port.Succeed(int(i));
      } else {
        // The failure is reported from within Fail, so the answer to its message has to be
        // scripted before that call.
        dialogs.Answer(mrOk, S("refused"));
        port.Fail(int(i), S("refused"));
      }
    }
    EXPECT_EQ(SentSides(), c.sent);
    // Both sides are asked about in each case, including those where the buy side was refused or
    // failed.
    EXPECT_EQ(questions.size(), c.answers.size());
    EXPECT_FALSE(dialog->SellPending());
    EXPECT_FALSE(dialog->Executing());
    // In the second and third case one transaction succeeds and the dialog still stays open: after
    // OK, a single success is not enough.
    EXPECT_EQ(dialog->ModalResult() == mrOk, c.closed);
  }
}

// For a side sent by its own button one success is enough to close, in contrast to OK, which needs
// two. The result stays 0 until the reply, and the success is counted even when the profile keeps
// the dialog open.
TEST_F(DualFixture, ASideAloneClosesAfterItsSuccess) {
  for (const bool closeOnSuccess : {true, false}) {
    SCOPED_TRACE(closeOnSuccess);
    profile->CloseOnSuccess = closeOnSuccess;
    port.Sent.clear();
    auto dialog = OpenOrder();
    Fill(*dialog);
    dialog->Buy()->Click();
    ASSERT_EQ(port.Sent.size(), 1u);
    EXPECT_EQ(dialog->ModalResult(), 0);
    port.Succeed(0);
    EXPECT_EQ(dialog->ModalResult() == mrOk, closeOnSuccess);
    EXPECT_EQ(dialog->GoodResults(), 1);
  }
}

// Calls AfterConfirm directly with a made-up entry, which shows the withdrawal by itself: it is
// sent from there, while the entry is not. The expected lists are compared whole, so their order
// counts as well as their content.
TEST_F(DualFixture, TheWithdrawalsParameters) {
  struct Case {
    const char* name;
    bool deal;
    bool admin;
    const char* transaction;
    QStringList sent; // the withdrawal's "NAME=VALUE" parameters
  };
  const Case cases[] = {
      {"a trader's order",
       false,
       false,
       "WD_ORDERS",
       {S("BUYSELL=B"), S("SECBOARD=CETS"), S("SECCODE=USD000UTSTOM"), S("FIRMID=MB0001")}},
      {"an administrator's order: the user's firm goes as FIRMID",
       false,
       true,
       "WD_ORDERS",
       {S("BUYSELL=B"), S("SECBOARD=CETS"), S("SECCODE=USD000UTSTOM"), S("FIRMID=MB0002")}},
      {"a trader's deal with its SENTRECV",
       true,
       false,
       "WD_NEGDEAL",
       {S("BUYSELL=B"), S("SECBOARD=CETS"), S("SECCODE=USD000UTSTOM"), S("FIRMID=MB0001"),
        S("SENTRECV=S")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the dialog is opened, because the role decides which firm parameter the
    // withdrawal takes.
    gAdmin = c.admin;
    port.Sent.clear();
    std::unique_ptr<TdlgDualBase> dialog;
    if (c.deal)
      dialog = Open<TdlgDualNegdeal>(dealMeta, "CNGD", "USD000UTSTOM");
    else
      dialog = OpenOrder();
    EXPECT_EQ(dialog->WithdrawTransaction(), S(c.transaction));
    // The entry as it goes: the withdrawal keeps only what names the user's entries.
    TRvsParams entry;
    // The entry holds more than a withdrawal may carry. PRICE and ACCOUNT must drop out, SENTRECV
    // survives for a deal only, and the two firm values differ so that the list shows which was
    // used: MB0001 for a trader, MB0002 from USERFIRMID for an administrator.
    for (const char* pair :
         {"BUYSELL=B", "SECBOARD=CETS", "SECCODE=USD000UTSTOM", "PRICE=95", "FIRMID=MB0001",
          "USERFIRMID=MB0002", "ACCOUNT=MB0001TA0001", "SENTRECV=S"}) {
      const QString text = S(pair);
      // Splits at the first equals sign: "SECBOARD=CETS" gives the name SECBOARD and the value
      // CETS.
      entry.Put(text.section(u'=', 0, 0), Variant(text.section(u'=', 1)));
    }
    // The box of the entry's own side is ticked; the entry says BUYSELL=B, so this is the one that
    // matters.
    dialog->WithdrawBuy()->SetChecked(true);
    dialog->AfterConfirm(dialog->TransactionName(), &entry);
    EXPECT_TRUE(dialog->IsConfirmed());
    ASSERT_EQ(port.Sent.size(), 1u);
    EXPECT_EQ(port.Sent[0]->Name, S(c.transaction));
    QStringList sent;
    const TRvsParams& withdrawal = port.Sent[0]->Params;
    for (int i = 0; i < withdrawal.Count(); ++i)
      sent << withdrawal.Items(i)->Name() + u'=' + VarToStr(withdrawal.Items(i)->Value());
    EXPECT_EQ(sent, c.sent);
  }
}

TEST_F(DualFixture, CancelActiveOrdersGoesBeforeTheEntry) {
  auto dialog = OpenOrder();
  Fill(*dialog);
  dialog->WithdrawSell()->SetChecked(true);
  {
    SCOPED_TRACE("a refused confirmation sends nothing, not even the withdrawal");
    // The single refusal is used up by this click. The next block's click finds the queue empty
    // and is confirmed without further scripting.
    answers = {false};
    dialog->Sell()->Click();
    EXPECT_TRUE(port.Sent.empty());
    EXPECT_FALSE(dialog->IsConfirmed());
  }
  {
    SCOPED_TRACE("confirmed: the withdrawal, then the order");
    dialog->Sell()->Click();
    // One click and one confirmation give two transactions. The withdrawal has to be first, or it
    // would take the new order out together with the old ones. Index 0 is the withdrawal and index
    // 1 the order in the replies below.
    ASSERT_EQ(SentSides(), (QStringList{S("WD_ORDERS S"), S("ORDER S")}));
    EXPECT_EQ(Value(port.Sent[0]->Params, "SECCODE"), S("USD000UTSTOM"));
  }
  {
    SCOPED_TRACE("a failed withdrawal is shown naming it; the order is in flight all the same");
    // The facade's text is only "no orders"; the transaction's name is put in front of it, so the
    // user can tell that the withdrawal failed and not the order.
    dialogs.Answer(mrOk, S("WD_ORDERS: no orders"));
    port.Fail(0, S("no orders"));
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(dialog->Executing());
    port.Succeed(1);
    // The count is of the entry's success alone; the failed withdrawal neither adds to it nor
    // stops it.
    EXPECT_EQ(dialog->GoodResults(), 1);
  }
}

TEST_F(DualFixture, ASidesSendingRunsWithoutTheFlagsAndRestoresThem) {
  profile->AsyncTransactions = true;
  auto dialog = OpenOrder();
  // With asynchronous transactions on, successes are not announced, which is the state the sending
  // must come back to.
  EXPECT_FALSE(dialog->FutureShowSuccess());
  Fill(*dialog);
  ASSERT_TRUE(dialog->CloseOnSuccess);
  // The sending raises: the error is shown, both flags come back.
  port.RaiseOnExecute = true;
  // The facade raises inside the click, so the sending is left by an exception and not by a reply.
  // The flags, the active side and the executing state all have to be restored on that path too.
  dialogs.Answer(mrOk, S("refused the transaction"));
  dialog->Buy()->Click();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(profile->AsyncTransactions);
  EXPECT_TRUE(dialog->CloseOnSuccess);
  EXPECT_EQ(dialog->BuySellMode(), bsmNone);
  EXPECT_FALSE(dialog->Executing());
  // OK over the raising buy side still offers the sell side, which raises too.
  dialogs.Answer(mrOk, S("refused the transaction")).Answer(mrOk, S("refused the transaction"));
  dialog->Ok()->Click();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_FALSE(dialog->SellPending());
  EXPECT_TRUE(profile->AsyncTransactions);
  EXPECT_TRUE(dialog->CloseOnSuccess);
}

TEST_F(DualFixture, TheOrderDualCompletesItsOrders) {
  auto dialog = OpenOrder();
  TRvsParams params;
  // Only the price is given. It must come through unchanged, while the fields the entry lacks are
  // added with defaults and marked invisible.
  params.Put(S("PRICE"), Variant(95));
  QString name = dialog->TransactionName();
  dialog->BeforeExecute(name, &params);
  EXPECT_EQ(Value(params, "PRICE"), S("95"));
  for (const char* added : {"QUANTITY", "HIDDEN"})
    EXPECT_EQ(Value(params, added), S("0")) << added;
  EXPECT_EQ(Value(params, "PRICEYIELDENTERTYPE"), S("P"));
  EXPECT_EQ(Value(params, "SPLITFLAG"), S("S"));
  for (const char* hidden : {"QUANTITY", "HIDDEN", "PRICEYIELDENTERTYPE", "SPLITFLAG"})
    EXPECT_FALSE(params.Find(S(hidden))->Visible()) << hidden;
  // The fixing rule on both prices; the values only off fixing.
  auto fixing = OpenOrder("USDRUB_FIX01");
  ASSERT_EQ(fixing->CurrentSec(), S("USDRUB_FIX01"));
  for (TfrmTransElemPriceC* price : {fixing->frmPriceBuy(), fixing->frmPriceSell()}) {
    // A fixing security takes no price from the user: the frame is disabled and any value passes,
    // an empty one included, since otherwise the side could never become complete. The dialog
    // opened earlier on a plain security must keep its own rule.
    EXPECT_FALSE(price->FrameEnabled());
    EXPECT_EQ(price->RequireValue, rvAny);
  }
  EXPECT_TRUE(dialog->frmPriceSell()->FrameEnabled());
  EXPECT_EQ(dialog->frmPriceSell()->RequireValue, rvNotNullOrZero);
}

TEST_F(DualFixture, TheDealDualsSideAndFixingPrice) {
  auto dialog = Open<TdlgDualNegdeal>(dealMeta, "CNGD", "USDFIX_TOM");
  ASSERT_EQ(dialog->CurrentSec(), S("USDFIX_TOM"));
  EXPECT_EQ(dialog->TransactionName(), S("NEGDEAL"));
  EXPECT_FALSE(dialog->WithdrawBuy()->Visible());
  EXPECT_FALSE(dialog->WithdrawSell()->Enabled());
  EXPECT_EQ(dialog->WithdrawParamNames().last(), S("SENTRECV"));
  for (TfrmTransElemPriceC* price : {dialog->frmPriceBuy(), dialog->frmPriceSell()})
    EXPECT_FALSE(price->FrameEnabled());
  dialog->frmCpFirm()->lcCpFirm()->SetKeyValue(Variant(S("MB0002")));
  // No price is entered, and the sell side must be complete without it because the security is a
  // fixing one. The sent deal then carries PRICE 0.
  dialog->frmQtySell()->EdQty()->SetText(S("3"));
  dialog->frmTrdAccSell()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
  dialog->UpdateActions();
  ASSERT_TRUE(dialog->Sell()->Enabled());
  dialog->Sell()->Click();
  ASSERT_EQ(port.Sent.size(), 1u);
  const auto& sent = *port.Sent[0];
  EXPECT_EQ(Value(sent.Params, "BUYSELL"), S("S"));
  EXPECT_EQ(Value(sent.Params, "SENTRECV"), S("S"));
  EXPECT_EQ(Value(sent.Params, "PRICE"), S("0"));
  EXPECT_FALSE(sent.Params.Find(S("ACCEPTEDORDERNO")));
  // Accepting a received deal names it.
  std::unique_ptr<TdlgDualNegdeal> accept(static_cast<TdlgDualNegdeal*>(
      TdlgBaseTransaction::Create(dealMeta, nullptr, &store, dmAccept)));
  accept->SaveLastUsedParams = false;
  accept->OrdinalNumber = Variant(int64_t(77));
  TRvsParams received;
  received.Put(S("SECBOARD"), Variant(S("CNGD")));
  received.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  accept->RestoreParams(&received);
  accept->frmCpFirm()->lcCpFirm()->SetKeyValue(Variant(S("MB0002")));
  Fill(*accept);
  ASSERT_TRUE(accept->Buy()->Enabled());
  accept->Buy()->Click();
  // The first dialog's deal is still in the facade's list, so the accepting one is at index 1.
  ASSERT_EQ(port.Sent.size(), 2u);
  EXPECT_EQ(Value(port.Sent[1]->Params, "ACCEPTEDORDERNO"), S("77"));
}

TEST_F(DualFixture, TheProfilesConfirmationOverrideOfTheSecurity) {
  auto dialog = OpenOrder();
  // Starts with both cfAlways and cfNever set, so that each override has something to remove: 0
  // drops both, 1 keeps cfAlways, 2 keeps cfNever. cfForce stays in the three cases.
  dialog->SetConfirmFlags(TConfirmFlags(cfForce | cfAlways | cfNever));
  TRvsParams security;
  security.Put(S("SECBOARD"), Variant(S("CETS")));
  security.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  const QString key = TGVProfile::ConfirmOverrideKey(security);
  struct Case {
    int answer;
    TConfirmFlags flags;
  };
  const Case cases[] = {{0, TConfirmFlags(cfForce)},
                        {1, TConfirmFlags(cfForce | cfAlways)},
                        {2, TConfirmFlags(cfForce | cfNever)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Changed while the dialog is open and seen at the next ConfirmFlags call, so the override is
    // looked up each time for the current security. The key built from SECBOARD and SECCODE must
    // match the dialog's.
    profile->SetConfirmOverride(key, c.answer);
    EXPECT_EQ(dialog->ConfirmFlags(), c.flags);
  }
  // The fixture's destructor does not reset overrides, so the test returns this one to 0 itself.
  profile->SetConfirmOverride(key, 0);
}

TEST_F(DualFixture, TheFourDuals) {
  struct Case {
    const TTransDialogMeta* meta;
    const char* board;
    const char* code;  // a security the dialog takes
    const char* other; // one of the other instrument type, which it refuses
    const char* caption;
    const char* trader;
    const char* admin;
    const char* withdrawal;
    bool canSwapPQ;
    const char* buyBox;
    const char* sellButton;
  };
  const Case cases[] = {
      {&orderMeta, "CETS", "USD000UTSTOM", "USD000TODTOM", "Enter Order", "ORDER", "OPR_ORDER",
       "WD_ORDERS", true, " Buy ", "Sell"},
      {&dealMeta, "CNGD", "USD000UTSTOM", "USD000TODTOM", "Enter Negdeal / OTC Negdeal", "NEGDEAL",
       "OPR_NEGDEAL", "WD_NEGDEAL", true, " Buy ", "Sell"},
      {&swapMeta, "CETS", "USD000TODTOM", "USD000UTSTOM", "Enter SWAP Order", "ORDER_SWAP",
       "OPR_ORDER_SWAP", "WD_ORDERS", false, " Sell/Buy ", "Buy/Sell"},
      {&swapDealMeta, "CNGD", "USD000TODTOM", "USD000UTSTOM", "Enter SWAP Negdeal", "NEGDEAL_SWAP",
       "OPR_NEGDEAL_SWAP", "WD_NEGDEAL", false, " Sell/Buy ", "Buy/Sell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    for (const bool admin : {false, true}) {
      gAdmin = admin;
      auto dialog = Open<TdlgDualBase>(*c.meta, c.board, c.code);
      EXPECT_EQ(dialog->TransactionName(), S(admin ? c.admin : c.trader));
      // Index 3 follows BUYSELL, SECBOARD and SECCODE. The form "USERFIRMID=FIRMID" reads the
      // entry's USERFIRMID and sends its value under the name FIRMID.
      EXPECT_EQ(dialog->WithdrawParamNames().at(3), admin ? S("USERFIRMID=FIRMID") : S("FIRMID"));
    }
    // The loop above ends with the administrator's role, and the checks below are for a trader.
    gAdmin = false;
    auto dialog = Open<TdlgDualBase>(*c.meta, c.board, c.code);
    EXPECT_EQ(dialog->CurrentSec(), S(c.code));
    EXPECT_EQ(dialog->Caption(), S(c.caption));
    EXPECT_EQ(dialog->WithdrawTransaction(), S(c.withdrawal));
    EXPECT_EQ(dialog->CanSwapPQ(), c.canSwapPQ);
    EXPECT_EQ(dialog->BuyBox()->Caption(), S(c.buyBox));
    EXPECT_EQ(dialog->Sell()->Caption(), S(c.sellButton));
    auto refused = Open<TdlgDualBase>(*c.meta, c.board, c.other);
    // States only that the unsuitable security was not taken, not which one is selected instead.
    EXPECT_NE(refused->CurrentSec(), S(c.other));
  }
  // A swap order is a limit order of one piece; a swap's price may be negative, never empty.
  auto swap = Open<TdlgDualOrderSwap>(swapMeta, "CETS", "USD000TODTOM");
  TRvsParams params;
  QString name = swap->TransactionName();
  // Starting from no parameters shows everything the swap order adds by itself, PRICE 0 included.
  swap->BeforeExecute(name, &params);
  EXPECT_EQ(Value(params, "MKTLIMIT"), S("L"));
  EXPECT_EQ(Value(params, "PRICEYIELDENTERTYPE"), S("P"));
  EXPECT_EQ(Value(params, "SPLITFLAG"), S("S"));
  EXPECT_EQ(Value(params, "PRICE"), S("0"));
  EXPECT_FALSE(params.Find(S("MKTLIMIT"))->Visible());
  EXPECT_TRUE(swap->frmPriceSell()->NegativeAllowed);
  // A plain order requires a price other than zero. Here zero and negative values are valid, so
  // only an empty field is rejected.
  EXPECT_EQ(swap->frmPriceSell()->RequireValue, rvNotNull);
  EXPECT_EQ(swap->frmSettleCode(), nullptr);
  // ShowQuantityFirst leaves the swap duals' places.
  profile->ShowQuantityFirst = true;
  swap->SettingsChanged();
  EXPECT_FALSE(swap->PQExchanged());
}

TEST_F(DualFixture, ShowQuantityFirstMovesTheQuantityAboveThePrice) {
  auto dialog = OpenOrder();
  // Reads the visual order from the box's list of places: the control found earlier in the list
  // stands higher.
  const auto order = [](TDualSideBox* box, TTransControl* price, TTransControl* qty) {
    const std::vector<TTransControl*> places = box->Places();
    const auto at = [&](TTransControl* c) { return std::find(places.begin(), places.end(), c); };
    return at(qty) < at(price) ? S("quantity first") : S("price first");
  };
  EXPECT_EQ(order(dialog->BuyBox(), dialog->frmPriceBuy(), dialog->frmQtyBuy()), S("price first"));
  // Taken before the setting changes, because the exchange is expected to swap these two numbers
  // as well. Otherwise the Tab key would still visit the price before the quantity above it.
  const int priceTab = dialog->frmPriceSell()->TabOrder;
  const int qtyTab = dialog->frmQtySell()->TabOrder;
  // Turned on while the dialog is open: both boxes at once.
  profile->ShowQuantityFirst = true;
  dialog->SettingsChanged();
  EXPECT_TRUE(dialog->PQExchanged());
  EXPECT_EQ(order(dialog->BuyBox(), dialog->frmPriceBuy(), dialog->frmQtyBuy()),
            S("quantity first"));
  EXPECT_EQ(order(dialog->SellBox(), dialog->frmPriceSell(), dialog->frmQtySell()),
            S("quantity first"));
  EXPECT_EQ(dialog->frmPriceSell()->TabOrder, qtyTab);
  EXPECT_EQ(dialog->frmQtySell()->TabOrder, priceTab);
  // A second change of other settings leaves them; turned off, they go back.
  dialog->SettingsChanged();
  EXPECT_TRUE(dialog->PQExchanged());
  profile->ShowQuantityFirst = false;
  dialog->SettingsChanged();
  EXPECT_EQ(order(dialog->BuyBox(), dialog->frmPriceBuy(), dialog->frmQtyBuy()), S("price first"));
  // A dialog opened with it on shows the quantity first from its first showing.
  profile->ShowQuantityFirst = true;
  auto shown = OpenOrder();
  // No SettingsChanged is called for this dialog, so the check that precedes showing must already
  // have put the quantity first.
  ASSERT_TRUE(shown->CheckCanShow());
  EXPECT_EQ(order(shown->SellBox(), shown->frmPriceSell(), shown->frmQtySell()),
            S("quantity first"));
}

// A received deal edited in a deal dual: the counterparty's deal is withdrawn under the
// confirmation of the first side that goes, before it; its answer turns the dialog to
// dmEdit and shows in the hint, and the next side goes alone.
TEST_F(DualFixture, EditingAReceivedDealWithdrawsItBeforeTheFirstSide) {
  // Local to this test: the deal being edited has to be in the store before a dialog opens on it.
  // It is destroyed before the fixture's store.
  TFixtureTable negdeals{store, "NEGDEALS"};
  negdeals.Chars("DEALNO", 10).Chars("STATUS", 1).Key("DEALNO");
  negdeals.Row({"88", "O"});
  struct Case {
    const char* name;
    const TTransDialogMeta* meta;
    const char* code;
    std::vector<bool> answers; // the confirmations, in order
    bool withdrawn;            // the exchange withdraws the counterparty's deal
    QStringList sent;          // what reached the facade
    const char* hint;          // empty: none shown
  };
  const Case cases[] = {
      {"the deal withdrawn, then the buy side; the sell side from its reply, alone",
       &dealMeta,
       "USD000UTSTOM",
       {true, true},
       true,
       {S("WD_NEGDEAL DEALNO=88 SENTRECV=R"), S("NEGDEAL BUYSELL=B SENTRECV=S"),
        S("NEGDEAL BUYSELL=S SENTRECV=S")},
       " Counterparty order is withdrawn"},
      {"the swap deal dual the same",
       &swapDealMeta,
       "USD000TODTOM",
       {true, true},
       true,
       {S("WD_NEGDEAL DEALNO=88 SENTRECV=R"), S("NEGDEAL_SWAP BUYSELL=B SENTRECV=S"),
        S("NEGDEAL_SWAP BUYSELL=S SENTRECV=S")},
       " Counterparty order is withdrawn"},
      {"the buy side refused: the sell side withdraws the deal first",
       &dealMeta,
       "USD000UTSTOM",
       {false, true},
       true,
       {S("WD_NEGDEAL DEALNO=88 SENTRECV=R"), S("NEGDEAL BUYSELL=S SENTRECV=S")},
       " Counterparty order is withdrawn"},
      {"both refused: nothing goes, not even the withdrawal",
       &dealMeta,
       "USD000UTSTOM",
       {false, false},
       true,
       {},
       ""},
      {"the withdrawal failed: the buy side stays, the hint warns, the sell side goes alone",
       &dealMeta,
       "USD000UTSTOM",
       {true, true},
       false,
       {S("WD_NEGDEAL DEALNO=88 SENTRECV=R"), S("NEGDEAL BUYSELL=S SENTRECV=S")},
       " WARNING! Counterparty order is not withdrawn!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port.Sent.clear();
    questions.clear();
    answers.assign(c.answers.begin(), c.answers.end());
    auto dialog = Open<TdlgDualBase>(*c.meta, "CNGD", c.code, dmCpEdit,
                                     {{"DEALNO", "88"}, {"CPFIRMID", "MB0002"}});
    ASSERT_NE(dialog->HintControl, nullptr);
    EXPECT_FALSE(dialog->HintControl->Visible());
    Fill(*dialog);
    ASSERT_TRUE(dialog->Ok()->Enabled());
    dialog->Ok()->Click();
    // Each answer in turn; what goes next is sent from the answer before.
    for (size_t i = 0; i < port.Sent.size() && i < 3; ++i) {
      if (i == 0 && !c.withdrawn) {
        // The failed withdrawal is reported once. The buy side waiting behind it is then not sent,
        // and the sell side goes next, at index 1.
        dialogs.Answer(mrOk, S("not active"));
        port.Fail(0, S("Deal 88 is not active"));
      } else {
        port.Succeed(int(i));
      }
    }
    QStringList sent;
    for (const auto& s : port.Sent) {
      QString line = s->Name;
      // Parameters that are absent are left out of the line, so a withdrawal by DEALNO shows no
      // BUYSELL.
      for (const char* name : {"DEALNO", "BUYSELL", "SENTRECV"})
        if (const std::optional<QString> value = Value(s->Params, name))
          line += u' ' + S(name) + u'=' + *value;
      sent << line;
    }
    EXPECT_EQ(sent, c.sent);
    // Two questions even where three transactions go: the withdrawal runs under the side's
    // confirmation and asks nothing itself.
    EXPECT_EQ(questions.size(), c.answers.size());
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_FALSE(dialog->Executing());
    if (!c.sent.isEmpty()) {
      // The counterparty's side is never shown.
      EXPECT_FALSE(port.Sent[0]->Params.Find(S("SENTRECV"))->Visible());
      // The mode changes after a failed withdrawal too. That keeps the second side from
      // withdrawing the same deal again. With both sides refused, nothing was sent and the mode
      // stays dmCpEdit.
      EXPECT_EQ(dialog->Mode(), dmEdit);
      EXPECT_TRUE(dialog->HintControl->Visible());
    } else {
      EXPECT_EQ(dialog->Mode(), dmCpEdit);
      EXPECT_FALSE(dialog->HintControl->Visible());
    }
    EXPECT_EQ(dialog->HintControl->Caption(), S(c.hint));
  }
  // Only a counterparty edit has the hint.
  EXPECT_EQ(Open<TdlgDualBase>(dealMeta, "CNGD", "USD000UTSTOM")->HintControl, nullptr);
}

// A positions module that calculates for one trading account only, and answers every
// maximum-quantity request with 77 lots.
class TOneAccountPositions : public IPositionsModule {
 public:
  bool Available() const override { return true; }
  bool CanCalculateBankAcc(const QString& account) const override { return account == Account; }
  std::shared_ptr<IPositionFutures> LoadPositions(const QString&) override { return nullptr; }
  bool CalculateMaxOrderQty(TdlgBaseKQ* dialog, const TRMOrder&, int64_t& maxQty,
                            int64_t& second) override {
    Asked = dialog;
    maxQty = 77;
    second = 0;
    return true;
  }
  bool CalculateOrderSingleLimit(TdlgBaseKQ*, const TRMOrder&, TRMSingleLimit&) override {
    return false;
  }
  QString Account;
  TdlgBaseKQ* Asked = nullptr;
};

// The dialog calculates through the quantity frame of the side being sent, the buy side's
// outside a side: the sides differ by the account the module can calculate for.
TEST_F(DualFixture, TheCalculationsAreThoseOfTheActiveSidesQuantityFrame) {
  // The second account has the same BANKACCID as the first, so only the trading account's code can
  // tell the sides apart.
  accounts.Row({"MB0001TA0002", "MB0001", "Second", "MB0001BA0001", "", "O", "Y", "D"});
  TOneAccountPositions positions;
  SetPositionsModule(&positions);
  struct Case {
    const char* calculated; // the account the module calculates for
    bool outside;           // CanCalculate outside a side
    bool buy;               // while the buy side is confirmed
    bool sell;              // while the sell side is confirmed
  };
  // Buy uses the account ending in 0001 and sell the one ending in 0002. When the module knows
  // 0001, the answer is yes outside a side and for buy, and no for sell. When it knows 0002, only
  // the sell side gets a yes.
  const Case cases[] = {{"MB0001TA0001", true, true, false}, {"MB0001TA0002", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calculated);
    positions.Account = S(c.calculated);
    auto dialog = OpenOrder();
    Fill(*dialog);
    // Fill gave both sides the same account; this separates them.
    dialog->frmTrdAccSell()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0002")));
    dialog->UpdateActions();
    IRMOrderCalculator& calculator = *dialog;
    EXPECT_EQ(calculator.CanCalculate(0), c.outside);
    // Empty until a confirmation has run, so a click that never reached the question fails the
    // comparison and cannot pass as false. It is emptied again between the two sides.
    std::optional<bool> whileSent;
    onConfirmation = [&](const TTransConfirmRequest&) { whileSent = calculator.CanCalculate(0); };
    // Refused: the side only shows what the calculator answers while it goes.
    answers = {false};
    dialog->Buy()->Click();
    EXPECT_EQ(whileSent, c.buy);
    whileSent.reset();
    answers = {false};
    dialog->Sell()->Click();
    EXPECT_EQ(whileSent, c.sell);
    // The callback holds references to this iteration's locals, so it is removed before they go
    // out of scope.
    onConfirmation = nullptr;
    EXPECT_TRUE(port.Sent.empty());
    // The calculations go to the positions module for this dialog.
    const TRMOrder order;
    int64_t maxQty = 0;
    int64_t second = 0;
    EXPECT_TRUE(calculator.CalculateMaxQty(&order, maxQty, second));
    EXPECT_EQ(maxQty, 77);
    EXPECT_EQ(positions.Asked, dialog.get());
    // Without an order there is nothing to calculate, and the call returns false although the
    // module would answer any order.
    EXPECT_FALSE(calculator.CalculateMaxQty(nullptr, maxQty, second));
  }
  // The module is a local object registered by its address, so it is unregistered before it is
  // destroyed.
  SetPositionsModule(nullptr);
}

} // namespace
