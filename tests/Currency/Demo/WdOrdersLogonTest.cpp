// The withdraw-orders dialog on the terminal logged on to the local exchange, opened by the
// class name the order commands open it under: narrowed to one board and security it
// withdraws exactly the trader's orders of that security on both sides, and the other orders
// stay; the security shows as its pair and settlement code, no side is marked or drawn chosen
// while both are ticked, and the firm's default trading account is the exchange's TYPE D
// account.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqAccount.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Currency/fqWdOrdersDialog.h"
#include "Currency/zoAccount.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoControls/Source/TarvoTabControl.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "tests/support/TabBarPicture.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The administrator's password in a file only its owner may read, as the logon takes it.
QString AdminPasswordFile(const TDemoRun& run) {
  QString path = QString::fromStdString(run.Root()) + S("/admin-password");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write("admin1\n");
  return path;
}

void Order(TfmMain& core, const char* security, const char* side, const char* price) {
  TRvsParams order;
  order.Add(S("SECBOARD"), Variant(S("CETS")));
  order.Add(S("SECCODE"), Variant(S(security)));
  order.Add(S("BUYSELL"), Variant(S(side)));
  order.Add(S("PRICE"), VarFixedCreate(StrToFixed(S(price))));
  order.Add(S("QUANTITY"), Variant(1));
  order.Add(S("HIDDEN"), Variant(0));
  core.Ulso()->Execute(S("ORDER"), &order, TTarvoJobDoneEvent(), 0, 0);
}

// The user's active orders as "SECCODE SIDE" lines, sorted.
QStringList ActiveOwnOrders(TfmMain& core, const char* user = "MU0001") {
  QStringList active;
  TRvsTable* orders = core.Store()->Tables()->FindTable(S("ORDERS"));
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    const TRvsRecordHelper row(orders->Records()->Records(i));
    if (row.AsString(S("USERID")) == S(user) && row.AsString(S("STATUS")) == u"O")
      active << row.AsString(S("SECCODE")) + u' ' + row.AsString(S("BUYSELL"));
  }
  active.sort();
  return active;
}

} // namespace

