// The main window's services over its real desktop, logged on to the local exchange: a table
// window opened on the desktop is the active browser of the base and of the table commands'
// services; the order handlers withdraw the order marked in that window; the deal handlers'
// port sees a deal window's selection, so that the deal actions follow it; the multiple
// execution of the services sends one transaction per record with the record's values.

#include "Currency/fqMainForm.h"
#include "Currency/fqNegdealPort.h"

#include "Base/zoAccessManager.h"
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormWindowServices.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Currency/support/EditionDesktop.h"
#include "tests/Currency/support/EditionExchange.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/StdString.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

using tt_test::S;

QString Q(const char* text) {
  return QString::fromLatin1(text);
}

// The window port: boards on panels of a real screen, and scripted confirmations.
class TDesktopUi : public tt_test::EditionDesktopUi {
 public:
  using EditionDesktopUi::EditionDesktopUi;
  bool ConfirmTransaction(const QString& text, const QString& transaction, const TRvsParams*,
                          bool forceConfirm, bool, const QString&) override {
    shown.push_back(text + u'|' + transaction + (forceConfirm ? Q("|forced") : QString()));
    return answer;
  }
  bool answer = true;
  QStringList shown;
};

struct TDone {
  int succeeded = 0;
  int failed = 0;
  void Done(TTarvoJob* job) { job->Success() ? ++succeeded : ++failed; }
};

class WindowServicesSimTest : public tt_test::EditionDesktopTest<TDesktopUi> {
 protected:
  WindowServicesSimTest() : EditionDesktopTest("currency-window-services") {}

  // Logs MU0001 (firm MB0001) on and loads `tables`. A board's order methods count for the
  // boards the user works on, which the board choice's column marks: here every board of
  // the session.
  bool Open(const QStringList& tables) {
    RegisterConfigurationBytes(
        Q("KQConfiguration01"),
        "<Catalogue><KQ><ModifyTables><Table Name=\"BOARDS\"><Add Name=\"SYS_USERSTATUS\" "
        "Type=\"Boolean\" DontStore=\"True\"/></Table></ModifyTables></KQ></Catalogue>");
    if (!LogOn(Q("MU0001"), Q("demo1"), tables))
      return false;
    if (TRvsTable* boards = Table("BOARDS"))
      if (!boards->Columns()->FindColumn(Q("SYS_USERSTATUS")))
        return false;
    WorkOnEveryBoard();
    return true;
  }

  // A table window of `code` over the store's `table`, opened on the desktop.
  TfrBaseBrowse* OpenWindow(const char* code, const char* table) {
    TRvsBrowseAction* action = BrowseAction(code, table);
    action->SetOptions({boMultiSelect});
    TfrBaseBrowse* window = AppendWindow(action);
    if (window)
      window->Display();
    return window;
  }

  // Marks `row` of the window's view and focuses it.
  static bool Mark(TfrBaseBrowse* window, TRvsRecord* row) {
    TCustomRvsGrid& grid = window->Grid->DataGrid();
    TRvsView* view = window->GetDataSet();
    if (!view || !grid.Selection())
      return false;
    for (int i = 0; i < view->Count(); ++i)
      if (view->Records()->GetItem(i) == row) {
        grid.MoveFocusTo(TPoint{0, i}, false, {});
        grid.Selection()->Append(row);
        return window->GetCurrent() == row;
      }
    return false;
  }

  // Rows of `table` whose USERID is MU0001 and STATUS `status`.
  std::vector<TRvsRecord*> OwnRows(const char* table, const char* status) const {
    std::vector<TRvsRecord*> rows;
    TRvsTable* t = Table(table);
    for (int i = 0; t && i < t->Records()->Count(); ++i) {
      TRvsRecord* row = t->Records()->Records(i);
      if (VarToStr(row->GetDataN(Q("USERID"))).trimmed() == u"MU0001" &&
          VarToStr(row->GetDataN(Q("STATUS"))).trimmed() == QLatin1StringView(status))
        rows.push_back(row);
    }
    return rows;
  }

  bool Send(const char* transaction, const std::vector<std::unique_ptr<TRvsParams>>& requests) {
    TDone done;
    for (const auto& params : requests)
      fMain->ExecuteNoUI(Q(transaction), params.get(), TTarvoJobDoneEvent(&done, &TDone::Done));
    const int count = int(requests.size());
    return PumpUntil([&] { return done.succeeded + done.failed == count; }, 20000) &&
           done.failed == 0;
  }

