// The transfer dialog over the main window logged on to the local exchange as the firm's
// manager, opened by the transfer command on the transfer board: the "Withdraw" tab chosen,
// the source and target boxes captioned for it, and the user's limit checks open.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Currency/fqTransferDialog.h"
#include "Repository/TransElem/zoTransElemQtyBaseAFrame.h"
#include "Repository/TransElem/zoTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace tt_test;

// Fills and photographs a modal dialog from a timer while the command that opened it is being
// carried out. The body logs on, queues a polling function, executes the command and pumps events
// until the flag shot is set. The poll queues itself again until the dialog is the visible modal
// window, then sets the board, security, accounts and quantity in the model, checks the widgets,
// takes the picture and cancels.
TEST(TransferDialogShot, WithdrawOnTheTransferBoard) {
  TDemoRun run({"user MF0001 manager1 firm=MB0001 name=\"Firm Manager\" lang=E role=FirmManager"});
  ScriptedTaskDialogs dialogs;
  const QString path = QString::fromStdString(run.Root()) + QStringLiteral("/manager-password");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Access is narrowed while the file is still empty, before the password goes in; close() then
  // flushes it for the logon to read.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write("manager1\n");
  file.close();
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TfmMain& core =
      run.Start(QSize(1280, 800),
                {QStringLiteral("tradeterm"), QStringLiteral("-user"), QStringLiteral("MF0001"),
                 QStringLiteral("-password"), u'@' + path, QStringLiteral("-nss"),
                 QStringLiteral("-layout"), QStringLiteral(TT_LAYOUTS_FOLDER "/Trader.xml")})
          .Core();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, 60000));
  bool shot = false;
  // Held by shared pointer so the lambda can name itself when it queues the next try.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&, poll] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != u"TdlgTransTransfer" || !modal->isVisible()) {
      // Queued again instead of looped, so events go on being handled and the dialog can come up.
      QTimer::singleShot(5, *poll);
      return;
    }
    auto* dialog = LastOpenDialog<TdlgTransTransfer>();
    ASSERT_NE(dialog, nullptr);
    dialog->frmSec()->lcBoard()->SetKeyValue(Variant(QStringLiteral("TRAN")));
    dialog->frmSec()->lcSec()->SetKeyValue(Variant(QStringLiteral("USD000UTSTOM")));
    // The source and the target take different accounts, so at least two rows must be there before
    // either is set.
    ASSERT_TRUE(IdleUntil([&] { return dialog->frmTarget()->lcTrdAcc()->RowCount() > 1; }));
    dialog->frmSource()->lcTrdAcc()->SetKeyValue(Variant(QStringLiteral("MB0001TA0001")));
    dialog->frmTarget()->lcTrdAcc()->SetKeyValue(Variant(QStringLiteral("MB0001TA0002")));
    dialog->frmQty()->EdQty()->SetText(QStringLiteral("3"));
    // The window shows what the model holds.
    auto* quantity = modal->findChild<QLineEdit*>(QStringLiteral("edQty"));
    ASSERT_NE(quantity, nullptr);
    ASSERT_TRUE(IdleUntil([&] { return quantity->text() == u"3"; }));
    auto* source = modal->findChild<QGroupBox*>(QStringLiteral("SourceBox"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->title(), QStringLiteral(" Withdraw from "));
    Screenshot(*modal, QStringLiteral("transfer-dialog"));
    // Clearing the function below ends the cycle of a function that owns a pointer to itself; the
    // timer runs its own copy.
    shot = true;
    *poll = nullptr;
    dialog->CancelClick();
  };
  // Queued before Execute(), so that the first try can run inside the dialog's own event loop.
  QTimer::singleShot(0, *poll);
  TCustomAction* command = core.ActionCatalogue()->FindAction(QStringLiteral("TransferNoParam"));
  ASSERT_NE(command, nullptr);
  command->Update();
  command->Execute();
  ASSERT_TRUE(core_test::PumpUntil([&] { return shot; }, 30000));
}
