// The dual entry dialogs on the terminal logged on to the local exchange, with the profile's
// DualOrderDialogs on and opened by the order and deal commands on the securities window:
// OK sends a buy and a sell order and closes once both are in ORDERS; the sell side alone
// with "Cancel Active Orders" replaces the old sell order and leaves the buy order; the
// deal dialog's buy side sends a deal to the other firm; the swap duals send a swap order
// and a swap deal at a negative price; a received deal edited in the deal dual is withdrawn
// at the exchange and the new deal entered.

#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqDualNegdealDialog.h"
#include "Currency/fqDualNegdealSwapDialog.h"
#include "Currency/fqDualOrderDialog.h"
#include "Currency/fqDualOrderSwapDialog.h"
#include "Currency/fqSettings.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Platform/Ui/Actions.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// MU0001's active orders of ORDERS as sorted "BUYSELL PRICE QUANTITY ACCOUNT" lines, of one
// security.
QStringList ActiveOrders(TfmMain& core, const char* security = "USD000UTSTOM") {
  QStringList orders;
  TRvsTable* table = core.Store()->Tables()->FindTable(S("ORDERS"));
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    const TRvsRecordHelper row(table->Records()->Records(i));
    if (row.AsString(S("USERID")) != S("MU0001") || row.AsString(S("STATUS")) != S("O") ||
        row.AsString(S("SECCODE")) != S(security))
      continue;
    orders << row.AsString(S("BUYSELL")) + u' ' + FixedToStr(row.AsFixed(S("PRICE"))) + u' ' +
                  QString::number(row.AsInt64(S("QUANTITY"))) + u' ' + row.AsString(S("ACCOUNT"));
  }
  orders.sort();
  return orders;
}

// MU0001's deals as "SECCODE BUYSELL CPFIRMID PRICE STATUS" lines.
QStringList Deals(TfmMain& core) {
  QStringList deals;
  TRvsTable* table = core.Store()->Tables()->FindTable(S("NEGDEALS"));
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    const TRvsRecordHelper row(table->Records()->Records(i));
    if (row.AsString(S("USERID")) != S("MU0001"))
      continue;
    QStringList fields;
    for (const char* name : {"SECCODE", "BUYSELL", "CPFIRMID"})
      fields << row.AsString(S(name));
    fields << FixedToStr(row.AsFixed(S("PRICE"))) << row.AsString(S("STATUS"));
    deals << fields.join(u' ');
  }
  deals.sort();
  return deals;
}

// Answers yes to the next `count` confirmation windows, one after another.
void ConfirmTimes(int count, const std::shared_ptr<int>& confirmed) {
  if (count <= 0)
    return;
  OnConfirmation([count, confirmed](TdlgTransConfirmation& confirmation) {
    ++*confirmed;
    QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
    ConfirmTimes(count - 1, confirmed);
  });
}

// Runs the command, which opens its dialog modally.
void RunCommand(TfmMain& core, const char* name) {
  TCustomAction* command = core.ActionCatalogue()->FindAction(S(name));
  ASSERT_NE(command, nullptr) << name;
  command->Update();
  ASSERT_TRUE(command->Enabled()) << name;
  command->Execute();
}

void Fill(TfrmTransElemPriceC* price, TfrmTransElemQtyC* qty, const char* priceText,
          const char* qtyText) {
  price->EdPrice()->SetText(S(priceText));
  qty->EdQty()->SetText(S(qtyText));
}

// The terminal logged on to the local exchange with the profile's dual dialogs on.
struct DualDialogsLogon : ::testing::Test {
  // `extraConfig`: further lines of the exchange's configuration.
  void Start(const std::vector<std::string>& extraConfig = {}) {
    run = std::make_unique<TDemoRun>(extraConfig);
    ASSERT_TRUE(run->StartOnline(dialogs));
    ASSERT_NE(GVProfile(), nullptr);
    GVProfile()->DualOrderDialogs = true;
  }
  TfmMain& Core() { return run->Shell().Core(); }
  // Makes the securities window's row of the security current.
  bool SelectSecurity(const char* board, const char* code) {
    return FocusSecurity(Core(), S(board), S(code));
  }