TEST(WdOrdersLogon, ABoardAndSecurityWithdrawExactlyTheirOrders) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  // Registered at start-up under the name the order commands open.
  auto registered =
      std::dynamic_pointer_cast<TTransactionDialogClass>(FindClass(S("TdlgTransWdOrders")));
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->TransactionName(), S("WD_ORDERS"));

  // Far from the market, so that they rest.
  Order(core, "USD000UTSTOM", "B", "80.0000");
  Order(core, "USD000UTSTOM", "S", "110.0000");
  Order(core, "USD000000TOD", "B", "80.0000");
  Order(core, "EUR_RUB__TOM", "B", "80.0000");
  const QStringList before{S("EUR_RUB__TOM B"), S("USD000000TOD B"), S("USD000UTSTOM B"),
                           S("USD000UTSTOM S")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return ActiveOwnOrders(core) == before; }, 20000))
      << ActiveOwnOrders(core).join(u',').toStdString();

  // The dialog as the condition command opens it: no side, so both are withdrawn.
  bool bothSides = false;
  bool pairShown = false;
  OnModalWindow(S("TdlgTransWdOrders"), [&](QWidget& window) {
    TdlgTransWdOrders* dialog = LastOpenDialog<TdlgTransWdOrders>();
    ASSERT_NE(dialog, nullptr);
    auto* both = window.findChild<QCheckBox*>(S("WdBuySell"));
    ASSERT_NE(both, nullptr);
    bothSides = both->isChecked();
    EXPECT_EQ(dialog->CurrentSec(), S("USD000UTSTOM"));
    // The security also shows as its pair and settlement code.
    TfrmTransElemSecC* sec = dialog->frmSec();
    pairShown = VarToStr(sec->lcPair()->KeyValue()) == u"USD/RUB" &&
                VarToStr(sec->lcCode()->KeyValue()) == u"TOM";
    // Both sides: no tab carries the mark nor is drawn chosen. Unticked, the buy tab chosen
    // at opening does both; ticked again for the withdrawal. Closing after success follows
    // the profile.
    const TTabControlModel& tabs = dialog->BuySell()->Tabs();
    auto* bar = window.findChild<TTarvoTabControl*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(tabs.TabImageIndex(0), -1);
    EXPECT_EQ(tabs.TabImageIndex(1), -1);
    const QImage ticked = bar->grab().toImage();
    EXPECT_EQ(TabTop(ticked, *bar, 0), TabTop(ticked, *bar, 1));
    QTest::mouseClick(both, Qt::LeftButton, {}, QPoint(8, both->height() / 2));
    ASSERT_FALSE(both->isChecked());
    EXPECT_EQ(tabs.TabImageIndex(0), 1);
    EXPECT_EQ(tabs.TabImageIndex(1), -1);
    const QImage buy = bar->grab().toImage();
    EXPECT_NE(TabTop(buy, *bar, 0), TabTop(buy, *bar, 1));
    QTest::mouseClick(both, Qt::LeftButton, {}, QPoint(8, both->height() / 2));
    ASSERT_TRUE(both->isChecked());
    EXPECT_EQ(dialog->CloseOnSuccess, GVProfile()->CloseOnSuccess);
    // The firm's default account (TYPE D) of the exchange's TRDACC.
    TDefaultAccount account(dialog);
    EXPECT_TRUE(core_test::PumpUntil([&] { return account.IsReady(); }, 20000));
    EXPECT_EQ(account.Account(), S("MB0001TA0001"));
    TRvsParams filled;
    FillDefaultAccount(dialog, filled);
    EXPECT_EQ(VarToStr(filled.Get(S("ACCOUNT"))), S("MB0001TA0001"));
    auto* ok = window.findChild<QPushButton*>(S("Ok"));
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }));
    OnConfirmation([](TdlgTransConfirmation& confirmation) {
      QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
    });
    dialogs.Answer(mrOk, S("orders are withdrawn"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CETS")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  EXPECT_EQ(core.ShowTransactionDialog(S("TdlgTransWdOrders"), &params), mrOk) << dialogs.Pending();
  EXPECT_TRUE(bothSides);
  EXPECT_TRUE(pairShown);
  const QStringList after{S("EUR_RUB__TOM B"), S("USD000000TOD B")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return ActiveOwnOrders(core) == after; }, 20000))
      << ActiveOwnOrders(core).join(u',').toStdString();
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST(WdOrdersLogon, AnAdministratorNarrowsTheWithdrawalToAFirm) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, S("logged on"));
  TCurrencyShell& shell =
      run.Start(QSize(1280, 800), {S("tradeterm"), S("-user"), S("MA0001"), S("-password"),
                                   u'@' + AdminPasswordFile(run), S("-nss"), S("-layout"),
                                   S(TT_LAYOUTS_FOLDER) + S("/Trader.xml")});
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();
  ASSERT_TRUE(core.IsAdministrator());
  Order(core, "USD000UTSTOM", "B", "80.0000");
  Order(core, "EUR_RUB__TOM", "S", "120.0000");
  const QStringList before{S("EUR_RUB__TOM S"), S("USD000UTSTOM B")};
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return ActiveOwnOrders(core, "MA0001") == before; }, 20000))
      << ActiveOwnOrders(core, "MA0001").join(u',').toStdString();

  // All securities, both sides, the administrator's own firm chosen in the firm frame.
  bool firmEnabled = false;
  OnModalWindow(S("TdlgTransWdOrders"), [&](QWidget& window) {
    TdlgTransWdOrders* dialog = LastOpenDialog<TdlgTransWdOrders>();
    ASSERT_NE(dialog, nullptr);
    TfrmTransElemCpFirm* firm = dialog->frmFirm();
    firmEnabled = firm->FrameEnabled() && firm->lcCpFirm()->Enabled();
    auto* ok = window.findChild<QPushButton*>(S("Ok"));
    ASSERT_NE(ok, nullptr);
    // Another firm goes to the exchange as FIRMID, which refuses it: the dialog stays and
    // the orders too.
    firm->lcCpFirm()->SetKeyValue(Variant(S("MB0002")));
    ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }));
    OnConfirmation([](TdlgTransConfirmation& confirmation) {
      QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
    });
    dialogs.Answer(mrOk, S("Orders of firm MB0002 cannot be withdrawn"));
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(IdleUntil([&] { return dialogs.Pending() == 0 && ok->isEnabled(); }, 20000));
    EXPECT_EQ(ActiveOwnOrders(core, "MA0001"), before);
    // The own firm: withdrawn.
    firm->lcCpFirm()->SetKeyValue(Variant(S("MB0001")));
    OnConfirmation([](TdlgTransConfirmation& confirmation) {
      QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
    });
    dialogs.Answer(mrOk, S("orders are withdrawn"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  TRvsParams none;
  EXPECT_EQ(core.ShowTransactionDialog(S("TdlgTransWdOrders"), &none), mrOk) << dialogs.Pending();
  EXPECT_TRUE(firmEnabled);
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return ActiveOwnOrders(core, "MA0001").isEmpty(); }, 20000))
      << ActiveOwnOrders(core, "MA0001").join(u',').toStdString();
  QFile log(QString::fromStdString(run.Sim().LogPath()));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains(S("transaction WD_ORDERS -> 0"))) << text.toStdString();
  EXPECT_EQ(dialogs.Pending(), 0u);
}
