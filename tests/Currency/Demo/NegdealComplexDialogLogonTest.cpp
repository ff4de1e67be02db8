// The complex negotiated-deal dialogs on the terminal logged on to the local exchange: the
// complex deal commands on a security of the securities window open the counterparty forms,
// whose deal between two accounts of the firm the exchange matches at once; the plain complex
// deal (its commands are switched off in the catalogue, the main window still opens its class)
// sells from the source account only and names the target's firm.

#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Core/TransDialogs/zoTransControls.h"
#include "Currency/fqNegdealComplexCpDialog.h"
#include "Currency/fqNegdealSwapComplexCpDialog.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Platform/Ui/Actions.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Each test starts its own terminal run, queues a step with OnModalWindow and then opens the
// dialog. The opening call returns only after the deal is sent, so the step works while that call
// is still running. EnterComplexDeal fills and confirms the form from inside the step and leaves
// what it read in a TSeen. The test checks that copy afterwards, then reloads NEGDEALS and polls
// until the deal's rows appear there.
QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The order here is the word order of the expected lines: "MU0001 CNGD USD000UTSTOM B MB0001
// MB0001TA0001 92.5 M" reads from USERID to STATUS. Quantity is not among the fields, so the 4
// typed in is not compared.
const QStringList kFields{S("USERID"),   S("SECBOARD"), S("SECCODE"), S("BUYSELL"),
                          S("CPFIRMID"), S("ACCOUNT"),  S("PRICE"),   S("STATUS")};

// What a step saw of the dialog.
struct TSeen {
  // The members start empty, so a step that stopped early fails the comparisons made after the
  // dialog.
  QStringList Tabs;
  QString Source;
  QString Target;
  QString Security;
};

// Fills the shown complex dialog `D` (price, quantity, the two accounts), takes its picture
// and sends the deal, confirming it.
template <class D>
void EnterComplexDeal(QWidget& window, ScriptedTaskDialogs& dialogs, const char* price,
                      const char* shot, TSeen& seen) {
  // The dialog object gives the typed frames, while the OK button is looked up by name in the
  // window itself. An ASSERT here leaves only this function, which is why it returns void and
  // reports through `seen`.
  D* dialog = LastOpenDialog<D>();
  ASSERT_NE(dialog, nullptr);
  TTabControlModel& tabs = dialog->BuySell()->Tabs();
  for (int i = 0; i < tabs.Count(); ++i)
    seen.Tabs << tabs.TabText(i);
  // Read before anything is filled in, so it shows the security the dialog was opened with.
  seen.Security = dialog->CurrentBoard() + u' ' + dialog->CurrentSec();
  dialog->frmPrice()->EdPrice()->SetText(S(price));
  dialog->frmQty()->EdQty()->SetText(S("4"));
  dialog->frmSource()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
  dialog->frmTarget()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0002")));
  // The captions tell which side each account takes, and must be copied before the click on OK
  // sends the deal.
  seen.Source = dialog->SourceBox()->Caption();
  seen.Target = dialog->TargetBox()->Caption();
  auto* ok = window.findChild<QPushButton*>(S("Ok"));
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }));
  Screenshot(window, S(shot));
  // The confirmation's handler and the answer to the "is registered" message are both set up
  // before the click on OK that leads to them.
  OnConfirmation([](TdlgTransConfirmation& confirmation) {
    QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
  });
  dialogs.Answer(mrOk, S("is registered"));
  QTest::mouseClick(ok, Qt::LeftButton);
}

} // namespace

