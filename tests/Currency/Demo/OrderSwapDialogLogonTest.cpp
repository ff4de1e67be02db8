// The swap order dialog on the terminal logged on to the local exchange, opened by the swap
// order command on the swap's row of the securities window: a sale on the "Buy/Sell" tab and a
// purchase below zero on the "Sell/Buy" tab reach the exchange as ORDER_SWAP, limit orders
// with SPLITFLAG "S" and the accounts chosen, and show in ORDERS; the confirmation asks about
// a swap order and lists only what the trader entered. A copy of a swap order opens in the
// same dialog.

#include "tests/Currency/Demo/DialogSteps.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqOrderSwapDialog.h"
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
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The trader's orders on the security as "BUYSELL MKTLIMIT PRICE QUANTITY ACCOUNT STATUS
// SPLITFLAG" lines.
QStringList OwnOrders(TfmMain& core, const char* code) {
  QStringList lines;
  TRvsTable* orders = core.Store()->Tables()->FindTable(S("ORDERS"));
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    const TRvsRecordHelper row(orders->Records()->Records(i));
    if (row.AsString(S("USERID")) != u"MU0001" || row.AsString(S("SECCODE")) != S(code))
      continue;
    QStringList fields;
    for (const char* name : {"BUYSELL", "MKTLIMIT"})
      fields << row.AsString(S(name));
    fields << FixedToStr(row.AsFixed(S("PRICE")));
    for (const char* name : {"QUANTITY", "ACCOUNT", "STATUS", "SPLITFLAG"})
      fields << row.AsString(S(name));
    lines << fields.join(u' ');
  }
  lines.sort();
  return lines;
}

// The names the confirmation lists, in order.
QStringList ListedNames(TdlgTransConfirmation& confirmation) {
  QStringList names;
  QTreeWidget* list = confirmation.ParamList();
  for (int i = 0; list && i < list->topLevelItemCount(); ++i)
    names << list->topLevelItem(i)->text(0);
  return names;
}

// The input fields the exchange's log names as filled in the last `transaction`.
QStringList SentFields(TDemoRun& run, const char* transaction) {
  QFile log(QString::fromStdString(run.Sim().LogPath()));
  if (!log.open(QIODevice::ReadOnly))
    return {};
  const QString marker = S("transaction %1 fields ").arg(S(transaction));
  QStringList fields;
  for (const QString& line : QString::fromUtf8(log.readAll()).split(u'\n'))
    if (const qsizetype at = line.indexOf(marker); at >= 0)
      fields = line.mid(at + marker.size()).trimmed().split(u',');
  return fields;
}

// What the swap order command's dialog showed and what its confirmation listed.
struct TSwapEntry {
  QString Transaction, Security, Subject;
  QStringList Tabs, Listed;
  QChar Side;
};

// The swap order command on the swap's row of the securities window: `fill` types the order
// into the dialog it opens, which is then confirmed and its success note answered.
TSwapEntry EnterSwap(TDemoRun& run, ScriptedTaskDialogs& dialogs,
                     const std::function<void(QWidget&, TdlgTransOrderSwap&)>& fill,
                     const QString& shot = QString()) {
  TSwapEntry entry;
  TfmMain& core = run.Shell().Core();
  if (!FocusSecurity(core, S("CETS"), S("USD000TODTOM"))) {
    ADD_FAILURE() << "the swap's row is not focused";
    return entry;
  }
  OnModalWindow(S("TdlgTransOrderSwap"), [&](QWidget& window) {
    TdlgTransOrderSwap* dialog = LastOpenDialog<TdlgTransOrderSwap>();
    ASSERT_NE(dialog, nullptr);
    TCancelUnlessSent<TdlgTransOrderSwap> leave{dialog};
    entry.Transaction = dialog->TransactionName();
    entry.Security = dialog->CurrentBoard() + u' ' + dialog->CurrentSec();
    const TTabControlModel& model = dialog->BuySell()->Tabs();
    for (int i = 0; i < model.Count(); ++i)
      entry.Tabs << model.TabText(i);
    fill(window, *dialog);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    entry.Side = dialog->GetDirection();
    leave.Sent =
        SendWhenReady(window, dialogs, S("registered"), shot, S("order-swap-dialog-not-ready"),
                      [&](TdlgTransConfirmation& confirmation) {
                        entry.Subject = confirmation.Subject()->text();
                        entry.Listed = ListedNames(confirmation);
                      });
  });
  RunMainCommand(core, "OrderSwapMenu");
  return entry;
}

} // namespace

