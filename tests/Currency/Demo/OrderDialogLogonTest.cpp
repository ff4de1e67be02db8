// The currency order dialog on the terminal logged on to the local exchange, opened by the
// class name the order commands open: a limit order typed in reaches the exchange with the
// trader's account and shows in ORDERS; a market order goes with PRICEYIELDENTERTYPE "P" and
// SPLITFLAG "S" whatever the frames showed.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/Currency/Demo/DialogSteps.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqOrderDialog.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Our own order of the exchange at that price; null when there is none.
TRvsRecord* OwnOrder(TfmMain& core, const char* side, const TFixed& price) {
  TRvsTable* orders = core.Store()->Tables()->FindTable(S("ORDERS"));
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    TRvsRecord* row = orders->Records()->Records(i);
    const TRvsRecordHelper cells(row);
    if (cells.AsString(S("USERID")) == S("MU0001") && cells.AsString(S("BUYSELL")) == S(side) &&
        cells.AsFixed(S("PRICE")) == price)
      return row;
  }
  return nullptr;
}

} // namespace

TEST(OrderDialogLogon, ALimitOrderTypedInReachesTheExchange) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  EXPECT_EQ(core.GetOrderDialogClass(u'C', false), S("TdlgTransOrder"));
  OnModalWindow(S("TdlgTransOrder"), [&](QWidget& window) {
    TdlgTransOrder* dialog = LastOpenDialog<TdlgTransOrder>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->TransactionName(), S("ORDER"));
    EXPECT_EQ(dialog->CurrentSec(), S("USD000UTSTOM"));
    TypeInto(window, "edPrice", S("80.5000"));
    TypeInto(window, "edQty", S("2"));
    auto* ok = window.findChild<QPushButton*>(S("Ok"));
    ASSERT_NE(ok, nullptr);
    // The limit check's box tells what its short caption means.
    auto* noLimitCheck = window.findChild<QCheckBox*>(S("RmCheckFlag"));
    ASSERT_NE(noLimitCheck, nullptr);
    EXPECT_EQ(noLimitCheck->toolTip(), S("Do not check Single Limit"));
    // The firm has two accounts: the trader picks one.
    ASSERT_TRUE(dialog->ClientCodesSupported());
    dialog->frmTrdAcc()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }, 20000));
    OnConfirmation([](TdlgTransConfirmation& confirmation) {
      QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
    });
    dialogs.Answer(mrOk, S("registered"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CETS")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  params.Put(S("BUYSELL"), Variant(S("B")));
  EXPECT_EQ(core.ShowTransactionDialog(S("TdlgTransOrder"), &params), mrOk) << dialogs.Pending();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return OwnOrder(core, "B", StrToFixed(S("80.5"))) != nullptr; }, 20000));
  const TRvsRecordHelper row(OwnOrder(core, "B", StrToFixed(S("80.5"))));
  EXPECT_EQ(row.AsInt64(S("QUANTITY")), 2);
  EXPECT_EQ(row.AsString(S("SECCODE")), S("USD000UTSTOM"));
  EXPECT_EQ(row.AsString(S("ACCOUNT")), S("MB0001TA0001"));
  EXPECT_EQ(dialogs.Pending(), 0u);
}
