// The risk transfer on the terminal logged on to the local exchange as a trader who may
// transfer risk, opened by the main window's "Risk Transfer..." command: the counterparty firm
// chosen fills in the start of its account, the rest is typed in lower case and shows in upper
// case, and the transfer reaches the exchange as RISK_TRANSFER where the interface has it and
// as a complex deal without a price where it has not; either way the exchange registers a deal
// at no price addressed to the counterparty.

#include "tests/Currency/Demo/DialogSteps.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Core/TransDialogs/zoTransControls.h"
#include "Currency/fqRiskTransferDialog.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Repository/TransElem/zoTransElemQtyAFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The deals of NEGDEALS as "USERID SECCODE BUYSELL CPFIRMID PRICE QUANTITY STATUS" lines.
QStringList Deals(TfmMain& core) {
  return NegdealLines(core, {S("USERID"), S("SECCODE"), S("BUYSELL"), S("CPFIRMID"), S("PRICE"),
                             S("QUANTITY"), S("STATUS")});
}

// A trader of the demo firm whose user type (bit 64) allows risk transfers.
const std::string kRiskTrader = "user MR0001 risk1 firm=MB0001 name=\"Risk Trader\" lang=E type=65";

void TransferRisk(std::vector<std::string> config, const QString& transaction) {
  config.push_back(kRiskTrader);
  TDemoRun run(config);
  ScriptedTaskDialogs dialogs;
  TfmMain* started = StartAsUser(run, dialogs, "MR0001", "risk1");
  ASSERT_NE(started, nullptr);
  TfmMain& core = *started;
  auto registered =
      std::dynamic_pointer_cast<TTransactionDialogClass>(FindClass(S("TdlgTransRiskTransfer")));
  ASSERT_NE(registered, nullptr);

  QString name;
  QString prefilled;
  QString typed;
  QString question;
  bool done = false;
  OnModalWindow(S("TdlgTransRiskTransfer"), [&](QWidget& window) {
    auto* dialog = LastOpenDialog<TdlgTransRiskTransfer>();
    ASSERT_NE(dialog, nullptr);
    name = dialog->TransactionName();
    // From the own account: the sell side.
    ASSERT_TRUE(dialog->BuySell()->Tabs().RequestTabIndex(1));
    dialog->frmSec()->lcBoard()->SetKeyValue(Variant(S("CNGD")));
    dialog->frmSec()->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
    dialog->frmQty()->EdQty()->SetText(S("2"));
    ASSERT_TRUE(IdleUntil([&] { return dialog->frmSource()->lcTrdAcc()->RowCount() > 0; }));
    dialog->frmSource()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    dialog->frmCpFirm()->lcCpFirm()->SetKeyValue(Variant(S("MB0002")));
    prefilled = dialog->edCpTrdAcc()->Text();
    // The rest of the account typed after the firm's code.
    auto* account = window.findChild<QLineEdit*>(S("edCpTrdAcc"));
    ASSERT_NE(account, nullptr);
    account->setFocus();
    account->end(false);
    QTest::keyClicks(account, S("ta0001"));
    typed = account->text();
    if (!SendWhenReady(window, dialogs, S("is registered"), S("risk-transfer-dialog"),
                       S("risk-transfer-dialog"), [&question](TdlgTransConfirmation& confirmation) {
                         question = confirmation.Subject()->text();
                       }))
      dialog->CancelClick();
    done = true;
  });
  ASSERT_TRUE(RunMainCommand(core, "RiskTransfer"));
  ASSERT_TRUE(core_test::PumpUntil([&] { return done && dialogs.Pending() == 0; }, 30000))
      << dialogs.Pending() << SimLogText(run);
  EXPECT_EQ(name, transaction);
  EXPECT_EQ(prefilled, S("MB0002"));
  EXPECT_EQ(typed, S("MB0002TA0001"));
  EXPECT_TRUE(question.contains(S("risk transfer order"))) << question.toStdString();
  core.Ulso()->LoadTableAndRefresh(S("NEGDEALS"), nullptr, false, nullptr);
  const QStringList expected{S("MR0001 USD000UTSTOM S MB0002 0 2 O")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return Deals(core) == expected; }, 20000))
      << Deals(core).join(u',').toStdString();
  const std::string log = SimLogText(run);
  EXPECT_NE(log.find("transaction " + transaction.toStdString() +
                     " fields SECBOARD,SECCODE,BUYSELL,QUANTITY,ACCOUNT,CPFIRMID,CPACCOUNT"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("transaction " + transaction.toStdString() + " -> 0"), std::string::npos)
      << log;
}

} // namespace

TEST(RiskTransferLogon, ARiskTransferReachesTheExchangeAsRiskTransfer) {
  TransferRisk({"interface-add " + ExchangeSim::DataDir() + "/risk-transfer.iface"},
               S("RISK_TRANSFER"));
}

TEST(RiskTransferLogon, WithoutRiskTransferInTheInterfaceItGoesAsAComplexDeal) {
  TransferRisk({}, S("COMPLEX_NEGDEAL"));
}
