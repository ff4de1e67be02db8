// The negotiated-deal dialog of a market whose orders carry no client codes, on the terminal
// logged on to the local exchange: the dialog has the client reference in place of the
// trading-account group, waits for the firm's default account, and the deal goes to the
// exchange with that account.

#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqNegdealDialog.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/zoAccount.h"
#include "Platform/Ui/Actions.h"
#include "Repository/TransElem/zoTransLookupCombo.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

} // namespace

TEST(NegdealDefaultAccountLogon, ADealWithoutClientCodesGoesWithTheFirmsDefaultAccount) {
  TDemoRun run({"interface-replace " + ExchangeSim::DataDir() + "/no-clientcodes.iface"});
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  ASSERT_TRUE(FocusSecurity(core, S("CNGD"), S("USD000UTSTOM")));
  TCustomAction* enter = core.ActionCatalogue()->FindAction(S("NegdealFromMenu"));
  ASSERT_NE(enter, nullptr);

  bool accountGroup = true;
  bool clientRef = false;
  QString account;
  OnModalWindow(S("TdlgTransNegdeal"), [&](QWidget& window) {
    TdlgTransNegdeal* dialog = LastOpenDialog<TdlgTransNegdeal>();
    ASSERT_NE(dialog, nullptr);
    accountGroup = dialog->frmTrdAcc() != nullptr;
    clientRef = dialog->frmClientRef() != nullptr;
    ASSERT_NE(dialog->Account(), nullptr);
    dialog->frmCpFirm()->lcCpFirm()->SetKeyValue(Variant(S("MB0002")));
    dialog->frmPrice()->EdPrice()->SetText(S("92.4000"));
    dialog->frmQty()->EdQty()->SetText(S("6"));
    auto* ok = window.findChild<QPushButton*>(S("Ok"));
    ASSERT_NE(ok, nullptr);
    // OK comes once the session has told the firm's default account.
    ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }));
    account = dialog->Account()->Account();
    OnConfirmation([](TdlgTransConfirmation& confirmation) {
      QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
    });
    dialogs.Answer(mrOk, S("is registered"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  enter->Update();
  ASSERT_TRUE(enter->Enabled());
  enter->Execute();
  EXPECT_FALSE(accountGroup);
  EXPECT_TRUE(clientRef);
  EXPECT_EQ(account, S("MB0001TA0001"));
  core.Ulso()->LoadTableAndRefresh(S("NEGDEALS"), nullptr, false, nullptr);
  const QStringList fields{S("USERID"),  S("BUYSELL"), S("CPFIRMID"),
                           S("ACCOUNT"), S("PRICE"),   S("STATUS")};
  const QStringList expected{S("MU0001 B MB0002 MB0001TA0001 92.4 O")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return NegdealLines(core, fields) == expected; }, 20000))
      << NegdealLines(core, fields).join(u',').toStdString() << SimLogTail(run);
  EXPECT_EQ(dialogs.Pending(), 0u);
}