  // Buy orders resting in the book at `prices`.
  bool PlaceOrders(std::initializer_list<const char*> prices) {
    std::vector<std::unique_ptr<TRvsParams>> orders;
    for (const char* price : prices)
      orders.push_back(Order(price));
    return Send("ORDER", orders);
  }

  static std::unique_ptr<TRvsParams> Order(const char* price) {
    auto order = std::make_unique<TRvsParams>();
    TRvsParams& o = *order;
    o.Add(Q("SECBOARD"), Variant(Q("CETS")));
    o.Add(Q("SECCODE"), Variant(Q("USD000UTSTOM")));
    o.Add(Q("BUYSELL"), Variant(Q("B")));
    o.Add(Q("PRICE"), Variant(Q(price)));
    o.Add(Q("QUANTITY"), Variant(1));
    o.Add(Q("HIDDEN"), Variant(0));
    return order;
  }
};

TEST_F(WindowServicesSimTest, OrdersWindowIsTheActiveBrowserAndItsMarkedOrderIsWithdrawn) {
  ASSERT_TRUE(Open({Q("BOARDS"), Q("SECURITIES"), Q("ORDERS")})) << S(fUi.events.join(u','));
  EXPECT_EQ(fMain->GetActiveBrowser(), nullptr);
  ASSERT_TRUE(PlaceOrders({"92.0000", "91.5000"}));
  ASSERT_TRUE(PumpUntil([&] { return OwnRows("ORDERS", "O").size() == 2; }));

  TfrBaseBrowse* window = OpenWindow("Orders", "ORDERS");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(
      PumpUntil([&] { return window->GetDataSet() && window->GetDataSet()->Count() >= 2; }));
  ASSERT_EQ(fMain->GetActiveBrowser(), static_cast<IRvsBrowser*>(window));
  ASSERT_NE(MainFormTableCommands(), nullptr);
  ASSERT_NE(MainFormTableCommands()->Services(), nullptr);
  EXPECT_TRUE(MainFormTableCommands()->Services()->DisplayActive());
  EXPECT_FALSE(MainFormTableCommands()->Services()->ShowsSecuritiesTable(window));

  TRvsRecord* target = OwnRows("ORDERS", "O")[1];
  const QString number = VarToStr(target->GetDataN(Q("ORDERNO"))).trimmed();
  ASSERT_TRUE(Mark(window, target));

  // The catalogue's action, bound by the edition, follows the window on the desktop.
  TCustomAction* withdraw = Action("WdOrders");
  ASSERT_NE(withdraw, nullptr);
  ASSERT_TRUE(withdraw->OnUpdate);
  withdraw->SetEnabled(false);
  withdraw->OnUpdate(withdraw);
  EXPECT_TRUE(withdraw->Enabled());

  // The table actions' rules read the same window: a marked order may go to a packet; order
  // information, price limits and settlement codes belong to other windows.
  const auto enabled = [this](const char* name) {
    TCustomAction* action = Action(name);
    EXPECT_NE(action, nullptr) << name;
    if (!action || !action->OnUpdate)
      return false;
    action->SetEnabled(!action->Enabled());
    action->OnUpdate(action);
    return action->Enabled();
  };
  EXPECT_TRUE(enabled("SaveToPacket"));
  // An execute action of the orders window that asks for one record.
  EXPECT_TRUE(enabled("AdminWdFirmOrders"));
  for (const char* name : {"TradeInfo", "PriceLimits", "SettleCodes", "UserPerms"})
    EXPECT_FALSE(enabled(name)) << name;
  // The order's security is one of the session, on a board of ordinary orders.
  EXPECT_TRUE(enabled("SecPos"));

  // The main window, host of the catalogue's actions, takes the action's parameters from
  // the window's focused record.
  auto* context = dynamic_cast<TRvsContextAction*>(withdraw);
  ASSERT_NE(context, nullptr);
  const InterfacePtr<IRvsContext> prepared = context->Prepare();
  ASSERT_EQ(S(VarToStr(prepared->GetParams()->Get(Q("ORDERNO"))).trimmed()), S(number));
  ASSERT_TRUE(context->Execute());
  ASSERT_EQ(fUi.shown.size(), 1u);
  EXPECT_EQ(S(fUi.shown[0]), "withdraw order #" + S(number) + "|WD_ORDER_BY_NUMBER");
  ASSERT_TRUE(PumpUntil([&] { return OwnRows("ORDERS", "O").size() == 1; }));
  EXPECT_NE(S(VarToStr(OwnRows("ORDERS", "O")[0]->GetDataN(Q("ORDERNO"))).trimmed()), S(number));
  EXPECT_TRUE(fUi.errors.isEmpty()) << S(fUi.errors.join(u','));

  // Closed, the window is no longer the active browser.
  fMain->MDIManager()->Empty();
  EXPECT_EQ(fMain->GetActiveBrowser(), nullptr);
  EXPECT_FALSE(MainFormTableCommands()->Services()->DisplayActive());
  EXPECT_FALSE(enabled("SaveToPacket"));
  EXPECT_FALSE(enabled("AdminWdFirmOrders"));
}

