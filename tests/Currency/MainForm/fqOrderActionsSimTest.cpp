// The order handlers of the edition's main window against the local exchange's currency
// market, with scripted confirmations and a table window over the session's ORDERS: one
// order withdrawn by number, Del outside an order window withdrawing nothing, the own orders
// of a book level, packets of 99 and 100 selected orders, all orders with and without the
// right "WdAllKQOrders", the edit chain kept off while its dialog class is missing, and a
// transfer pair made by the exchange copied from either side.

#include "Currency/fqMainForm.h"
#include "Currency/fqOrderActions.h"
#include "Currency/fqSettings.h"
#include "Currency/fqTransferActions.h"

#include "Base/zoAccessManager.h"
#include "Base/zoSettings.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "tests/Currency/support/EditionExchange.h"
#include "tests/Currency/support/OrderBrowserFakes.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/RecordingDialogClass.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/StdString.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace core_test;

namespace {

// The initialiser runs before main reaches RUN_ALL_TESTS, so the Qt environment is registered
// before the first test starts. GoogleTest owns the object; the pointer exists only to give the
// call a place at namespace scope.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

using tt_test::S;

// Answers each confirmation with `answer` and keeps what was asked. `shown` is not cleared between
// steps, so a test reads the second question of its run at index 1, and an unchanged size proves
// that a step asked nothing.
class TConfirmingUi : public tt_test::FakeMainWindowUi {
 public:
  struct TShown {
    QString Text;
    QString Transaction;
    bool Force = false;
    // It is 0 both when no parameters were shown and when they have no ORDERNO.
    int Values = 0; // the value list of ORDERNO
  };
  bool answer = true;
  std::vector<TShown> shown;
  bool ConfirmTransaction(const QString& text, const QString& transaction,
                          const TRvsParams* shownParams, bool forceConfirm, bool,
                          const QString&) override {
    // Only the number of values is kept, so nothing in `shown` points at the caller's parameters
    // after the call.
    const TRvsParam* numbers = shownParams ? shownParams->Find(QStringLiteral("ORDERNO")) : nullptr;
    shown.push_back({text, transaction, forceConfirm, numbers ? numbers->Items()->Count() : 0});
    return answer;
  }
};

using tt_test::ContextOf;
using tt_test::FakeBrowser;
using tt_test::TGridLink;

using tt_test::TRecordingDialogClass;

// Counts finished jobs by outcome. Callers wait on succeeded + failed, not on succeeded alone, so
// a refused transaction ends the wait at once instead of running into the timeout. The event is
// given the counter's address, so the counter has to outlive the jobs it counts.
struct TDone {
  int succeeded = 0;
  int failed = 0;
  void Done(TTarvoJob* job) { job->Success() ? ++succeeded : ++failed; }
};

// Open() comes first in each test, as it creates fMain and fills fHandlers. Show() or direct
// writes to fBrowser and fWindow then set the scene, and Execute(), Prepare() and Enabled() call
// the bound handlers by name as the window's actions would.
class OrderActionsSimTest : public tt_test::EditionExchangeTest {
 protected:
  OrderActionsSimTest() : EditionExchangeTest("currency-order-actions") {
    // The test's window is over a board of ordinary orders.
    fBrowser.Methods = kOrderMethodsOrders;
    // The edition's settings, where the order dialogs' profile option lives.
    const QString folder = QString::fromStdString(fTemp.Path());
    // Qt takes the user's configuration directory on Linux from this variable, so settings are
    // read and written under the test's temporary folder and not in the home of whoever runs the
    // tests.
    qputenv("XDG_CONFIG_HOME", (folder + QStringLiteral("/home-config")).toUtf8());
    // `folder` is captured by value because the factory is called after this constructor has
    // returned and its locals are gone.
    SetSettingsManagerFactory([folder] {
      std::unique_ptr<TTarvoSettingsManager> manager =
          CreateGVSettingsManager(folder, QStringList{QStringLiteral("tradeterm")});
      manager->SetFolder(folder + QStringLiteral("/settings"));
      manager->SetUserID(QStringLiteral("u1"));
      return manager;
    });
  }
  ~OrderActionsSimTest() override {
    // fMain is still null when Open() stopped at the exchange or was not reached.
    if (fMain)
      fMain->Disconnect();
    // The main window goes before the settings manager is freed. This body also runs ahead of the
    // members' destructors, so fUi and fSim still exist while fMain is taken down.
    fMain.reset();
    FreeSettingsManager();
    // The empty factory drops the lambda with this test's folder, so a later test cannot create
    // its settings there.
    SetSettingsManagerFactory({});
  }

  // Logs MU0001 on, opens ORDERS and binds the order handlers over the test's window.
  bool Open() {
    UseExchange(fSim);
    // A failed ASSERT inside a helper returns only from that helper. The failure has to be asked
    // for here, or Open() would go on without an exchange.
    if (HasFatalFailure())
      return false;
    fMain = MakeMain(fUi);
    if (!OpenSession(*fMain, fUi, QStringLiteral("MU0001"), QStringLiteral("demo1")))
      return false;
    fMain->Ulso()->LoadTable(QStringLiteral("ORDERS"), nullptr, false, TTarvoJobDoneEvent(),
                             tltLoad, 0);
    // LoadTable returns before the rows are in. Orders() is dereferenced by Show(), so Open()
    // succeeds only once the table can be found.
    if (!PumpUntil([&] { return Orders() != nullptr; }))
      return false;
    // The window is handed over as a function and not as a value, so what a test writes into
    // fWindow after Open() reaches the handlers.
    AddOrderActionHandlers(*fMain, fHandlers, [this] { return fWindow; });
    AddTransferActionHandlers(*fMain, fHandlers, [this] { return fWindow; });
    return true;
  }

