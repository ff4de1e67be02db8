// The table handlers bound to the edition's main window: the names they bind, the report of a
// cancelled discrete auction, and the own-orders rule over the ORDERS table of a trader
// logged on to the local exchange.

#include "Currency/fqMainForm.h"

#include "Base/zoAccessManager.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "tests/Currency/support/EditionExchange.h"
#include "tests/support/FakeGridPresentation.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

// The environment is registered while the program's static objects are built, because googletest
// has to know it before RUN_ALL_TESTS starts. Googletest takes over the object, so nothing here
// deletes it.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

// Opens the drawing preparation and the posted messages to the test.
class TTestMain : public TfmMain {
 public:
  using TfmMain::PrepareDrawing;
  using TfmMain::TfmMain;
  using TfmMain::WndProc;
};

class TableHandlersFormTest : public tt_test::EditionExchangeTest {
 protected:
  TableHandlersFormTest() : EditionExchangeTest("currency-table-handlers") {}

  // Each test keeps its window in a local variable, so the window is gone before fUi, the fixture
  // member it was built with.
  std::unique_ptr<TTestMain> MakeMain() { return EditionExchangeTest::MakeMain<TTestMain>(fUi); }

  // Stands in for the user. Tests queue a logon in it before connecting, and read back the errors
  // shown and the number of sessions opened.
  tt_test::FakeMainWindowUi fUi;
};

// The two checks need each other: the loop shows that no listed name is unbound, and the sum shows
// that nothing else is bound.
TEST_F(TableHandlersFormTest, BindsExactlyTheNamedHandlers) {
  auto main = MakeMain();
  TMainFormHandlers handlers;
  AddTableHandlers(*main, handlers);
  for (const QString& name : TableHandlerNames())
    EXPECT_TRUE(handlers.Binds(name)) << name.toStdString();
  // The five maps are added up, so a handler under an unlisted name, or one name bound in two
  // maps, makes the sum larger than the list and fails the test.
  const qsizetype bound = handlers.Execute.size() + handlers.Update.size() +
                          handlers.Prepare.size() + handlers.Format.size() +
                          handlers.GetText.size();
  EXPECT_EQ(bound, TableHandlerNames().size());
  // Before any session nothing is resolved: the format handlers colour nothing.
  EXPECT_EQ(main->TableHandlers().Columns.OrdersUserId.Column, nullptr);
}

// Runs the query handlers without a session. The missing dialog class must end in an error shown
// to the user, not in an exception that leaves the handler.
TEST_F(TableHandlersFormTest, QueryDialogsTakeTheirParametersAndReportAMissingClass) {
  auto main = MakeMain();
  TMainFormHandlers handlers;
  AddTableHandlers(*main, handlers);
  TComponent owner(nullptr);
  auto* action = new TRvsSimpleAction(&owner);
  action->SetName(QStringLiteral("CalcPlannedOps"));
  TRvsParams params;
  params.Add(QStringLiteral("FIRMID"), QStringLiteral("MB0001"));
  params.Add(QStringLiteral("BANKACCID"), QStringLiteral("00001"));
  params.Add(QStringLiteral("SECCODE"), QStringLiteral("USD000UTSTOM"));
  action->SetParams(params);
  const InterfacePtr<IRvsContext> context(new TRvsContext(action));
  for (const TQueryDialog& query : QueryDialogs()) {
    SCOPED_TRACE(query.Handler.toStdString());
    // Checked first because operator[] on an absent name would yield an empty handler instead of a
    // test failure that names it.
    ASSERT_TRUE(handlers.Execute.contains(query.Handler));
    // Cleared for each query, so that the count of one below belongs to this handler and not to an
    // earlier one.
    fUi.errors.clear();
    handlers.Execute[query.Handler](action, context);
    // No dialog of that class is registered in this program yet.
    ASSERT_EQ(fUi.errors.size(), 1);
    EXPECT_TRUE(fUi.errors[0].contains(query.DialogClass)) << fUi.errors[0].toStdString();
  }
}

