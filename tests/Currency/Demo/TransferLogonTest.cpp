// The transfer dialog on the terminal logged on to the local exchange, opened by the transfer
// command of the main window: it opens on "Withdraw", and a quantity typed in between the
// firm's two trading accounts on the transfer board reaches the exchange, which makes the
// transfer at once within the firm; a value transfer does the same where the interface's
// transaction has VALUE. The transfer information command shows the transfer order's text.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqTransferDialog.h"
#include "Currency/zoTransferInfoDialog.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Repository/TransElem/zoTransElemOrderValueFrame.h"
#include "Repository/TransElem/zoTransElemQtyBaseAFrame.h"
#include "Repository/TransElem/zoTransElemRmCheckTransferFrame.h"
#include "Repository/TransElem/zoTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The firm's transfer orders as "SIDE QUANTITY VALUE ACCOUNT>CPACCOUNT STATUS" lines, sorted.
QStringList Transfers(TfmMain& core) {
  QStringList rows;
  TRvsTable* table = core.Store()->Tables()->FindTable(S("SECTRANSFERS"));
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    const TRvsRecordHelper row(table->Records()->Records(i));
    rows << row.AsString(S("BUYSELL")) + u' ' + row.AsString(S("QUANTITY")) + u' ' +
                row.AsString(S("VALUE")) + u' ' + row.AsString(S("ACCOUNT")) + u'>' +
                row.AsString(S("CPACCOUNT")) + u' ' + row.AsString(S("STATUS"));
  }
  rows.sort();
  return rows;
}

// The firm's manager, who may enter transfers, with its password in a file only its owner may
// read, as the logon takes it.
const std::vector<std::string> kManager{
    "user MF0001 manager1 firm=MB0001 name=\"Firm Manager\" lang=E role=FirmManager"};

TCurrencyShell& StartManager(TDemoRun& run, ScriptedTaskDialogs& dialogs) {
  const QString path = QString::fromStdString(run.Root()) + S("/manager-password");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write("manager1\n");
  file.close();
  dialogs.Answer(mrCancel, S("logged on"));
  return run.Start(QSize(1280, 800),
                   {S("tradeterm"), S("-user"), S("MF0001"), S("-password"), u'@' + path, S("-nss"),
                    S("-layout"), S(TT_LAYOUTS_FOLDER) + S("/Trader.xml")});
}