  // Looked up on every call and not cached, because the result is null until the table has been
  // loaded.
  TRvsTable* Orders() const { return fMain->Ulso()->FindRvsTable(QStringLiteral("ORDERS")); }

  // Own orders of MU0001 whose STATUS is `status`.
  std::vector<TRvsRecord*> OwnOrders(const char* status) const {
    std::vector<TRvsRecord*> rows;
    TRvsTable* table = Orders();
    // Without the table the loop does not run and the result is empty. Rows come in table order,
    // which is not promised to be the order of their numbers.
    for (int i = 0; table && i < table->Records()->Count(); ++i) {
      TRvsRecord* row = table->Records()->Records(i);
      // Both fields are trimmed first, so padding blanks do not keep a row from matching.
      if (VarToStr(row->GetDataN(QStringLiteral("USERID"))).trimmed() == u"MU0001" &&
          VarToStr(row->GetDataN(QStringLiteral("STATUS"))).trimmed() == QLatin1StringView(status))
        rows.push_back(row);
    }
    return rows;
  }
  int Active() const { return int(OwnOrders("O").size()); }

  // Places `count` buy orders at `price` that rest in the book; true once all are active.
  bool Place(int count, const char* price) {
    // Taken before anything is sent, so that orders placed earlier do not count. After Place(2,
    // ...) a following Place(1, ...) starts from 2 and waits for 3.
    const int before = Active();
    TDone done;
    for (int i = 0; i < count; ++i) {
      TRvsParams order;
      order.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
      order.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
      order.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
      order.Add(QStringLiteral("PRICE"), Variant(QString::fromLatin1(price)));
      order.Add(QStringLiteral("QUANTITY"), Variant(1));
      order.Add(QStringLiteral("HIDDEN"), Variant(0));
      fMain->ExecuteNoUI(QStringLiteral("ORDER"), &order, TTarvoJobDoneEvent(&done, &TDone::Done));
    }
    // Two waits, because a job's success and the new row in ORDERS are separate events. The first
    // ends when each job has reported; a single failure then gives false without spending the
    // second timeout. Returning after the first wait alone would let a test read ORDERS too early.
    return PumpUntil([&] { return done.succeeded + done.failed == count; }, 20000) &&
           done.failed == 0 && PumpUntil([&] { return Active() == before + count; }, 10000);
  }

  // The test's table window: `code` over ORDERS, with `rows` marked and the first current.
  void Show(const char* code, const std::vector<TRvsRecord*>& rows) {
    // Replaces the whole scene except HandlingShortCut, which keeps its last value. Needs Open(),
    // since the view comes from the loaded ORDERS table.
    fBrowser.Context = ContextOf(code);
    fView = Orders()->DefaultView();
    // The link gets its view before the bookmarks are built over it.
    fLink.SetView(fView);
    // This destroys the marks of the previous Show(), which fBrowser.Selection may still point to.
    // The pointer is renewed below before a handler can use it.
    fMarks = std::make_unique<TRvsGridBookmarks>(&fLink);
    for (TRvsRecord* row : rows)
      fMarks->Append(row);
    fBrowser.View = fView;
    fBrowser.Current = rows.empty() ? nullptr : rows.front();
    fBrowser.Selection = fMarks.get();
    fWindow.Display = &fBrowser;
    fWindow.Browser = &fBrowser;
    fWindow.FocusInGrid = true;
  }

  void Execute(const char* handler, const InterfacePtr<IRvsContext>& context = nullptr) {
    // Checked first because operator[] on a Qt map inserts an empty entry for an unknown name. A
    // mistyped handler name is reported here instead of being called as an empty function.
    ASSERT_TRUE(fHandlers.Execute.contains(QString::fromLatin1(handler))) << handler;
    fHandlers.Execute[QString::fromLatin1(handler)](nullptr, context);
  }
  void Prepare(const char* handler, const InterfacePtr<IRvsContext>& context) {
    ASSERT_TRUE(fHandlers.Prepare.contains(QString::fromLatin1(handler))) << handler;
    fHandlers.Prepare[QString::fromLatin1(handler)](nullptr, context);
  }
  // Runs the update handler twice, starting from a disabled and from an enabled action, and
  // expects the same answer. A handler that sets true when its condition holds but forgets to set
  // false would give false on the first run and true on the second, and fail here.
  bool Enabled(const char* handler) {
    TCustomAction action;
    action.SetEnabled(false);
    fHandlers.Update[QString::fromLatin1(handler)](&action);
    const bool on = action.Enabled();
    action.SetEnabled(true);
    fHandlers.Update[QString::fromLatin1(handler)](&action);
    EXPECT_EQ(action.Enabled(), on) << handler;
    return on;
  }