  std::unique_ptr<TDemoRun> run;
  ScriptedTaskDialogs dialogs;
};

} // namespace

TEST_F(DualDialogsLogon, OrdersOfBothSidesAndACancelAndReplace) {
  ASSERT_NO_FATAL_FAILURE(Start());
  TfmMain& core = Core();
  ASSERT_TRUE(SelectSecurity("CETS", "USD000UTSTOM"));

  // OK: the buy order, then the sell order from the buy order's reply; both in, it closes.
  auto confirmed = std::make_shared<int>(0);
  bool opened = false;
  OnModalWindow(S("TdlgDualOrder"), [&](QWidget& window) {
    auto* dialog = LastOpenDialog<TdlgDualOrder>();
    ASSERT_NE(dialog, nullptr);
    opened = true;
    EXPECT_EQ(dialog->TransactionName(), S("ORDER"));
    EXPECT_EQ(dialog->CurrentSec(), S("USD000UTSTOM"));
    ASSERT_TRUE(dialog->frmTrdAccBuy() && dialog->frmTrdAccSell());
    Fill(dialog->frmPriceBuy(), dialog->frmQtyBuy(), "80.5000", "2");
    Fill(dialog->frmPriceSell(), dialog->frmQtySell(), "95.0000", "1");
    dialog->frmTrdAccBuy()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    dialog->frmTrdAccSell()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    auto* ok = window.findChild<QPushButton*>(S("Ok"));
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }, 20000));
    Screenshot(window, S("dual-order-dialog"));
    // ShowQuantityFirst turned on while the dialog is open: the quantity moves above the price
    // in both boxes at once, and back when it is turned off.
    auto* view = qobject_cast<TfmTransDialog*>(&window);
    ASSERT_NE(view, nullptr);
    const auto quantityFirst = [&] {
      return view->WidgetOf(dialog->frmQtyBuy())->y() <
                 view->WidgetOf(dialog->frmPriceBuy())->y() &&
             view->WidgetOf(dialog->frmQtySell())->y() <
                 view->WidgetOf(dialog->frmPriceSell())->y();
    };
    EXPECT_FALSE(quantityFirst());
    GVProfile()->ShowQuantityFirst = true;
    view->SettingsChanged();
    EXPECT_TRUE(IdleUntil(quantityFirst));
    Screenshot(window, S("dual-order-dialog-quantity-first"));
    GVProfile()->ShowQuantityFirst = false;
    view->SettingsChanged();
    EXPECT_TRUE(IdleUntil([&] { return !quantityFirst(); }));
    ConfirmTimes(2, confirmed);
    dialogs.Answer(mrOk, S("registered")).Answer(mrOk, S("registered"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  RunCommand(core, "OrderFromMenu");
  ASSERT_TRUE(opened);
  EXPECT_EQ(*confirmed, 2);
  const QStringList both{S("B 80.5000 2 MB0001TA0001"), S("S 95.0000 1 MB0001TA0001")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return ActiveOrders(core) == both; }, 20000))
      << ActiveOrders(core).join(u',').toStdString() << " pending " << dialogs.Pending();
  EXPECT_EQ(dialogs.Pending(), 0u);

  // The sell side alone, "Cancel Active Orders" checked: the old sell order goes, the new one
  // comes, the buy order stays.
  opened = false;
  OnModalWindow(S("TdlgDualOrder"), [&](QWidget& window) {
    auto* dialog = LastOpenDialog<TdlgDualOrder>();
    ASSERT_NE(dialog, nullptr);
    opened = true;
    Fill(dialog->frmPriceSell(), dialog->frmQtySell(), "96.0000", "3");
    dialog->frmTrdAccSell()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    auto* sell = window.findChild<QPushButton*>(S("Sell"));
    auto* withdraw = window.findChild<QCheckBox*>(S("WithdrawSell"));
    ASSERT_TRUE(sell && withdraw);
    EXPECT_EQ(withdraw->text(), S("Cancel Active Orders"));
    withdraw->click();
    ASSERT_TRUE(dialog->WithdrawSell()->Checked());
    ASSERT_TRUE(IdleUntil([&] { return sell->isEnabled(); }, 20000));
    ConfirmTimes(1, confirmed);
    dialogs.Answer(mrOk, S("registered"));
    QTest::mouseClick(sell, Qt::LeftButton);
  });
  RunCommand(core, "OrderFromMenu");
  ASSERT_TRUE(opened);
  EXPECT_EQ(*confirmed, 3);
  const QStringList replaced{S("B 80.5000 2 MB0001TA0001"), S("S 96.0000 3 MB0001TA0001")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return ActiveOrders(core) == replaced; }, 20000))
      << ActiveOrders(core).join(u',').toStdString() << " pending " << dialogs.Pending()
      << SimLogTail(*run);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(DualDialogsLogon, TheDealDialogsBuySideSendsADeal) {
  ASSERT_NO_FATAL_FAILURE(Start());
  TfmMain& core = Core();
  ASSERT_TRUE(SelectSecurity("CNGD", "USD000UTSTOM"));

  bool opened = false;
  auto confirmed = std::make_shared<int>(0);
  OnModalWindow(S("TdlgDualNegdeal"), [&](QWidget& window) {
    auto* dialog = LastOpenDialog<TdlgDualNegdeal>();
    ASSERT_NE(dialog, nullptr);
    opened = true;
    EXPECT_EQ(dialog->TransactionName(), S("NEGDEAL"));
    EXPECT_EQ(dialog->CurrentBoard() + u' ' + dialog->CurrentSec(), S("CNGD USD000UTSTOM"));
    EXPECT_FALSE(dialog->WithdrawBuy()->Visible());
    dialog->frmCpFirm()->lcCpFirm()->SetKeyValue(Variant(S("MB0002")));
    Fill(dialog->frmPriceBuy(), dialog->frmQtyBuy(), "92.5000", "3");
    ASSERT_NE(dialog->frmTrdAccBuy(), nullptr);
    dialog->frmTrdAccBuy()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    auto* buy = window.findChild<QPushButton*>(S("Buy"));
    auto* sell = window.findChild<QPushButton*>(S("Sell"));
    ASSERT_TRUE(buy && sell);
    ASSERT_TRUE(IdleUntil([&] { return buy->isEnabled(); }, 20000));
    // The sell side has no price and quantity yet.
    EXPECT_FALSE(sell->isEnabled());
    Screenshot(window, S("dual-negdeal-dialog"));
    ConfirmTimes(1, confirmed);
    dialogs.Answer(mrOk, S("registered"));
    QTest::mouseClick(buy, Qt::LeftButton);
  });
  RunCommand(core, "NegdealFromMenu");
  ASSERT_TRUE(opened);
  EXPECT_EQ(*confirmed, 1);
  core.Ulso()->LoadTableAndRefresh(S("NEGDEALS"), nullptr, false, nullptr);
  const QStringList expected{S("USD000UTSTOM B MB0002 92.5000 O")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return Deals(core) == expected; }, 20000))
      << Deals(core).join(u',').toStdString() << " pending " << dialogs.Pending();
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(DualDialogsLogon, TheSwapDualsSendASwapOrderAndASwapDeal) {
  ASSERT_NO_FATAL_FAILURE(Start());
  TfmMain& core = Core();

  // The swap order command: the " Buy/Sell " side alone.
  ASSERT_TRUE(SelectSecurity("CETS", "USD000TODTOM"));
  auto confirmed = std::make_shared<int>(0);
  QStringList captions;
  OnModalWindow(S("TdlgDualOrderSwap"), [&](QWidget& window) {
    auto* dialog = LastOpenDialog<TdlgDualOrderSwap>();
    ASSERT_NE(dialog, nullptr);
    captions << dialog->TransactionName() << dialog->BuyBox()->Caption()
             << dialog->SellBox()->Caption();
    Fill(dialog->frmPriceSell(), dialog->frmQtySell(), "0.0520", "4");
    ASSERT_NE(dialog->frmTrdAccSell(), nullptr);
    dialog->frmTrdAccSell()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0002")));
    auto* sell = window.findChild<QPushButton*>(S("Sell"));
    ASSERT_NE(sell, nullptr);
    EXPECT_EQ(sell->text(), S("Buy/Sell"));
    ASSERT_TRUE(IdleUntil([&] { return sell->isEnabled(); }, 20000));
    Screenshot(window, S("dual-order-swap-dialog"));
    ConfirmTimes(1, confirmed);
    dialogs.Answer(mrOk, S("registered"));
    QTest::mouseClick(sell, Qt::LeftButton);
  });
  RunCommand(core, "OrderSwapMenu");
  EXPECT_EQ(captions, (QStringList{S("ORDER_SWAP"), S(" Sell/Buy "), S(" Buy/Sell ")}));
  const QStringList swapOrder{S("S 0.0520 4 MB0001TA0002")};
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return ActiveOrders(core, "USD000TODTOM") == swapOrder; }, 20000))
      << ActiveOrders(core, "USD000TODTOM").join(u',').toStdString() << " pending "
      << dialogs.Pending();

  // The swap deal command: the " Sell/Buy " side to the other firm, at a negative price.
  ASSERT_TRUE(SelectSecurity("CNGD", "USD000TODTOM"));
  bool opened = false;
  OnModalWindow(S("TdlgDualNegdealSwap"), [&](QWidget& window) {
    auto* dialog = LastOpenDialog<TdlgDualNegdealSwap>();
    ASSERT_NE(dialog, nullptr);
    opened = true;
    EXPECT_EQ(dialog->TransactionName(), S("NEGDEAL_SWAP"));
    dialog->frmCpFirm()->lcCpFirm()->SetKeyValue(Variant(S("MB0002")));
    Fill(dialog->frmPriceBuy(), dialog->frmQtyBuy(), "-0.0150", "2");
    ASSERT_NE(dialog->frmTrdAccBuy(), nullptr);
    dialog->frmTrdAccBuy()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    auto* buy = window.findChild<QPushButton*>(S("Buy"));
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(IdleUntil([&] { return buy->isEnabled(); }, 20000));
    Screenshot(window, S("dual-negdeal-swap-dialog"));
    ConfirmTimes(1, confirmed);
    dialogs.Answer(mrOk, S("registered"));
    QTest::mouseClick(buy, Qt::LeftButton);
  });
  RunCommand(core, "NegdealSwapMenu");
  ASSERT_TRUE(opened);
  EXPECT_EQ(*confirmed, 2);
  core.Ulso()->LoadTableAndRefresh(S("NEGDEALS"), nullptr, false, nullptr);
  const QStringList expected{S("USD000TODTOM B MB0002 -0.0150 O")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return Deals(core) == expected; }, 20000))
      << Deals(core).join(u',').toStdString() << " pending " << dialogs.Pending();
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(DualDialogsLogon, AReceivedDealEditedIsWithdrawnAndTheNewDealEntered) {
  // MU0002 of the Second Bank has sent deals to MU0001's firm.
  ASSERT_NO_FATAL_FAILURE(Start({"market-add " + ExchangeSim::DataDir() + "/negdeals.market"}));
  TfmMain& core = Core();
  core.ActionCatalogue()->FindAction(S("ReceivedNegdeals"))->Execute();
  ASSERT_TRUE(core_test::PumpUntil([&] { return BrowseWindow(core, S("ReceivedNegdeals")); }));
  TfrBaseBrowse* received = BrowseWindow(core, S("ReceivedNegdeals"));
  ASSERT_TRUE(core_test::PumpUntil([&] { return received->Grid->View()->Count() == 2; }, 30000));
  TCustomRvsGrid& grid = received->Grid->DataGrid();
  core.MDIManager()->SelectFrame(received->Frame());
  grid.MoveFocusTo(TPoint{std::max(grid.Current().X, 0), 0}, true, {});
  ASSERT_TRUE(core_test::PumpUntil([&] { return core.GetActiveBrowser() != nullptr; }));

  // Edit...: the dual deal dialog on the deal's terms, its buy side against the sell offer;
  // a lower price, Buy: the offer is withdrawn, then the buy deal goes.
  GVProfile()->CloseOnSuccess = false;
  bool opened = false;
  QString edited;
  QString shownPrice;
  QString hint;
  auto confirmed = std::make_shared<int>(0);
  OnModalWindow(S("TdlgDualNegdeal"), [&](QWidget& window) {
    auto* dialog = LastOpenDialog<TdlgDualNegdeal>();
    ASSERT_NE(dialog, nullptr);
    opened = true;
    EXPECT_EQ(dialog->Mode(), dmCpEdit);
    ASSERT_NE(dialog->OriginalParams(), nullptr);
    edited = VarToStr(dialog->OriginalParams()->Get(S("DEALNO"))).trimmed();
    shownPrice = dialog->frmPriceBuy()->EdPrice()->Text();
    EXPECT_EQ(dialog->frmPriceSell()->EdPrice()->Text(), QString());
    dialog->frmPriceBuy()->EdPrice()->SetText(S("92.4500"));
    ASSERT_NE(dialog->frmTrdAccBuy(), nullptr);
    dialog->frmTrdAccBuy()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    auto* buy = window.findChild<QPushButton*>(S("Buy"));
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(IdleUntil([&] { return buy->isEnabled(); }, 20000));
    ConfirmTimes(1, confirmed);
    dialogs.Answer(mrOk, S("registered"));
    QTest::mouseClick(buy, Qt::LeftButton);
    // The dialog stays open (close-on-success is off) and tells that the counterparty's deal
    // went.
    ASSERT_TRUE(IdleUntil(
        [&] { return dialog->Mode() == dmEdit && !dialog->Executing() && dialogs.Pending() == 0; },
        20000))
        << SimLogTail(*run);
    hint = dialog->HintControl ? dialog->HintControl->Caption() : QString();
    auto* label = window.findChild<QWidget*>(S("lbCpEditHint"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(IdleUntil([&] { return label->isVisible(); }));
    Screenshot(window, S("dual-negdeal-counterparty-edit"));
    auto* cancel = window.findChild<QPushButton*>(S("Cancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  RunCommand(core, "NegdealCpEdit");
  ASSERT_TRUE(opened);
  EXPECT_EQ(*confirmed, 1);
  EXPECT_EQ(hint, S(" Counterparty order is withdrawn"));
  ASSERT_FALSE(edited.isEmpty());
  ASSERT_FALSE(shownPrice.isEmpty());
  core.Ulso()->LoadTableAndRefresh(S("NEGDEALS"), nullptr, false, nullptr);
  const QStringList fields{S("DEALNO"), S("USERID"), S("BUYSELL"), S("PRICE"), S("STATUS")};
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        const QStringList deals = NegdealLines(core, fields);
        bool withdrawn = false;
        bool entered = false;
        for (const QString& line : deals) {
          const QStringList f = line.split(u' ');
          if (f.size() != 5)
            continue;
          withdrawn = withdrawn || (f[0] == edited && f[1] == u"MU0002" && f[2] == u"S" &&
                                    f[3].toDouble() == shownPrice.toDouble() && f[4] == u"W");
          entered = entered ||
                    (f[1] == u"MU0001" && f[2] == u"B" && f[3].toDouble() == 92.45 && f[4] == u"O");
        }
        return withdrawn && entered;
      },
      20000))
      << NegdealLines(core, fields).join(u',').toStdString() << " edited " << edited.toStdString()
      << SimLogTail(*run);
  EXPECT_EQ(dialogs.Pending(), 0u);
}
