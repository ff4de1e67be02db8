// The swap negotiated-deal dialog on the terminal logged on to the local exchange, opened by
// the swap deal command on the swap row of the securities window: the swap deal typed in by
// MU0001 to MU0002's firm and addressed to its market maker's alias, at a negative price,
// reaches the exchange and shows in NEGDEALS.

#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqNegdealSwapDialog.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Ui/Actions.h"
#include "Repository/TransElem/zoTransElemCpUserAliasFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

} // namespace

TEST(NegdealSwapDialogLogon, ASwapDealTypedInReachesTheExchange) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  // Registered at start-up as a deal dialog under the name the swap deal commands open.
  auto registered =
      std::dynamic_pointer_cast<TNegdealDialogClass>(FindClass(S("TdlgTransNegdealSwap")));
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->TransactionName(), S("NEGDEAL_SWAP"));

  ASSERT_TRUE(FocusSecurity(core, S("CNGD"), S("USD000TODTOM")));
  TCustomAction* enter = core.ActionCatalogue()->FindAction(S("NegdealSwapMenu"));
  ASSERT_NE(enter, nullptr);

  QStringList tabs;
  QString security;
  QString transaction;
  OnModalWindow(S("TdlgTransNegdealSwap"), [&](QWidget& window) {
    TdlgTransNegdealSwap* dialog = LastOpenDialog<TdlgTransNegdealSwap>();
    ASSERT_NE(dialog, nullptr);
    TTabControlModel& model = dialog->BuySell()->Tabs();
    for (int i = 0; i < model.Count(); ++i)
      tabs << model.TabText(i);
    security = dialog->CurrentBoard() + u' ' + dialog->CurrentSec();
    transaction = dialog->TransactionName();
    dialog->frmCpFirm()->lcCpFirm()->SetKeyValue(Variant(S("MB0002")));
    dialog->frmPrice()->EdPrice()->SetText(S("-0.0150"));
    dialog->frmQty()->EdQty()->SetText(S("2"));
    // The exchange's swap deals are addressed to a user by alias.
    ASSERT_NE(dialog->frmCpUserAlias(), nullptr);
    dialog->frmCpUserAlias()->edCpUserAlias()->SetText(S("MAKER"));
    ASSERT_NE(dialog->frmTrdAcc(), nullptr);
    dialog->frmTrdAcc()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    auto* ok = window.findChild<QPushButton*>(S("Ok"));
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }));
    Screenshot(window, S("negdeal-swap-dialog"));
    OnConfirmation([](TdlgTransConfirmation& confirmation) {
      QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
    });
    dialogs.Answer(mrOk, S("is registered"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  enter->Update();
  ASSERT_TRUE(enter->Enabled());
  enter->Execute();
  EXPECT_EQ(tabs, (QStringList{S("Sell/Buy"), S("Buy/Sell")}));
  EXPECT_EQ(security, S("CNGD USD000TODTOM"));
  EXPECT_EQ(transaction, S("NEGDEAL_SWAP"));
  core.Ulso()->LoadTableAndRefresh(S("NEGDEALS"), nullptr, false, nullptr);
  const QStringList fields{S("USERID"),   S("SECBOARD"), S("SECCODE"), S("BUYSELL"),
                           S("CPFIRMID"), S("ACCOUNT"),  S("PRICE"),   S("STATUS")};
  const QStringList expected{S("MU0001 CNGD USD000TODTOM B MB0002 MB0001TA0001 -0.015 O")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return NegdealLines(core, fields) == expected; }, 20000))
      << NegdealLines(core, fields).join(u',').toStdString() << " pending " << dialogs.Pending()
      << SimLogTail(run);
  EXPECT_EQ(dialogs.Pending(), 0u);
}