  tt_test::ExchangeSim fSim{tt_test::FxMarketOptions()};
  // Declared before fMain, which is created over it, and therefore destroyed after it.
  TConfirmingUi fUi;
  std::unique_ptr<TfmMain> fMain;
  TMainFormHandlers fHandlers;
  TActiveWindow fWindow;
  FakeBrowser fBrowser;
  // Declared before fMarks, which keep its address, so the marks are destroyed first.
  TGridLink fLink;
  // Not owned: it is the default view of the ORDERS table.
  TRvsView* fView = nullptr;
  std::unique_ptr<TRvsGridBookmarks> fMarks;
};

TEST_F(OrderActionsSimTest, OneOrderByNumberAndNothingByShortCutOutsideOrderWindows) {
  ASSERT_TRUE(Open()) << S(fUi.events.join(u','));
  // Two orders, so that the withdrawal by number can be told from one that takes everything: one
  // order must remain.
  ASSERT_TRUE(Place(2, "92.0000"));
  const std::vector<TRvsRecord*> active = OwnOrders("O");
  const QString number = VarToStr(active[0]->GetDataN(QStringLiteral("ORDERNO"))).trimmed();

  // Del in the securities window withdraws nothing and asks nothing.
  Show("Secs", {active[0]});
  // The flag is the only difference between this call and the next one in the same window. With it
  // set, the handler stops before the confirmation.
  fWindow.HandlingShortCut = true;
  Execute("WdOrdersExecute", ContextOf("WdOrders"));
  EXPECT_TRUE(fUi.shown.empty());
  // The menu entry there asks first; declined, nothing is sent.
  fWindow.HandlingShortCut = false;
  fUi.answer = false;
  Execute("WdOrdersExecute", ContextOf("WdOrders"));
  ASSERT_EQ(fUi.shown.size(), 1u);
  EXPECT_EQ(S(fUi.shown[0].Text), "withdraw orders by security");
  EXPECT_EQ(S(fUi.shown[0].Transaction), "WD_ORDERS");
  // There is no event to wait for when nothing is sent. The pause gives a withdrawal sent by
  // mistake time to reach ORDERS before the count is checked.
  PumpFor(300);
  EXPECT_EQ(Active(), 2);

  // In the orders window the current order goes by its number.
  Show("Orders", {active[0]});
  EXPECT_TRUE(Enabled("WdOrdersUpdate"));
  fUi.answer = true;
  const InterfacePtr<IRvsContext> context = ContextOf("WdOrders");
  // The number comes in through the context's parameters, and the handler then chooses
  // WD_ORDER_BY_NUMBER instead of the WD_ORDERS seen above.
  context->GetParams()->Add(QStringLiteral("ORDERNO"), Variant(number));
  Execute("WdOrdersExecute", context);
  ASSERT_EQ(fUi.shown.size(), 2u);
  EXPECT_EQ(S(fUi.shown[1].Text), "withdraw order #" + S(number));
  EXPECT_EQ(S(fUi.shown[1].Transaction), "WD_ORDER_BY_NUMBER");
  ASSERT_TRUE(PumpUntil([&] { return Active() == 1; }));
  // The count alone would also be 1 if the wrong order had gone, so the survivor's number is
  // compared too.
  EXPECT_NE(VarToStr(OwnOrders("O")[0]->GetDataN(QStringLiteral("ORDERNO"))).trimmed(), number);
  EXPECT_TRUE(fUi.errors.isEmpty()) << S(fUi.errors.join(u','));
}

TEST_F(OrderActionsSimTest, BookLevelWithdrawsOwnOrdersAtItsPrice) {
  ASSERT_TRUE(Open()) << S(fUi.events.join(u','));
  ASSERT_TRUE(Place(2, "92.0000"));
  // The order at the other price is the control: it must outlive the withdrawal at 92.0000.
  ASSERT_TRUE(Place(1, "91.9000"));
  TRvsTable book(QStringLiteral("ORDERBOOK"));
  // One book row is built by hand, with all fields as text. Twelve characters are just enough for
  // the longest value, USD000UTSTOM.
  for (const char* name : {"SECBOARD", "SECCODE", "BUYSELL", "PRICE", "MYORDERS"})
    book.Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(12);
  book.Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM")),
               Variant(QStringLiteral("B")), Variant(QStringLiteral("92.0000")),
               Variant(QStringLiteral("2"))});
  TRvsParams params;
  // Fills `params` from the level's row and the user's own identifier. The request below only
  // points to `params`, so they have to live until ExecuteRequest returns.
  WdOrdersOBParams(book.Records()->Records(0), fMain->Ulso()->Principal()->UserId(), params);
  TExecuteRequest request;
  request.Transaction = QStringLiteral("WD_ORDERS");
  request.Params = &params;
  request.Confirmation = QStringLiteral("withdraw own orders");
  ASSERT_TRUE(fMain->ExecuteRequest(request));
  ASSERT_TRUE(PumpUntil([&] { return Active() == 1; }));
  // Three orders less the two at 92.0000 leave the one at 91.9, which shows that the price of the
  // level limited the withdrawal.
  EXPECT_DOUBLE_EQ(OwnOrders("O")[0]->GetDataN(QStringLiteral("PRICE")).AsDouble(), 91.9);
}