// An execute action of the catalogue's list over the orders window: the main window fills
// its "%ORDERNO" from the focused order, confirms the text with the number and sends the
// transaction, and the action's completion hears of the job. Without a current order the
// action is refused and nothing is asked or sent.
TEST_F(WindowServicesSimTest, ExecuteActionSendsTheFocusedOrderOfTheWindow) {
  ASSERT_TRUE(Open({Q("BOARDS"), Q("SECURITIES"), Q("ORDERS")})) << S(fUi.events.join(u','));
  TRvsContextAction* orders = fMain->FindContextAction(Q("Orders"));
  ASSERT_NE(orders, nullptr);
  // A list of a module's own, under the catalogue that hosts the table actions.
  auto* list = new TActionList(fMain->ActionCatalogue());
  auto* withdraw = new TRvsExecuteAction(&fOwner);
  withdraw->SetName(Q("WithdrawFocused"));
  withdraw->SetActionList(list);
  withdraw->SetTransaction(Q("WD_ORDER_BY_NUMBER"));
  withdraw->SetConfirmation(Q("withdraw order #<orderno>"));
  withdraw->Browsers()->Add(orders, {aoRequireRecord});
  withdraw->Params()->Add(Q("ORDERNO"), Variant(Q("%ORDERNO")));
  withdraw->OnUpdate = [this](TBasicAction* sender) { fMain->RvsExecuteActionUpdate(sender); };
  TDone done;
  withdraw->OnExecuted = [&done](void*, void* job) { done.Done(static_cast<TTarvoJob*>(job)); };

  // The window shows no order yet: no current record.
  TfrBaseBrowse* window = OpenWindow("Orders", "ORDERS");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->GetCurrent(), nullptr);
  EXPECT_FALSE(withdraw->Execute());
  EXPECT_TRUE(fUi.shown.isEmpty());

  ASSERT_TRUE(PlaceOrders({"92.0000", "91.5000"}));
  ASSERT_TRUE(PumpUntil([&] { return OwnRows("ORDERS", "O").size() == 2; }));
  ASSERT_TRUE(PumpUntil([&] { return window->GetDataSet()->Count() >= 2; }));
  TRvsRecord* target = OwnRows("ORDERS", "O")[0];
  const QString number = VarToStr(target->GetDataN(Q("ORDERNO"))).trimmed();
  ASSERT_TRUE(Mark(window, target));

  // Refused at the confirmation: nothing goes.
  fUi.answer = false;
  EXPECT_TRUE(withdraw->Execute());
  ASSERT_EQ(fUi.shown.size(), 1u);
  EXPECT_EQ(S(fUi.shown[0]), "withdraw order #" + S(number) + "|WD_ORDER_BY_NUMBER");

  fUi.answer = true;
  EXPECT_TRUE(withdraw->Execute());
  ASSERT_EQ(fUi.shown.size(), 2u);
  ASSERT_TRUE(PumpUntil([&] { return done.succeeded + done.failed == 1; }));
  EXPECT_EQ(done.succeeded, 1);
  ASSERT_TRUE(PumpUntil([&] { return OwnRows("ORDERS", "O").size() == 1; }));
  EXPECT_NE(S(VarToStr(OwnRows("ORDERS", "O")[0]->GetDataN(Q("ORDERNO"))).trimmed()), S(number));
  // The action's own parameters keep their macro for the next use.
  EXPECT_EQ(S(VarToStr(withdraw->Params()->Get(Q("ORDERNO")))), "%ORDERNO");
  EXPECT_TRUE(fUi.errors.isEmpty()) << S(fUi.errors.join(u','));
}

