// The edition's confirmation in the terminal logged on to the local exchange: a complex transfer
// asks in the edition's window, whose account captions follow the transfer's side.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Currency/fqTransConfirmDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace tt_test;

// Logs on once, then puts the same COMPLEX_TRANSFER request through ExecuteRequest for side B and
// side S, declining the confirmation both times. The handler set by OnConfirmation copies the
// window's list as "caption=value" lines before it cancels, and the expectations read those copies
// once the call has returned.
TEST(TransConfirmFQLogon, AComplexTransferCaptionsItsAccountsBySide) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  // Queued before Start so that the logon question finds its answer waiting.
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();

  for (const char* side : {"B", "S"}) {
    SCOPED_TRACE(side);
    TRvsParams transfer;
    // The braced list needs one element type: side is a const char*, so its pair matches those of
    // the literals. QUANTITY holds an int and is therefore added separately.
    for (const auto& [name, value] :
         {std::pair{"SECBOARD", "TRAN"}, std::pair{"SECCODE", "USD000UTSTOM"},
          std::pair{"BUYSELL", side}, std::pair{"ACCOUNT", "MB0001TA0001"},
          std::pair{"CPFIRMID", "MB0002"}, std::pair{"CPACCOUNT", "MB0002TA0001"}})
      transfer.Add(QString::fromLatin1(name), Variant(QString::fromLatin1(value)));
    transfer.Add(QStringLiteral("QUANTITY"), Variant(1));
    TExecuteRequest request;
    request.Transaction = QStringLiteral("COMPLEX_TRANSFER");
    request.Params = &transfer;
    request.Confirmation = QStringLiteral("transfer order");
    QStringList asked;
    bool edition = false;
    // Set before ExecuteRequest, which raises the window; the lambda writes to this pass's locals
    // by reference.
    OnConfirmation([&](TdlgTransConfirmation& dialog) {
      edition = qobject_cast<TdlgTransConfirmationFQ*>(&dialog) != nullptr;
      for (int i = 0; i < dialog.ParamList()->topLevelItemCount(); ++i)
        asked << dialog.ParamList()->topLevelItem(i)->text(0) + u'=' +
                     dialog.ParamList()->topLevelItem(i)->text(1);
      QTest::mouseClick(dialog.Cancel(), Qt::LeftButton);
    });
    EXPECT_FALSE(core.ExecuteRequest(request)) << "No sends nothing";
    EXPECT_TRUE(edition);
    // The accounts stay put and the captions swap: MB0001TA0001 in ACCOUNT is assigned to for B
    // and withdrawn from for S, with CPACCOUNT the reverse.
    const bool buy = side[0] == 'B';
    EXPECT_TRUE(asked.contains(buy ? u"Position to assign to=MB0001TA0001"
                                   : u"Position to withdraw=MB0001TA0001"))
        << asked.join(u',').toStdString();
    EXPECT_TRUE(asked.contains(buy ? u"Position to withdraw=MB0002TA0001"
                                   : u"Position to assign to=MB0002TA0001"))
        << asked.join(u',').toStdString();
    EXPECT_TRUE(asked.contains(u"Counterparty=MB0002")) << "other fields keep their captions";
  }
}