TEST_F(OrderActionsSimTest, PacketsOfNinetyNineAndOneHundredSelectedOrders) {
  ASSERT_TRUE(Open()) << S(fUi.events.join(u','));
  // One more than a packet can hold, the smallest selection that brings up the question.
  ASSERT_TRUE(Place(100, "92.0000"));
  std::vector<TRvsRecord*> rows = OwnOrders("O");
  ASSERT_EQ(rows.size(), 100u);
  std::vector<int64_t> numbers;
  numbers.reserve(rows.size());
  for (TRvsRecord* row : rows)
    numbers.push_back(OrderNumber(row->GetDataN(QStringLiteral("ORDERNO"))));
  // Sorted, so that back() is the highest number, the one order a packet of the 99 lowest must
  // leave behind.
  std::sort(numbers.begin(), numbers.end());

  tt_test::ScriptedTaskDialogs dialogs;
  // 100: the question, declined: nothing is sent.
  Show("SecOrders", rows);
  EXPECT_TRUE(Enabled("WdOrdersPktUpdate"));
  dialogs.Answer(mrNo, QStringLiteral("Not more than 99 orders can be withdrawn at once"));
  Execute("WdOrdersPktExecute");
  // Nothing pending means that the scripted answer was used, so the question really came up.
  EXPECT_EQ(dialogs.Pending(), 0u);
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(S(dialogs.Questions()[0].Text),
            "You've selected 100 orders. Whould you like to withdraw first 99 ones");
  // The question about the limit comes before the transaction's own confirmation, so a No there
  // leaves no confirmation recorded.
  EXPECT_TRUE(fUi.shown.empty());

  // 100 with Yes: the 99 lowest numbers go in one packet.
  dialogs.Answer(mrYes);
  // The selection is still the 100 rows marked before; the declined run changed nothing.
  Execute("WdOrdersPktExecute");
  ASSERT_EQ(fUi.shown.size(), 1u);
  EXPECT_EQ(S(fUi.shown[0].Text), "withdraw multiple orders (99)");
  EXPECT_EQ(S(fUi.shown[0].Transaction), "WD_ORDERS_PKT");
  // The number in the text could be right while the list is not, so the values really sent under
  // ORDERNO are counted as well.
  EXPECT_EQ(fUi.shown[0].Values, 99);
  ASSERT_TRUE(PumpUntil([&] { return Active() == 1; }));
  EXPECT_EQ(OrderNumber(OwnOrders("O")[0]->GetDataN(QStringLiteral("ORDERNO"))), numbers.back());

  // 99 more selected with the withdrawn ones: only the active ones count, no question.
  ASSERT_TRUE(Place(98, "92.0000"));
  Show("SecOrders", OwnOrders("O"));
  // The selection grows to 198 rows, 99 active and 99 withdrawn. Counting marked rows instead of
  // active ones would bring up the question here.
  for (TRvsRecord* row : OwnOrders("W"))
    fMarks->Append(row);
  ASSERT_EQ(Active(), 99);
  Execute("WdOrdersPktExecute");
  ASSERT_EQ(fUi.shown.size(), 2u);
  EXPECT_EQ(S(fUi.shown[1].Text), "withdraw multiple orders (99)");
  ASSERT_TRUE(PumpUntil([&] { return Active() == 0; }));
  // Both questions are from the two runs with 100 active orders; this run added none.
  EXPECT_EQ(dialogs.Questions().size(), 2u);

  // Only withdrawn orders selected: the information, nothing sent.
  dialogs.Answer(mrOk, QStringLiteral("No active orders in the selection to withdraw"));
  // The same 198 marks are used again. The packet just sent turned the last 99 rows to withdrawn,
  // so none of them is active now.
  Execute("WdOrdersPktExecute");
  EXPECT_EQ(fUi.shown.size(), 2u);
  EXPECT_TRUE(fUi.errors.isEmpty()) << S(fUi.errors.join(u','));
}

TEST_F(OrderActionsSimTest, AllOrdersWithAndWithoutTheMarketRight) {
  ASSERT_TRUE(Open()) << S(fUi.events.join(u','));
  ASSERT_TRUE(Place(3, "92.0000"));
  Show("Orders", OwnOrders("O"));
  EXPECT_TRUE(Enabled("WdOrdersAllUpdate"));
  // The first half of the test is about a user without the right, so a role that already had it
  // would make those checks meaningless.
  ASSERT_FALSE(AccessManager().MemberOf(QStringLiteral("WdAllKQOrders")));
  // Declined, so the text can be checked while the three orders stay for the confirmed run at the
  // end.
  fUi.answer = false;
  Execute("WdOrdersAllExecute");
  ASSERT_EQ(fUi.shown.size(), 1u);
  EXPECT_EQ(S(fUi.shown[0].Text), "WITHDRAW ORDERS OF ALL USERS OF THE FIRM ON ALL BOARDS");
  EXPECT_TRUE(fUi.shown[0].Force);

  // Without the right a withdrawal by security keeps its trader; a trader's own withdrawal
  // names none (the trader's type may not name other traders).
  const InterfacePtr<IRvsContext> bySecurity = ContextOf("WdOrders");
  // This context is used twice. The first Prepare must leave TRADERID in place, so that its
  // removal after the change of role is due to the right alone.
  bySecurity->GetParams()->Add(QStringLiteral("TRADERID"), Variant(QStringLiteral("MU0001")));
  Prepare("WdOrdersPrepare", bySecurity);
  EXPECT_NE(bySecurity->GetParams()->Find(QStringLiteral("TRADERID")), nullptr);
  const InterfacePtr<IRvsContext> own = ContextOf("WdOrdersOwn");
  own->GetParams()->Add(QStringLiteral("TRADERID"), Variant(QStringLiteral("MU0001")));
  Prepare("WdOrdersOwnPrepare", own);
  EXPECT_EQ(own->GetParams()->Find(QStringLiteral("TRADERID")), nullptr);

  // A market administrator's role holds the right: the market-wide question, still forced.
  const QString role = AccessManager().UserRoleSafe();
  AccessManager().OverrideUserRole(QStringLiteral("Makler"));
  ASSERT_TRUE(AccessManager().MemberOf(QStringLiteral("WdAllKQOrders")));
  Prepare("WdOrdersPrepare", bySecurity);
  EXPECT_EQ(bySecurity->GetParams()->Find(QStringLiteral("TRADERID")), nullptr);
  fUi.answer = true;
  Execute("WdOrdersAllExecute");
  // Put back before the next ASSERT, which could leave the test early and pass the changed role
  // on.
  AccessManager().OverrideUserRole(role);
  ASSERT_EQ(fUi.shown.size(), 2u);
  EXPECT_EQ(S(fUi.shown[1].Text), "WITHDRAW ALL ORDERS ON THE MARKET");
  EXPECT_TRUE(fUi.shown[1].Force);
  // The exchange withdraws what its own rules allow: the firm's orders.
  ASSERT_TRUE(PumpUntil([&] { return Active() == 0; }));
}

