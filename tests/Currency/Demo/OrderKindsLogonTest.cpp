// The kinds of order the order dialog enters, each typed in on the terminal logged on to the
// local exchange, the dialog opened by the order command on the security's row of the
// securities window: a market order fills against the book, an order at the volume-weighted
// average price fills whole within its price (on a board that takes such orders), and an
// iceberg order rests with its hidden lots and trades them. Each reaches the exchange as the
// dialog completes it and shows in ORDERS.

#include "tests/Currency/Demo/DialogSteps.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqOrderDialog.h"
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

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

void Choose(QWidget& window, const char* name) {
  auto* button = window.findChild<QRadioButton*>(S(name));
  ASSERT_NE(button, nullptr) << name;
  ASSERT_TRUE(button->isEnabled()) << name;
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
  EXPECT_TRUE(button->isChecked()) << name;
}

// The trader's orders of the dollar "tomorrow" as "BUYSELL MKTLIMIT QUANTITY HIDDEN BALANCE
// STATUS SPLITFLAG ACCOUNT" lines, "-" for an empty field.
QStringList OwnOrders(TfmMain& core) {
  QStringList lines;
  TRvsTable* orders = core.Store()->Tables()->FindTable(S("ORDERS"));
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    const TRvsRecordHelper row(orders->Records()->Records(i));
    if (row.AsString(S("USERID")) != u"MU0001" || row.AsString(S("SECCODE")) != u"USD000UTSTOM")
      continue;
    QStringList fields;
    for (const char* name : {"BUYSELL", "MKTLIMIT", "QUANTITY", "HIDDEN", "BALANCE", "STATUS",
                             "SPLITFLAG", "ACCOUNT"}) {
      const QString value = row.AsString(S(name)).trimmed();
      fields << (value.isEmpty() ? S("-") : value);
    }
    lines << fields.join(u' ');
  }
  lines.sort();
  return lines;
}

// The trades of the trader's orders as "QUANTITY PRICE" lines.
QStringList OwnTrades(TfmMain& core) {
  QStringList lines;
  TRvsTable* trades = core.Store()->Tables()->FindTable(S("TRADES"));
  for (int i = 0; trades && i < trades->Records()->Count(); ++i) {
    const TRvsRecordHelper row(trades->Records()->Records(i));
    if (row.AsString(S("USERID")) == u"MU0001")
      lines << row.AsString(S("QUANTITY")) + u' ' + FixedToStr(row.AsFixed(S("PRICE")));
  }
  return lines;
}

// The order command on the row of the dollar "tomorrow" in the securities window: `fill` types
// the order into the dialog it opens, which is then sent with the trader's first account,
// confirmed and its success note answered. The name of a PNG of the filled dialog, when given.
void EnterOrder(TDemoRun& run, ScriptedTaskDialogs& dialogs,
                const std::function<void(QWidget&, TdlgTransOrder&)>& fill,
                const QString& shot = QString()) {
  TfmMain& core = run.Shell().Core();
  ASSERT_TRUE(FocusSecurity(core, S("CETS"), S("USD000UTSTOM")));
  bool opened = false;
  OnModalWindow(S("TdlgTransOrder"), [&](QWidget& window) {
    TdlgTransOrder* dialog = LastOpenDialog<TdlgTransOrder>();
    ASSERT_NE(dialog, nullptr);
    opened = true;
    TCancelUnlessSent<TdlgTransOrder> leave{dialog};
    EXPECT_EQ(dialog->CurrentSec(), S("USD000UTSTOM"));
    EXPECT_EQ(dialog->GetDirection(), QChar(u'B'));
    fill(window, *dialog);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_NE(dialog->frmTrdAcc(), nullptr);
    dialog->frmTrdAcc()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    leave.Sent = SendWhenReady(window, dialogs, S("registered"), shot, S("order-dialog-not-ready"));
  });
  ASSERT_TRUE(RunMainCommand(core, "OrderFromMenu"));
  EXPECT_TRUE(opened);
}

} // namespace