TEST_F(WindowServicesSimTest, MultipleExecutionSendsOnePerRecordWithItsValues) {
  ASSERT_TRUE(Open({Q("ORDERS")})) << S(fUi.events.join(u','));
  ASSERT_TRUE(PlaceOrders({"92.0000", "91.5000", "91.0000"}));
  ASSERT_TRUE(PumpUntil([&] { return OwnRows("ORDERS", "O").size() == 3; }));
  const std::vector<TRvsRecord*> active = OwnRows("ORDERS", "O");

  // The context names ORDERNO; each run takes the number of its own record.
  TRvsSimpleAction opener;
  opener.SetName(Q("WdOrders"));
  const InterfacePtr<IRvsContext> context = opener.Prepare();
  context->GetParams()->Add(Q("ORDERNO"), Variant());
  TMainFormWindowServices services(*fMain);
  services.ExecuteMultiple(Q("WD_ORDER_BY_NUMBER"), context, {active[0], active[2]}, nullptr, true);
  ASSERT_TRUE(PumpUntil([&] { return OwnRows("ORDERS", "O").size() == 1; }));
  EXPECT_EQ(OwnRows("ORDERS", "O")[0], active[1]);
  EXPECT_TRUE(fUi.errors.isEmpty()) << S(fUi.errors.join(u','));
}

TEST_F(WindowServicesSimTest, DealActionsFollowTheDealWindowOfTheDesktop) {
  ASSERT_TRUE(Open({Q("BOARDS"), Q("SECURITIES"), Q("NEGDEALS")})) << S(fUi.events.join(u','));
  std::vector<std::unique_ptr<TRvsParams>> deals;
  TRvsParams& deal = *deals.emplace_back(std::make_unique<TRvsParams>());
  deal.Add(Q("SECBOARD"), Variant(Q("CNGD")));
  deal.Add(Q("SECCODE"), Variant(Q("USD000UTSTOM")));
  deal.Add(Q("BUYSELL"), Variant(Q("B")));
  deal.Add(Q("PRICE"), Variant(Q("92.5")));
  deal.Add(Q("QUANTITY"), Variant(1));
  deal.Add(Q("CPFIRMID"), Variant(Q("MB0002")));
  ASSERT_TRUE(Send("NEGDEAL", deals));
  ASSERT_TRUE(PumpUntil([&] { return OwnRows("NEGDEALS", "O").size() == 1; }));
  TRvsRecord* sent = OwnRows("NEGDEALS", "O")[0];

  TDesktopNegdealPort port(*fMain);
  // No window: the port sees none, and the catalogue's withdrawal is off.
  EXPECT_FALSE(port.Snapshot().BrowserActive);
  TCustomAction* withdraw = Action("NegdealWd");
  ASSERT_NE(withdraw, nullptr);
  ASSERT_TRUE(withdraw->OnUpdate);
  withdraw->OnUpdate(withdraw);
  EXPECT_FALSE(withdraw->Enabled());

  TfrBaseBrowse* window = OpenWindow("Negdeals", "NEGDEALS");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(
      PumpUntil([&] { return window->GetDataSet() && window->GetDataSet()->Count() >= 1; }));
  ASSERT_TRUE(Mark(window, sent));

  const TNegdealSnapshot s = port.Snapshot();
  EXPECT_TRUE(s.BrowserActive);
  EXPECT_EQ(S(s.Code), "Negdeals");
  EXPECT_TRUE(s.HasCurrent);
  EXPECT_EQ(s.Selected, 1);
  EXPECT_EQ(S(s.Status), "O");
  EXPECT_EQ(S(s.SessionFirm), S(fMain->Ulso()->Principal()->FirmId()));
  EXPECT_NE(s.OrderMethods & kNegdealMethod, 0u);
  EXPECT_TRUE(port.HasColumn(Q("DEALNO")));
  EXPECT_FALSE(port.HasColumn(Q("NO_SUCH_COLUMN")));
  const std::vector<TNegdealRow> rows = port.SelectedRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value(Q("DEALNO")).AsInt64(), sent->GetDataN(Q("DEALNO")).AsInt64());

  // The catalogue's actions, bound with the desktop's port.
  for (const char* name : {"NegdealWd", "NegdealCopy"}) {
    TCustomAction* action = Action(name);
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->OnUpdate) << name;
    action->SetEnabled(false);
    action->OnUpdate(action);
    EXPECT_TRUE(action->Enabled()) << name;
  }
  // One deal marked is no packet.
  TCustomAction* packet = Action("NegdealWdPkt");
  ASSERT_NE(packet, nullptr);
  packet->SetEnabled(true);
  packet->OnUpdate(packet);
  EXPECT_FALSE(packet->Enabled());
  // The deal board takes no ordinary orders: no positions by security from here.
  TCustomAction* positions = Action("SecPos");
  ASSERT_NE(positions, nullptr);
  positions->SetEnabled(true);
  positions->OnUpdate(positions);
  EXPECT_FALSE(positions->Enabled());
}