TEST_F(OrderActionsSimTest, EditChainStaysOffWithoutItsDialogClass) {
  ASSERT_TRUE(Open()) << S(fUi.events.join(u','));
  ASSERT_TRUE(Place(1, "92.0000"));
  Show("Orders", OwnOrders("O"));
  // Copying stays enabled without the dialog and fails only on opening. Editing is switched off
  // beforehand, because it withdraws the order before the dialog opens.
  EXPECT_TRUE(Enabled("CopyOrderUpdate"));
  EXPECT_FALSE(Enabled("EditOrderUpdate"));
  const QString dialog = fMain->GetOrderDialogClass(u'C', false);
  ASSERT_FALSE(dialog.isEmpty());
  // No new session or binding is needed: the update handler consults the class registry on each
  // call, so registering the class turns the action on and removing it turns it off.
  RegisterClass(std::make_shared<TRecordingDialogClass>(dialog));
  EXPECT_TRUE(Enabled("EditOrderUpdate"));
  UnregisterClass(dialog);
  EXPECT_FALSE(Enabled("EditOrderUpdate"));
  // Opening the missing dialog raises the registry's error; nothing is withdrawn.
  EXPECT_THROW(Execute("CopyOrderExecute", ContextOf("CopyOrder")), EClassNotFound);
  PumpFor(300);
  EXPECT_EQ(Active(), 1);
}

TEST_F(OrderActionsSimTest, TransferPairCopiedFromEitherSideGivesOneEntry) {
  ASSERT_TRUE(Open()) << S(fUi.events.join(u','));
  for (const char* table : {"SECTRANSFERS", "TRADES"})
    fMain->Ulso()->LoadTable(QString::fromLatin1(table), nullptr, false, TTarvoJobDoneEvent(),
                             tltLoad, 0);
  auto transfers = [&] { return fMain->Ulso()->FindRvsTable(QStringLiteral("SECTRANSFERS")); };
  ASSERT_TRUE(PumpUntil(
      [&] { return transfers() && fMain->Ulso()->FindRvsTable(QStringLiteral("TRADES")); }));
  // Rows from earlier transfers may be in the table, so the new ones are found by position from
  // this count on.
  const int before = transfers()->Records()->Count();

  // Within the firm the exchange makes the counter order at once and executes the pair.
  TRvsParams transfer;
  transfer.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("TRAN")));
  transfer.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  transfer.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("S")));
  transfer.Add(QStringLiteral("QUANTITY"), Variant(5));
  transfer.Add(QStringLiteral("ACCOUNT"), Variant(QStringLiteral("MB0001TA0001")));
  transfer.Add(QStringLiteral("CPFIRMID"), Variant(QStringLiteral("MB0001")));
  transfer.Add(QStringLiteral("CPACCOUNT"), Variant(QStringLiteral("MB0001TA0002")));
  TDone done;
  fMain->ExecuteNoUI(QStringLiteral("COMPLEX_TRANSFER"), &transfer,
                     TTarvoJobDoneEvent(&done, &TDone::Done));
  ASSERT_TRUE(PumpUntil([&] { return done.succeeded + done.failed == 1; }));
  ASSERT_EQ(done.succeeded, 1) << S(fUi.errors.join(u','));
  // One request adds two rows, the order sent and the counter order made by the exchange.
  ASSERT_TRUE(PumpUntil([&] { return transfers()->Records()->Count() == before + 2; }));

  // The parameters TransferCopy takes from each row, prepared by the handler.
  std::vector<std::string> entries;
  for (int i = before; i < before + 2; ++i) {
    TRvsRecord* row = transfers()->Records()->Records(i);
    const InterfacePtr<IRvsContext> context = ContextOf("TransferCopy");
    TRvsParams* params = context->GetParams();
    // CPACCOUNT is left out of the list on purpose. It appears in the expected entry below, so the
    // prepare handler has to supply it.
    for (const char* name : {"ORDERNO", "BUYSELL", "FIRMID", "CPFIRMID", "ACCOUNT", "CLIENTCODE",
                             "BROKERREF", "SECBOARD", "SECCODE", "QUANTITY", "VALUE"})
      params->Add(QString::fromLatin1(name), row->GetDataN(QString::fromLatin1(name)));
    params->Add(QStringLiteral("USERFIRMID"), row->GetDataN(QStringLiteral("USERID")));
    Prepare("TransferCopyPrepare", context);
    std::string entry;
    for (const char* name :
         {"BUYSELL", "FIRMID", "CPFIRMID", "ACCOUNT", "CPACCOUNT", "SECBOARD", "QUANTITY"})
      entry += VarToStr(params->Get(QString::fromLatin1(name))).trimmed().toStdString() + ";";
    entries.push_back(entry);
    // A transfer within the firm opens the firm's transfer dialog, which is not registered.
    EXPECT_THROW(Execute("TransferCopyExecute", context), EClassNotFound);
  }
  // Both rows must give the transfer as it was sent: S, from MB0001TA0001 to MB0001TA0002,
  // quantity 5. Copying the counter side must therefore not give an entry with the accounts or the
  // direction swapped.
  EXPECT_EQ(entries[0], "S;MB0001;MB0001;MB0001TA0001;MB0001TA0002;TRAN;5;");
  EXPECT_EQ(entries[1], entries[0]);

  // An executed transfer cannot be withdrawn.
  fBrowser.Context = ContextOf("TransferOrders");
  fBrowser.Current = transfers()->Records()->Records(before);
  fBrowser.Selection = nullptr;
  fBrowser.Methods = kOrderMethodsTransfers;
  fWindow.Display = &fBrowser;
  fWindow.Browser = &fBrowser;
  EXPECT_FALSE(Enabled("TransferWdUpdate"));
  EXPECT_TRUE(Enabled("TransferCopyUpdate"));
}