TEST_F(TableHandlersFormTest, TradingAccountOrderTypesInARealGrid) {
  auto main = MakeMain();
  TRvsStore* store = main->MainStore();
  ASSERT_NE(store, nullptr);
  TRvsTable* trdAcc = store->Tables()->Add(QStringLiteral("TRDACC"));
  trdAcc->Columns()->Add(QStringLiteral("TRDACCID"), dtChars)->SetLength(12);
  trdAcc->Columns()->Add(QStringLiteral("TRDACCORDERTYPE"), dtInteger);
  // The 5 is the raw order type. The text handler must turn it into "B_W (5)", the name followed
  // by the number in brackets.
  trdAcc->Insert({QStringLiteral("L01"), int32_t(5)});
  main->PrepareDrawing();
  TMainFormHandlers handlers;
  AddTableHandlers(*main, handlers);

  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation presentation;
  // The measurer, the presentation and this scope are declared before the grid. Locals are
  // destroyed in reverse order, so the grid goes first and still has its services while it is torn
  // down.
  tt_test::ServiceScope<ICursorService> cursors(SetCursorService, new tt_test::TFakeCursorService);
  TCustomRvsGrid grid;
  grid.SetTextMeasurer(&measurer);
  grid.SetPresentation(&presentation);
  grid.SetClientSize({400, 100});
  grid.SetView(trdAcc->Select(QString()));
  // The handler serves the whole grid, so it is also asked about TRDACCID and has to leave that
  // column's text alone.
  grid.OnGetText = handlers.GetText[QStringLiteral("TrdAccGetText")];
  ASSERT_EQ(grid.ColumnByCell(1)->Mapping(), QStringLiteral("TRDACCORDERTYPE"));
  // Cells are addressed as column, row: {1, 0} is TRDACCORDERTYPE in the first row, {0, 0} is
  // TRDACCID in the same row.
  EXPECT_EQ(grid.GetCellText({1, 0}), QStringLiteral("B_W (5)"));
  EXPECT_EQ(grid.ColumnByCell(1)->Alignment(), caLeft);
  EXPECT_EQ(grid.GetCellText({0, 0}), QStringLiteral("L01"));
  // Asked again, the text is built from the cell afresh.
  EXPECT_EQ(grid.GetCellText({1, 0}), QStringLiteral("B_W (5)"));
  // The grid lets go of the view while the window's store, which holds the table behind it, still
  // exists.
  grid.SetView(nullptr);
}

// The message goes straight into WndProc, so the test needs neither a session nor the event loop.
// The answer is queued beforehand because the dialog is asked for during that call.
TEST_F(TableHandlersFormTest, ACancelledDiscreteAuctionIsReported) {
  auto main = MakeMain();
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, QStringLiteral("Discrete Auction has not been confirmed"));
  TMessage message;
  message.Msg = TfmMain::kDiscreteAuctionCancelledMessage;
  main->WndProc(message);
  EXPECT_EQ(dialogs.Questions().size(), 1u);
}