TEST(OrderKindsLogon, AMarketOrderFillsAgainstTheBook) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  EnterOrder(run, dialogs, [](QWidget& window, TdlgTransOrder&) {
    Choose(window, "OptionMarket");
    // The currency market asks a price of a market order too.
    TypeInto(window, "edPrice", S("93.0000"));
    TypeInto(window, "edQty", S("3"));
  });
  // Sent with SPLITFLAG "S" whatever the remainder frame showed; nothing of it is left.
  const QStringList expected{S("B M 3 0 0 M S MB0001TA0001")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return OwnOrders(core) == expected; }, 20000))
      << OwnOrders(core).join(u',').toStdString() << " pending " << dialogs.Pending()
      << SimLogTail(run);
  core.Ulso()->LoadTableAndRefresh(S("TRADES"), nullptr, false, nullptr);
  ASSERT_TRUE(core_test::PumpUntil([&] { return !OwnTrades(core).isEmpty(); }, 20000));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST(OrderKindsLogon, AnOrderAtTheWeightedAveragePriceFillsWholeWithinItsPrice) {
  TDemoRun run({"market-add " + ExchangeSim::DataDir() + "/vwap.market"});
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  EnterOrder(
      run, dialogs,
      [](QWidget& window, TdlgTransOrder&) {
        Choose(window, "OptionWaPrice");
        TypeInto(window, "edPrice", S("95.0000"));
        TypeInto(window, "edQty", S("12"));
      },
      S("order-dialog-vwap"));
  const QStringList expected{S("B W 12 0 0 M S MB0001TA0001")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return OwnOrders(core) == expected; }, 20000))
      << OwnOrders(core).join(u',').toStdString() << " pending " << dialogs.Pending()
      << SimLogTail(run);
  // Its trades, walking the book from the best offer, average within the order's price.
  core.Ulso()->LoadTableAndRefresh(S("TRADES"), nullptr, false, nullptr);
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        int lots = 0;
        for (const QString& trade : OwnTrades(core))
          lots += trade.section(u' ', 0, 0).toInt();
        return lots == 12;
      },
      20000))
      << OwnTrades(core).join(u',').toStdString();
  TFixed value;
  for (const QString& trade : OwnTrades(core))
    value = value + StrToFixed(trade.section(u' ', 1, 1)) * StrToFixed(trade.section(u' ', 0, 0));
  EXPECT_LE(value, StrToFixed(S("95")) * StrToFixed(S("12")));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST(OrderKindsLogon, AnIcebergOrderRestsWithItsHiddenLotsAndTradesThem) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  const auto iceberg = [](const char* price) {
    return [price](QWidget& window, TdlgTransOrder&) {
      Choose(window, "OptionLimit");
      TypeInto(window, "edPrice", S(price));
      TypeInto(window, "edQty", S("2"));
      TypeInto(window, "edHidden", S("8"));
    };
  };
  // Below the bids it rests, showing 2 of its 10 lots.
  EnterOrder(run, dialogs, iceberg("80.0000"), S("order-dialog-iceberg"));
  QStringList expected{S("B L 2 8 2 O - MB0001TA0001")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return OwnOrders(core) == expected; }, 20000))
      << OwnOrders(core).join(u',').toStdString() << " pending " << dialogs.Pending()
      << SimLogTail(run);
  // At the market maker's offer it buys all 10 lots, the hidden ones too.
  EnterOrder(run, dialogs, iceberg("92.6000"));
  expected.prepend(S("B L 2 0 0 M - MB0001TA0001"));
  ASSERT_TRUE(core_test::PumpUntil([&] { return OwnOrders(core) == expected; }, 20000))
      << OwnOrders(core).join(u',').toStdString() << " pending " << dialogs.Pending()
      << SimLogTail(run);
  core.Ulso()->LoadTableAndRefresh(S("TRADES"), nullptr, false, nullptr);
  int lots = 0;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        lots = 0;
        for (const QString& trade : OwnTrades(core))
          lots += trade.section(u' ', 0, 0).toInt();
        return lots == 10;
      },
      20000))
      << lots;
  EXPECT_EQ(dialogs.Pending(), 0u);
}