TEST_F(OrderActionsSimTest, OrderEntryOpensTheDialogOfTheKindEmptyWhenKindsDiffer) {
  ASSERT_TRUE(Open()) << S(fUi.events.join(u','));
  auto ordinary = std::make_shared<TRecordingDialogClass>(fMain->GetOrderDialogClass(u'C', false));
  auto swap = std::make_shared<TRecordingDialogClass>(fMain->GetOrderDialogClass(u'W', false));
  RegisterClass(ordinary);
  RegisterClass(swap);
  fBrowser.Context = ContextOf("Secs");
  fWindow.Display = &fBrowser;
  fWindow.Browser = &fBrowser;
  fWindow.InstrType = u'C';
  struct Case {
    const char* Action;
    QChar WindowType;
    TRecordingDialogClass* Dialog;
    int Params;
  };
  // The expected count is 2, SECBOARD and SECCODE, when the window's kind fits the dialog, and 0
  // when it does not. OrderSell in a W window opens the swap dialog with 2; OrderFromMenu in the
  // same window opens the ordinary dialog with 0, since a security of the other kind is not
  // carried over.
  const Case cases[] = {
      {"OrderBuy", u'C', ordinary.get(), 2},      {"OrderSwapToolbar", u'C', swap.get(), 0},
      {"OrderFromMenu", u'W', ordinary.get(), 0}, {"OrderSell", u'W', swap.get(), 2},
      {"OrderSwapMenu", u'W', swap.get(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Action);
    fWindow.InstrType = c.WindowType;
    TCustomAction sender;
    sender.SetName(QString::fromLatin1(c.Action));
    const InterfacePtr<IRvsContext> context = ContextOf(c.Action);
    context->GetParams()->Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
    context->GetParams()->Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
    const int before = c.Dialog->shows;
    // Called directly because Execute() passes no sender, and here the handler gets an action that
    // carries its name.
    fHandlers.Execute[QStringLiteral("OrderExecute")](&sender, context);
    // An ASSERT, because back() on the next line needs at least one recorded opening.
    ASSERT_EQ(c.Dialog->shows, before + 1);
    EXPECT_EQ(c.Dialog->shownParams.back(), c.Params);
  }
  // From a window that shows no security the dialog always opens empty.
  fBrowser.Context = ContextOf("Positions");
  TCustomAction sender;
  sender.SetName(QStringLiteral("OrderFromToolbar"));
  const InterfacePtr<IRvsContext> context = ContextOf("OrderFromToolbar");
  // A security is offered on purpose: the expected 0 means that it does not reach the dialog.
  context->GetParams()->Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  fHandlers.Execute[QStringLiteral("OrderExecute")](&sender, context);
  EXPECT_EQ(ordinary->shownParams.back(), 0);
  // Registration outlasts the test. A class left behind would break the tests that expect
  // EClassNotFound or a disabled edit action.
  UnregisterClass(ordinary->ClassName());
  UnregisterClass(swap->ClassName());
}

TEST_F(OrderActionsSimTest, TransferToAnotherMemberWithdrawnAndCopiedToTheMemberDialog) {
  ASSERT_TRUE(Open()) << S(fUi.events.join(u','));
  const InterfacePtr<IRvsContext> opening = ContextOf("TransferOrders");
  Prepare("TransferOrdersPrepare", opening);
  // The second call comes before anything is pumped, while TRADES is still pending, and must not
  // ask for the table again.
  Prepare("TransferOrdersPrepare", opening);
  EXPECT_EQ(fMain->PendingTables().count(QStringLiteral("TRADES")), 1);
  fMain->Ulso()->LoadTable(QStringLiteral("SECTRANSFERS"), nullptr, false, TTarvoJobDoneEvent(),
                           tltLoad, 0);
  auto transfers = [&] { return fMain->Ulso()->FindRvsTable(QStringLiteral("SECTRANSFERS")); };
  ASSERT_TRUE(PumpUntil([&] { return transfers() != nullptr; }));

  // From the securities window of the transfer board the member transfer takes the security.
  auto member = std::make_shared<TRecordingDialogClass>(QStringLiteral("TdlgTransTransferComplex"));
  auto within = std::make_shared<TRecordingDialogClass>(QStringLiteral("TdlgTransTransfer"));
  RegisterClass(member);
  RegisterClass(within);
  TRvsTable secs(QStringLiteral("SECURITIES"));
  secs.Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
  secs.Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
  secs.Insert({Variant(QStringLiteral("TRAN")), Variant(QStringLiteral("USD000UTSTOM"))});
  fBrowser.Context = ContextOf("Secs");
  fBrowser.Current = secs.Records()->Records(0);
  fBrowser.Methods = kOrderMethodsTransfers;
  fWindow.Display = &fBrowser;
  fWindow.Browser = &fBrowser;
  EXPECT_TRUE(Enabled("TransferUpdate"));
  const InterfacePtr<IRvsContext> complex = ContextOf("TransferComplex");
  Execute("TransferComplexExecute", complex);
  EXPECT_EQ(member->shows, 1);
  // The handler writes the security into the context it was given, so the test reads the result
  // from there after the call.
  EXPECT_EQ(S(VarToStr(complex->GetParams()->Get(QStringLiteral("SECBOARD")))), "TRAN");
  EXPECT_EQ(S(VarToStr(complex->GetParams()->Get(QStringLiteral("SECCODE")))), "USD000UTSTOM");

  // A transfer to another firm waits for its counterpart.
  TRvsParams transfer;
  transfer.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("TRAN")));
  transfer.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  transfer.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("S")));
  transfer.Add(QStringLiteral("QUANTITY"), Variant(3));
  transfer.Add(QStringLiteral("ACCOUNT"), Variant(QStringLiteral("MB0001TA0001")));
  // The other firm is what makes the difference from the pair test: no counter order is made, so
  // the table grows by one row and not by two.
  transfer.Add(QStringLiteral("CPFIRMID"), Variant(QStringLiteral("MB0002")));
  transfer.Add(QStringLiteral("CPACCOUNT"), Variant(QStringLiteral("MB0002TA0001")));
  const int before = transfers()->Records()->Count();
  TDone done;
  fMain->ExecuteNoUI(QStringLiteral("COMPLEX_TRANSFER"), &transfer,
                     TTarvoJobDoneEvent(&done, &TDone::Done));
  ASSERT_TRUE(PumpUntil([&] { return transfers()->Records()->Count() == before + 1; }))
      << done.failed << S(fUi.errors.join(u','));
  TRvsRecord* row = transfers()->Records()->Records(before);
  EXPECT_EQ(S(VarToStr(row->GetDataN(QStringLiteral("STATUS")))), "O");

  fBrowser.Context = ContextOf("TransferOrders");
  fBrowser.Current = row;
  fBrowser.View = transfers()->DefaultView();
  EXPECT_TRUE(Enabled("TransferWdUpdate"));
  EXPECT_TRUE(Enabled("TransferCopyUpdate"));

  // Its copy goes to the member transfer dialog, without a counterpart.
  const InterfacePtr<IRvsContext> copy = ContextOf("TransferCopy");
  for (const char* name : {"ORDERNO", "BUYSELL", "FIRMID", "CPFIRMID", "ACCOUNT", "SECBOARD",
                           "SECCODE", "QUANTITY", "VALUE"})
    copy->GetParams()->Add(QString::fromLatin1(name), row->GetDataN(QString::fromLatin1(name)));
  Prepare("TransferCopyPrepare", copy);
  EXPECT_EQ(copy->GetParams()->Find(QStringLiteral("CPACCOUNT")), nullptr);
  Execute("TransferCopyExecute", copy);
  // One opening from TransferComplex above and one from this copy.
  EXPECT_EQ(member->shows, 2);
  EXPECT_EQ(within->shows, 0);

  // Withdrawn by its number after the confirmation.
  const QString number = VarToStr(row->GetDataN(QStringLiteral("ORDERNO"))).trimmed();
  const InterfacePtr<IRvsContext> withdraw = ContextOf("TransferWd");
  // A transfer's number travels as DEALNO, while the order handlers take theirs as ORDERNO.
  withdraw->GetParams()->Add(QStringLiteral("DEALNO"), Variant(number));
  Execute("TransferWdExecute", withdraw);
  ASSERT_EQ(fUi.shown.size(), 1u);
  EXPECT_EQ(S(fUi.shown[0].Text), "withdraw transfer order #" + S(number));
  EXPECT_EQ(S(fUi.shown[0].Transaction), "WD_TRANSFER");
  // The same record is watched throughout: its status changes in place from O to W, with no new
  // row.
  ASSERT_TRUE(PumpUntil(
      [&] { return VarToStr(row->GetDataN(QStringLiteral("STATUS"))).trimmed() == u"W"; }, 8000));
  EXPECT_FALSE(Enabled("TransferWdUpdate"));

  // The risk transfer and the information need their dialogs.
  EXPECT_THROW(Execute("RiskTransferExecute", ContextOf("RiskTransfer")), EClassNotFound);
  EXPECT_FALSE(Enabled("TransferInfoUpdate"));
  UnregisterClass(member->ClassName());
  UnregisterClass(within->ClassName());
  EXPECT_TRUE(fUi.errors.isEmpty()) << S(fUi.errors.join(u','));
}