TEST(NegdealComplexDialogLogon, TheComplexCommandsMatchADealBetweenTheFirmsAccounts) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();

  {
    SCOPED_TRACE("complex deal with a counterparty member");
    // The command takes its security from this row, so the row must be current before the action
    // is updated and executed.
    ASSERT_TRUE(FocusSecurity(core, S("CNGD"), S("USD000UTSTOM")));
    TCustomAction* enter = core.ActionCatalogue()->FindAction(S("NegdealComplexCP"));
    ASSERT_NE(enter, nullptr);
    TSeen seen;
    // Copied out before EnterComplexDeal runs, since that call completes the deal.
    QString member;
    // Queued ahead of Execute, which does not return until the dialog is done with. The step
    // captures locals by reference, and they outlive it because it runs within that call.
    OnModalWindow(S("TdlgTransNegdealComplexCP"), [&](QWidget& window) {
      // The counterparty member starts as the user's own firm.
      member = LastOpenDialog<TdlgTransNegdealComplexCP>()->frmTrdAccFirm()->FirmID();
      EnterComplexDeal<TdlgTransNegdealComplexCP>(window, dialogs, "92.5000",
                                                  "negdeal-complex-cp-dialog", seen);
    });
    enter->Update();
    ASSERT_TRUE(enter->Enabled());
    enter->Execute();
    EXPECT_EQ(member, S("MB0001"));
    EXPECT_EQ(seen.Tabs, (QStringList{S("Buy"), S("Sell")}));
    EXPECT_EQ(seen.Security, S("CNGD USD000UTSTOM"));
    // The buy side buys to the source account and sells from the target.
    EXPECT_EQ(seen.Source, S(" Buy to account"));
    EXPECT_EQ(seen.Target, S(" Sell from account"));
    core.Ulso()->LoadTableAndRefresh(S("NEGDEALS"), nullptr, false, nullptr);
    // One matched deal gives two rows, one for each account. NegdealLines sorts its lines, so B
    // comes before S.
    const QStringList expected{S("MU0001 CNGD USD000UTSTOM B MB0001 MB0001TA0001 92.5 M"),
                               S("MU0001 CNGD USD000UTSTOM S MB0001 MB0001TA0002 92.5 M")};
    ASSERT_TRUE(
        core_test::PumpUntil([&] { return NegdealLines(core, kFields) == expected; }, 20000))
        << NegdealLines(core, kFields).join(u',').toStdString() << SimLogTail(run);
  }
  {
    SCOPED_TRACE("swap complex deal with a counterparty member, at a zero price");
    ASSERT_TRUE(FocusSecurity(core, S("CNGD"), S("USD000TODTOM")));
    TCustomAction* enter = core.ActionCatalogue()->FindAction(S("NegdealSwapComplexCP"));
    ASSERT_NE(enter, nullptr);
    TSeen seen;
    OnModalWindow(S("TdlgTransNegdealSwapComplexCP"), [&](QWidget& window) {
      // The zero price must still let OK become enabled, and it comes back as "0" in the deal's
      // line.
      EnterComplexDeal<TdlgTransNegdealSwapComplexCP>(window, dialogs, "0",
                                                      "negdeal-swap-complex-cp-dialog", seen);
    });
    enter->Update();
    ASSERT_TRUE(enter->Enabled());
    enter->Execute();
    EXPECT_EQ(seen.Security, S("CNGD USD000TODTOM"));
    core.Ulso()->LoadTableAndRefresh(S("NEGDEALS"), nullptr, false, nullptr);
    // The run is shared with the block above, whose two rows are still in the table, so this looks
    // for one line instead of comparing the whole list.
    ASSERT_TRUE(core_test::PumpUntil(
        [&] {
          return NegdealLines(core, kFields)
              .contains(S("MU0001 CNGD USD000TODTOM S MB0001 MB0001TA0002 0 M"));
        },
        20000))
        << NegdealLines(core, kFields).join(u',').toStdString() << SimLogTail(run);
  }
  // Nothing is left pending only if both deals used up their scripted answers.
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST(NegdealComplexDialogLogon, ThePlainComplexDealSellsToTheTargetsFirm) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  TSeen seen;
  // Starts as true so that the check below fails if the step never ran.
  bool memberFrame = true;
  OnModalWindow(S("TdlgTransNegdealComplex"), [&](QWidget& window) {
    memberFrame = LastOpenDialog<TdlgTransNegdealComplex>()->frmTrdAccFirm() != nullptr;
    EnterComplexDeal<TdlgTransNegdealComplex>(window, dialogs, "92.6000", "negdeal-complex-dialog",
                                              seen);
  });
  // No row is focused and no action is used here, so the parameters name the security.
  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CNGD")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  core.ShowTransactionDialog(S("TdlgTransNegdealComplex"), &params);
  EXPECT_FALSE(memberFrame);
  EXPECT_EQ(seen.Tabs, QStringList{S("Sell")});
  EXPECT_EQ(seen.Source, S(" Sell from account"));
  EXPECT_EQ(seen.Target, S(" Buy to account"));
  core.Ulso()->LoadTableAndRefresh(S("NEGDEALS"), nullptr, false, nullptr);
  // The sides are the reverse of the counterparty form's: the source MB0001TA0001 has the S row
  // and the target MB0001TA0002 the B row. The run is new, so these two are the whole table.
  const QStringList expected{S("MU0001 CNGD USD000UTSTOM B MB0001 MB0001TA0002 92.6 M"),
                             S("MU0001 CNGD USD000UTSTOM S MB0001 MB0001TA0001 92.6 M")};
  ASSERT_TRUE(core_test::PumpUntil([&] { return NegdealLines(core, kFields) == expected; }, 20000))
      << NegdealLines(core, kFields).join(u',').toStdString() << SimLogTail(run);
  EXPECT_EQ(dialogs.Pending(), 0u);
}
