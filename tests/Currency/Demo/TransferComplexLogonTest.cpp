// The transfer to another trading member on the terminal logged on to the local exchange as
// the firm's manager, opened by the main window's "Enter to Trading Member..." command: the
// member is chosen in the target box (the own firm is not offered), the member's account
// that every firm sees is listed for it, and the transfer typed in reaches the exchange as
// COMPLEX_TRANSFER with the member and its account, where it waits for the member's
// opposite transfer.

#include "tests/Currency/Demo/DialogSteps.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqTransferComplexDialog.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemQtyBaseAFrame.h"
#include "Repository/TransElem/zoTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The firm's transfer orders as "SIDE QUANTITY ACCOUNT>CPFIRMID:CPACCOUNT STATUS" lines.
QStringList Transfers(TfmMain& core) {
  QStringList rows;
  TRvsTable* table = core.Store()->Tables()->FindTable(S("SECTRANSFERS"));
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    const TRvsRecordHelper row(table->Records()->Records(i));
    rows << row.AsString(S("BUYSELL")) + u' ' + row.AsString(S("QUANTITY")) + u' ' +
                row.AsString(S("ACCOUNT")) + u'>' + row.AsString(S("CPFIRMID")) + u':' +
                row.AsString(S("CPACCOUNT")) + u' ' + row.AsString(S("STATUS"));
  }
  rows.sort();
  return rows;
}

// The keys of a lookup combo's list.
QStringList Keys(TTransLookupCombo* combo, const char* field) {
  QStringList keys;
  TRvsView* view = combo->ListSource();
  for (int i = 0; view && i < view->Count(); ++i)
    keys << TRvsRecordHelper(view->Records()->GetItem(i)).AsString(S(field)).trimmed();
  keys.sort();
  return keys;
}

} // namespace

TEST(TransferComplexLogon, ATransferToAnotherMemberFromTheCommandReachesTheExchange) {
  TDemoRun run({"user MF0001 manager1 firm=MB0001 name=\"Firm Manager\" lang=E role=FirmManager",
                "market-add " + ExchangeSim::DataDir() + "/member-transfer.market"});
  ScriptedTaskDialogs dialogs;
  TfmMain* started = StartAsUser(run, dialogs, "MF0001", "manager1",
                                 {S("-layout"), S(TT_LAYOUTS_FOLDER) + S("/Trader.xml")});
  ASSERT_NE(started, nullptr);
  TfmMain& core = *started;
  auto registered =
      std::dynamic_pointer_cast<TTransactionDialogClass>(FindClass(S("TdlgTransTransferComplex")));
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->TransactionName(), S("COMPLEX_TRANSFER"));

  QStringList members;
  QStringList memberAccounts;
  int openingTab = -1;
  QString question;
  bool done = false;
  OnModalWindow(S("TdlgTransTransferComplex"), [&](QWidget& window) {
    auto* dialog = LastOpenDialog<TdlgTransTransferComplex>();
    ASSERT_NE(dialog, nullptr);
    openingTab = dialog->BuySell()->TabIndex();
    // From the own account to the member's: "Withdraw".
    ASSERT_TRUE(dialog->BuySell()->Tabs().RequestTabIndex(1));
    dialog->frmSec()->lcBoard()->SetKeyValue(Variant(S("TRAN")));
    dialog->frmSec()->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
    ASSERT_TRUE(IdleUntil([&] { return dialog->frmSource()->lcTrdAcc()->RowCount() > 1; }));
    dialog->frmSource()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    members = Keys(dialog->frmTrdAccFirm()->lcFirm(), "FIRMID");
    dialog->frmTrdAccFirm()->lcFirm()->SetKeyValue(Variant(S("MB0002")));
    // The member's accounts once they are loaded for it.
    IdleUntil([&] {
      memberAccounts = Keys(dialog->frmTarget()->lcTrdAcc(), "TRDACCID");
      return memberAccounts.contains(S("MB0002TA0001"));
    });
    dialog->frmTarget()->lcTrdAcc()->SetKeyValue(Variant(S("MB0002TA0001")));
    dialog->frmQty()->EdQty()->SetText(S("4"));
    if (!SendWhenReady(window, dialogs, S("is registered"), S("transfer-complex-dialog"),
                       S("transfer-complex-dialog"),
                       [&question](TdlgTransConfirmation& confirmation) {
                         question = confirmation.Subject()->text();
                       }))
      dialog->CancelClick();
    done = true;
  });
  ASSERT_TRUE(RunMainCommand(core, "TransferComplex"));
  ASSERT_TRUE(core_test::PumpUntil([&] { return done && dialogs.Pending() == 0; }, 30000))
      << dialogs.Pending() << SimLogText(run);
  // The complex transfer keeps the base's opening tab.
  EXPECT_EQ(openingTab, 0);
  EXPECT_FALSE(members.contains(S("MB0001"))) << members.join(u',').toStdString();
  EXPECT_TRUE(members.contains(S("MB0002"))) << members.join(u',').toStdString();
  EXPECT_EQ(memberAccounts, QStringList{S("MB0002TA0001")});
  EXPECT_TRUE(question.contains(S("transfer order"))) << question.toStdString();

  ASSERT_TRUE(RunMainCommand(core, "TransferOrders"));
  const QStringList expected{S("S 4 MB0001TA0001>MB0002:MB0002TA0001 O")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return Transfers(core) == expected; }, 20000))
      << Transfers(core).join(u',').toStdString();
  const std::string log = SimLogText(run);
  EXPECT_NE(log.find("transaction COMPLEX_TRANSFER fields "
                     "SECBOARD,SECCODE,BUYSELL,QUANTITY,ACCOUNT,CPFIRMID,CPACCOUNT"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("transaction COMPLEX_TRANSFER -> 0"), std::string::npos) << log;
}