TEST_F(OrderActionsSimTest, EditChainWithdrawsThenReopensOrReportsTheFailedLoad) {
  ASSERT_TRUE(Open()) << S(fUi.events.join(u','));
  ASSERT_TRUE(Place(1, "92.0000"));
  auto dialog = std::make_shared<TRecordingDialogClass>(fMain->GetOrderDialogClass(u'C', false));
  RegisterClass(dialog);
  TRvsRecord* order = OwnOrders("O")[0];
  Show("Orders", {order});
  EXPECT_TRUE(Enabled("EditOrderUpdate"));
  const InterfacePtr<IRvsContext> context = ContextOf("EditOrder");
  for (const char* name : {"ORDERNO", "SECBOARD", "SECCODE", "BUYSELL", "PRICE", "QUANTITY"})
    context->GetParams()->Add(QString::fromLatin1(name),
                              order->GetDataN(QString::fromLatin1(name)));
  // A seventh parameter that must not survive the prepare step. Its removal leaves the six that
  // the count of 8 below starts from.
  context->GetParams()->Add(QStringLiteral("MMORDER"), Variant(QStringLiteral("N")));
  Prepare("CopyOrderPrepare", context);
  EXPECT_EQ(context->GetParams()->Find(QStringLiteral("MMORDER")), nullptr);
  tt_test::ScriptedTaskDialogs dialogs;
  // Scripted before the chain starts, as the report of a failed load may come during any later
  // pump.
  dialogs.Answer(mrOk, QStringLiteral("ONEORDER"));
  Execute("EditOrderExecute", context);
  // The withdrawal is waited for first; reopening is the chain's second half and has its own wait.
  ASSERT_TRUE(PumpUntil([&] { return Active() == 0; }));
  // The order is reopened in its dialog once ONEORDER is in; where the exchange has no such
  // table the failed load is reported and no dialog opens.
  ASSERT_TRUE(PumpUntil([&] { return dialog->shows > 0 || !dialogs.Questions().empty(); }));
  // The reopened dialog has the edit's six parameters and the order's BALANCE and HIDDEN as
  // ONEORDER answers them.
  if (dialog->shows == 0)
    EXPECT_EQ(dialogs.Pending(), 0u);
  else
    EXPECT_EQ(dialog->shownParams.back(), 8);
  UnregisterClass(dialog->ClassName());
}