TEST_F(WindowServicesSimTest, TransferPairEntersThePacketByItsLowerOrder) {
  ASSERT_TRUE(Open({Q("BOARDS"), Q("SECURITIES"), Q("SECTRANSFERS"), Q("TRADES")}))
      << S(fUi.events.join(u','));
  TRvsTable* transfers = Table("SECTRANSFERS");
  const int before = transfers->Records()->Count();
  // Within the firm the exchange makes the counter order at once and executes the pair.
  std::vector<std::unique_ptr<TRvsParams>> requests;
  TRvsParams& transfer = *requests.emplace_back(std::make_unique<TRvsParams>());
  transfer.Add(Q("SECBOARD"), Variant(Q("TRAN")));
  transfer.Add(Q("SECCODE"), Variant(Q("USD000UTSTOM")));
  transfer.Add(Q("BUYSELL"), Variant(Q("S")));
  transfer.Add(Q("QUANTITY"), Variant(5));
  transfer.Add(Q("ACCOUNT"), Variant(Q("MB0001TA0001")));
  transfer.Add(Q("CPFIRMID"), Variant(Q("MB0001")));
  transfer.Add(Q("CPACCOUNT"), Variant(Q("MB0001TA0002")));
  ASSERT_TRUE(Send("COMPLEX_TRANSFER", requests)) << S(fUi.errors.join(u','));
  ASSERT_TRUE(PumpUntil([&] { return transfers->Records()->Count() == before + 2; }));
  TRvsRecord* first = transfers->Records()->Records(before);
  TRvsRecord* second = transfers->Records()->Records(before + 1);
  const auto number = [](TRvsRecord* row) {
    return VarToStr(row->GetDataN(Q("ORDERNO"))).trimmed().toLongLong();
  };
  TRvsRecord* lower = number(first) < number(second) ? first : second;
  TRvsRecord* higher = lower == first ? second : first;

  TfrBaseBrowse* window = OpenWindow("TransferOrders", "SECTRANSFERS");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(
      PumpUntil([&] { return window->GetDataSet() && window->GetDataSet()->Count() >= 2; }));
  // Marked from the higher side first: the lower order stays.
  ASSERT_TRUE(Mark(window, higher));
  ASSERT_TRUE(Mark(window, lower));
  auto* save = dynamic_cast<TRvsContextAction*>(Action("SaveToPacket"));
  ASSERT_NE(save, nullptr);
  ASSERT_TRUE(save->OnUpdate);
  save->SetEnabled(false);
  save->OnUpdate(save);
  EXPECT_TRUE(save->Enabled());
  ASSERT_TRUE(save->OnPrepare);
  save->Prepare();
  TRvsGridBookmarks* marks = window->GetSelection();
  ASSERT_EQ(marks->Count(), 1);
  EXPECT_EQ(marks->GetItem(0), lower);

  // One order of a pair alone stays marked.
  marks->Clear();
  ASSERT_TRUE(Mark(window, higher));
  save->Prepare();
  ASSERT_EQ(marks->Count(), 1);
  EXPECT_EQ(marks->GetItem(0), higher);
}

} // namespace