TEST(OrderSwapDialogLogon, SwapOrdersTypedInReachTheExchange) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  EXPECT_EQ(core.GetOrderDialogClass(u'W', false), S("TdlgTransOrderSwap"));

  // Selling the swap (its near leg bought) on the second tab, with the firm's own account.
  const TSwapEntry sell = EnterSwap(
      run, dialogs,
      [](QWidget& window, TdlgTransOrderSwap& dialog) {
        auto* price = window.findChild<QLineEdit*>(S("edPrice"));
        ASSERT_NE(price, nullptr);
        price->setFocus();
        QTest::keyClick(price, Qt::Key_Tab, Qt::ControlModifier);
        TypeInto(window, "edPrice", S("0.0700"));
        TypeInto(window, "edQty", S("3"));
        ASSERT_NE(dialog.frmTrdAcc(), nullptr);
        dialog.frmTrdAcc()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
      },
      S("order-swap-dialog"));
  EXPECT_EQ(sell.Transaction, S("ORDER_SWAP"));
  EXPECT_EQ(sell.Security, S("CETS USD000TODTOM"));
  EXPECT_EQ(sell.Tabs, (QStringList{S("Sell/Buy"), S("Buy/Sell")}));
  EXPECT_EQ(sell.Side, QChar(u'S'));
  EXPECT_TRUE(sell.Subject.contains(S("SWAP order"), Qt::CaseInsensitive))
      << sell.Subject.toStdString();
  // The order type, price entry and remainder the dialog adds are not the trader's entries.
  for (const char* added : {"Kind", "Split", "Price entry"})
    EXPECT_FALSE(sell.Listed.contains(S(added))) << sell.Listed.join(u',').toStdString();

  // Buying it below zero on the first tab, for the clients' account.
  const TSwapEntry buy = EnterSwap(run, dialogs, [](QWidget& window, TdlgTransOrderSwap& dialog) {
    TypeInto(window, "edPrice", S("-0.0150"));
    TypeInto(window, "edQty", S("4"));
    ASSERT_NE(dialog.frmTrdAcc(), nullptr);
    dialog.frmTrdAcc()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0002")));
  });
  EXPECT_EQ(buy.Side, QChar(u'B'));

  // Both rest as limit orders with SPLITFLAG "S".
  QStringList expected{S("B L -0.0150 4 MB0001TA0002 O S"), S("S L 0.0700 3 MB0001TA0001 O S")};
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return OwnOrders(core, "USD000TODTOM") == expected; }, 20000))
      << OwnOrders(core, "USD000TODTOM").join(u',').toStdString() << " pending "
      << dialogs.Pending() << SimLogTail(run);

  // A copy of the sale, from the orders window, opens in the swap order dialog as it was.
  TfrBaseBrowse* orders = ShowBrowseWindow(core, "Orders");
  ASSERT_NE(orders, nullptr);
  core.MDIManager()->SelectFrame(orders->Frame());
  TCustomRvsGrid& grid = orders->Grid->DataGrid();
  int saleRow = -1;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        TRvsView* view = grid.View();
        for (int i = 0; view && i < view->Count() && saleRow < 0; ++i) {
          const TRvsRecordHelper row(grid.RecordOf(i));
          if (row.AsString(S("SECCODE")) == u"USD000TODTOM" && row.AsString(S("BUYSELL")) == u"S")
            saleRow = i;
        }
        return saleRow >= 0;
      },
      20000));
  // As a click on its row: the sale alone is marked and focused.
  grid.MoveFocusTo(TPoint{std::max(grid.Current().X, 0), saleRow}, true, kPlainMoveModes);
  ASSERT_EQ(grid.FocusedRow(), grid.RecordOf(saleRow));
  TCustomAction* copy = core.ActionCatalogue()->FindAction(S("CopyOrder"));
  ASSERT_NE(copy, nullptr);
  QString copied;
  OnModalWindow(S("TdlgTransOrderSwap"), [&](QWidget& window) {
    TdlgTransOrderSwap* dialog = LastOpenDialog<TdlgTransOrderSwap>();
    ASSERT_NE(dialog, nullptr);
    auto* price = window.findChild<QLineEdit*>(S("edPrice"));
    auto* quantity = window.findChild<QLineEdit*>(S("edQty"));
    auto* ok = window.findChild<QPushButton*>(S("Ok"));
    if (!price || !quantity || !ok || !IdleUntil([&] { return ok->isEnabled(); }, 20000)) {
      dialog->CloseDialog(mrCancel);
      FAIL() << "the copy cannot be sent";
    }
    copied = dialog->CurrentSec() + u' ' + dialog->GetDirection() + u' ' +
             FixedToStr(StrToFixed(price->text())) + u' ' + quantity->text();
    OnConfirmation([](TdlgTransConfirmation& confirmation) {
      QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
    });
    dialogs.Answer(mrOk, S("registered"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  copy->Update();
  ASSERT_TRUE(copy->Enabled());
  copy->Execute();
  EXPECT_EQ(copied, S("USD000TODTOM S ") + FixedToStr(StrToFixed(S("0.07"))) + S(" 3"));
  expected << S("S L 0.0700 3 MB0001TA0001 O S");
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return OwnOrders(core, "USD000TODTOM") == expected; }, 20000))
      << OwnOrders(core, "USD000TODTOM").join(u',').toStdString() << " pending "
      << dialogs.Pending() << SimLogTail(run);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// Where the exchange's orders carry no client codes, the dialog offers the client reference in
// place of the account group and sends the firm's default trading account.
TEST(OrderSwapDialogLogon, WithoutClientCodesTheFirmsDefaultAccountGoes) {
  TDemoRun run({"interface-replace " + ExchangeSim::DataDir() + "/no-clientcodes.iface"});
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  bool clientCodes = true, reference = false;
  EnterSwap(run, dialogs, [&](QWidget& window, TdlgTransOrderSwap& dialog) {
    clientCodes = dialog.ClientCodesSupported() || dialog.frmTrdAcc() || !dialog.Account();
    reference = dialog.frmClientRef() != nullptr;
    TypeInto(window, "edPrice", S("0.0510"));
    TypeInto(window, "edQty", S("2"));
  });
  EXPECT_FALSE(clientCodes);
  EXPECT_TRUE(reference);
  // The account is the dialog's: the trader chose none.
  const QStringList sent = SentFields(run, "ORDER_SWAP");
  EXPECT_TRUE(sent.contains(S("ACCOUNT"))) << sent.join(u',').toStdString();
  const QStringList expected{S("B L 0.0510 2 MB0001TA0001 O S")};
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return OwnOrders(core, "USD000TODTOM") == expected; }, 20000))
      << OwnOrders(core, "USD000TODTOM").join(u',').toStdString() << " pending "
      << dialogs.Pending() << SimLogTail(run);
  EXPECT_EQ(dialogs.Pending(), 0u);
}