TEST_F(OrderActionsSimTest, EveryListedHandlerIsBoundOnce) {
  ASSERT_TRUE(Open()) << S(fUi.events.join(u','));
  // The three maps are joined, so a handler that is bound but not listed, or listed but not bound,
  // makes the sorted lists differ.
  QStringList bound = fHandlers.Update.keys() + fHandlers.Execute.keys() + fHandlers.Prepare.keys();
  QStringList listed = OrderActionHandlerNames() + TransferActionHandlerNames();
  bound.sort();
  listed.sort();
  EXPECT_EQ(bound, listed);
  // removeDuplicates returns how many entries it removed, so 0 means that no name is listed twice,
  // across both lists.
  EXPECT_EQ(listed.removeDuplicates(), 0);
}

TEST_F(OrderActionsSimTest, TransferInformationWhileAViewerIsInstalled) {
  ASSERT_TRUE(Open()) << S(fUi.events.join(u','));
  // A local table with one row stands for the trades window, so no transfer has to be executed
  // first.
  TRvsTable trades(QStringLiteral("TRADES"));
  trades.Columns()->Add(QStringLiteral("TRADENO"), dtChars)->SetLength(10);
  trades.Columns()->Add(QStringLiteral("TRANINFO"), dtChars)->SetLength(20);
  trades.Insert({Variant(QStringLiteral("1")), Variant(QStringLiteral("info"))});
  fBrowser.Context = ContextOf("Transfers");
  fBrowser.View = trades.DefaultView();
  fBrowser.Current = trades.Records()->Records(0);
  fBrowser.Selection = nullptr;
  fWindow.Display = &fBrowser;
  fWindow.Browser = &fBrowser;
  EXPECT_FALSE(Enabled("TransferInfoUpdate"));
  std::vector<TRvsRecord*> shown;
  // The viewer is installed globally and refers to the local `shown`. It is cleared before the
  // ASSERT below, which could end the test and leave the viewer with a dangling reference.
  SetTransferInfoViewer([&shown](TRvsRecord* record) { shown.push_back(record); });
  EXPECT_TRUE(Enabled("TransferInfoUpdate"));
  Execute("TransferInfoExecute");
  SetTransferInfoViewer({});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], fBrowser.Current);
  EXPECT_FALSE(Enabled("TransferInfoUpdate"));
}

} // namespace