TEST_F(TableHandlersFormTest, OwnOrdersOfTheLoggedOnTrader) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  // A fatal assertion inside a helper leaves the helper only. The wrapper makes it end this test
  // as well.
  ASSERT_NO_FATAL_FAILURE(UseExchange(sim));
  auto main = MakeMain();
  QueueLogon(fUi, QStringLiteral("MU0001"), QStringLiteral("demo1"));
  ASSERT_TRUE(main->Connect(fProfile)) << fUi.errors.join(u'\n').toStdString();
  // The wait also ends on an error, so a refused logon fails at once on the next line with its
  // message instead of running into the time limit.
  ASSERT_TRUE(PumpUntil([&] { return fUi.sessionsOpened > 0 || !fUi.errors.isEmpty(); }));
  ASSERT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u'\n').toStdString();

  main->PrepareDrawing();
  // Held by reference on purpose: the last check of the test reads the same state again after the
  // disconnect.
  const TTableHandlerState& state = main->TableHandlers();
  ASSERT_NE(state.Columns.OrdersUserId.Column, nullptr);
  EXPECT_EQ(state.User.Text(), QStringLiteral("MU0001"));
  TRvsTable* orders = main->MainStore()->FindTable(QStringLiteral("ORDERS"));
  ASSERT_NE(orders, nullptr);
  // Insert takes the values by column position, so each row is as wide as the table. Cells that
  // are not set below stay empty.
  std::vector<Variant> own(size_t(orders->Columns()->Count()));
  std::vector<Variant> other(own.size());
  const int userColumn = state.Columns.OrdersUserId.Column->Index();
  const int numberColumn = orders->Columns()->FindColumn(QStringLiteral("ORDERNO"))->Index();
  own[size_t(numberColumn)] = int64_t(990001);
  own[size_t(userColumn)] = QStringLiteral("MU0001");
  other[size_t(numberColumn)] = int64_t(990002);
  other[size_t(userColumn)] = QStringLiteral("MU0002");
  // The rule compares the row's user with the logged-on one: MU0001 matches and gets the style of
  // own orders, MU0002 does not and the rule does not apply.
  EXPECT_EQ(OrdersFormatRule(orders->Insert(own), state.Columns, state.User).Style,
            kStyleOwnOrders);
  EXPECT_FALSE(OrdersFormatRule(orders->Insert(other), state.Columns, state.User).Applies());

  // Order information for a trade: an order the exchange does not answer for is reported
  // instead of escaping the handler.
  TMainFormHandlers handlers;
  AddTableHandlers(*main, handlers);
  TComponent owner(nullptr);
  auto* action = new TRvsSimpleAction(&owner);
  action->SetName(QStringLiteral("TradeInfo"));
  TRvsParams trade;
  trade.Add(QStringLiteral("ORDERNO"), int64_t(1));
  trade.Add(QStringLiteral("DEALNO"), int64_t(1));
  trade.Add(QStringLiteral("TRADETYPE"), QStringLiteral("F"));
  trade.Add(QStringLiteral("TRADETIME"), QStringLiteral("100000"));
  action->SetParams(trade);
  {
    // No answer is scripted for the first call, because with trade type F no dialog may appear.
    tt_test::ScriptedTaskDialogs dialogs;
    handlers.Execute[QStringLiteral("TradeInfoExecute")](
        action, InterfacePtr<IRvsContext>(new TRvsContext(action)));
    // The condition is never true, so this pumps events for the full limit of 300. An answer that
    // came late would still show its dialog before the check below.
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(dialogs.Questions().empty());
    // Only the trade type changes. With S the same order number 1 leads to a failure reported in a
    // dialog, hence the answer queued before the call.
    trade.Put(QStringLiteral("TRADETYPE"), QStringLiteral("S"));
    action->SetParams(trade);
    dialogs.Answer(mrOk);
    handlers.Execute[QStringLiteral("TradeInfoExecute")](
        action, InterfacePtr<IRvsContext>(new TRvsContext(action)));
    // The exchange's reply arrives through the event loop, so the dialog is not there yet when the
    // handler returns.
    EXPECT_TRUE(PumpUntil([&] { return !dialogs.Questions().empty(); }));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    const TTaskDialogRequest& shown = dialogs.Questions()[0];
    // The exchange answers ONEORDER, but order 1 is none of the trader's firm's.
    EXPECT_TRUE((shown.MainInstruction + shown.Text)
                    .contains(QStringLiteral("Can't get info for order/negdeal #1")))
        << (shown.MainInstruction + shown.Text).toStdString();
  }

  // The session's tables go with the session: the references are dropped first.
  main->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
  // A column reference left set here would point into a table that went away with the session.
  EXPECT_TRUE(PumpUntil([&] { return state.Columns.OrdersUserId.Column == nullptr; }));
}

} // namespace