// Enters a transfer in the dialog the transfer command opens, `amount` typing its amount, and
// waits for the firm's transfer orders to read `made`.
void EnterTransfer(const std::vector<std::string>& config, bool byValue,
                   const std::function<void(TdlgTransTransfer&)>& amount, const QStringList& made) {
  TDemoRun run(config);
  ScriptedTaskDialogs dialogs;
  TfmMain& core = StartManager(run, dialogs).Core();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, 60000));
  auto registered =
      std::dynamic_pointer_cast<TTransactionDialogClass>(FindClass(S("TdlgTransTransfer")));
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->TransactionName(), S("COMPLEX_TRANSFER"));

  bool done = false;
  bool onWithdraw = false;
  bool byQuantity = false;
  bool userChecks = false;
  OnModalWindow(S("TdlgTransTransfer"), [&](QWidget& window) {
    auto* dialog = LastOpenDialog<TdlgTransTransfer>();
    ASSERT_NE(dialog, nullptr);
    onWithdraw = dialog->BuySell()->TabIndex() == 1;
    byQuantity =
        byValue ? dialog->frmValue() && !dialog->frmQty() : dialog->frmQty() && !dialog->frmValue();
    dialog->frmSec()->lcBoard()->SetKeyValue(Variant(S("TRAN")));
    dialog->frmSec()->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
    // The user's limit checks are open on the transfer board.
    userChecks = dialog->frmRmCheckUser() && dialog->frmRmCheckUser()->Enabled();
    ASSERT_TRUE(IdleUntil([&] { return dialog->frmSource()->lcTrdAcc()->RowCount() > 1; }));
    dialog->frmSource()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    ASSERT_TRUE(IdleUntil([&] { return dialog->frmTarget()->lcTrdAcc()->RowCount() > 1; }));
    dialog->frmTarget()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0002")));
    amount(*dialog);
    auto* ok = window.findChild<QPushButton*>(S("Ok"));
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }));
    OnConfirmation([](TdlgTransConfirmation& confirmation) {
      QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
    });
    dialogs.Answer(mrOk, S("is registered"));
    QTest::mouseClick(ok, Qt::LeftButton);
    done = true;
  });
  TCustomAction* command = core.ActionCatalogue()->FindAction(S("TransferNoParam"));
  ASSERT_NE(command, nullptr);
  command->Update();
  ASSERT_TRUE(command->Enabled());
  command->Execute();
  ASSERT_TRUE(core_test::PumpUntil([&] { return done && dialogs.Pending() == 0; }, 30000))
      << dialogs.Pending();
  EXPECT_TRUE(onWithdraw);
  EXPECT_TRUE(byQuantity);
  EXPECT_TRUE(userChecks);
  // The transfer orders' window brings the firm's transfers.
  TCustomAction* orders = core.ActionCatalogue()->FindAction(S("TransferOrders"));
  ASSERT_NE(orders, nullptr);
  orders->Update();
  ASSERT_TRUE(orders->Enabled());
  orders->Execute();
  ASSERT_TRUE(core_test::PumpUntil([&] { return Transfers(core) == made; }, 20000))
      << Transfers(core).join(u',').toStdString();
  QFile log(QString::fromStdString(run.Sim().LogPath()));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains(S("transaction COMPLEX_TRANSFER -> 0"))) << text.toStdString();
  // The transfer information of the current transfer order: it carries no text.
  QString information;
  OnModalWindow(S("dlgTransferInfo"), [&](QWidget& window) {
    auto* info = qobject_cast<TdlgTransferInfo*>(&window);
    ASSERT_NE(info, nullptr);
    information = info->Info->toPlainText();
    info->Close->click();
  });
  TCustomAction* infoCommand = core.ActionCatalogue()->FindAction(S("TransferInfo"));
  ASSERT_NE(infoCommand, nullptr);
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        infoCommand->Update();
        return infoCommand->Enabled();
      },
      20000));
  infoCommand->Execute();
  ASSERT_TRUE(core_test::PumpUntil([&] { return !information.isEmpty(); }, 20000));
  EXPECT_EQ(information, S("< No additional information specified >"));

  // The amount went as the interface's transaction has it.
  EXPECT_TRUE(text.contains(byValue ? S("BUYSELL,VALUE,TRANSFERTYPE,ACCOUNT")
                                    : S("BUYSELL,QUANTITY,ACCOUNT")))
      << text.toStdString();
}

} // namespace

TEST(TransferLogon, AQuantityTransferFromTheCommandReachesTheExchange) {
  // Withdrawn from the first account into the second, and the firm's counter order.
  EnterTransfer(kManager, false,
                [](TdlgTransTransfer& dialog) { dialog.frmQty()->EdQty()->SetText(S("3")); },
                {S("B 3 0 MB0001TA0002>MB0001TA0001 M"), S("S 3 0 MB0001TA0001>MB0001TA0002 M")});
}

TEST(TransferLogon, AValueTransferFromTheCommandReachesTheExchange) {
  std::vector<std::string> config = kManager;
  config.push_back("interface-replace " + ExchangeSim::DataDir() + "/transfer-value.iface");
  EnterTransfer(
      config, true,
      [](TdlgTransTransfer& dialog) {
        dialog.frmValue()->EdOrderValue()->SetText(S("1250.50"));
        dialog.TransferType()->SetChecked(true);
      },
      {S("B 0 1250.5 MB0001TA0002>MB0001TA0001 M"), S("S 0 1250.5 MB0001TA0001>MB0001TA0002 M")});
}
