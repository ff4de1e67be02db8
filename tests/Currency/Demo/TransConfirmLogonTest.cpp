// The transaction confirmation in the terminal logged on to the local exchange: a request with
// a confirmation asks in the confirmation window with the interface model's captions, sends on
// Yes and nothing on No; a transaction-log row's "Details..." shows the logged parameters; the
// log describes its rows as the confirmation does; the session binds the lot-size history.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TestOrderDialog.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Session/zoLotSizeHist.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Platform/Ui/ActionUpdater.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace tt_test;
using tt_test::TdlgTestOrder;
using tt_test::TTestOrderMeta;

namespace {

constexpr int kLogonMs = 60000;

int LogRows(TfmMain& core) {
  TRvsTable* log = core.Store()->FindTable(QStringLiteral("SYS_TRANSLOG"));
  return log ? log->Records()->Count() : -1;
}

// The lines of the window's list as "caption=value".
QStringList Lines(const TdlgTransConfirmation& dialog) {
  QStringList lines;
  for (int i = 0; i < dialog.ParamList()->topLevelItemCount(); ++i)
    lines << dialog.ParamList()->topLevelItem(i)->text(0) + u'=' +
                 dialog.ParamList()->topLevelItem(i)->text(1);
  return lines;
}

void FillOrder(TRvsParams& order) {
  order.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  order.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  order.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  order.Add(QStringLiteral("PRICE"), VarFixedCreate(StrToFixed(QStringLiteral("50.0000"))));
  order.Add(QStringLiteral("QUANTITY"), Variant(1));
}

} // namespace

TEST(TransConfirmLogon, ARequestAsksAndDetailsShowTheLoggedTransaction) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  TfmBaseMainView& view = shell.View();
  TfmMain& core = shell.Core();

  TRvsParams order;
  FillOrder(order);
  TExecuteRequest request;
  request.Transaction = QStringLiteral("ORDER");
  request.Params = &order;
  request.Confirmation = QStringLiteral("enter order");

  // No: nothing is sent.
  QStringList asked;
  OnConfirmation([&asked, &view](TdlgTransConfirmation& dialog) {
    EXPECT_EQ(dialog.parentWidget(), &view);
    asked = Lines(dialog);
    QTest::mouseClick(dialog.Cancel(), Qt::LeftButton);
  });
  EXPECT_FALSE(core.ExecuteRequest(request));
  // The captions and the side's text come from the exchange's interface.
  EXPECT_EQ(asked, QStringList({QStringLiteral("Board=CETS"), QStringLiteral("Code=USD000UTSTOM"),
                                QStringLiteral("B/S=Buy"), QStringLiteral("Price=50.0000"),
                                QStringLiteral("Lots=1")}))
      << asked.join(u',').toStdString();
  core_test::PumpUntil([] { return false; }, 300);
  EXPECT_EQ(LogRows(core), 0);

  // Yes: the order goes out and the log has it.
  OnConfirmation(
      [](TdlgTransConfirmation& dialog) { QTest::mouseClick(dialog.Ok(), Qt::LeftButton); });
  EXPECT_TRUE(core.ExecuteRequest(request));
  ASSERT_TRUE(core_test::PumpUntil([&] { return LogRows(core) == 1; }, 20000));

  // The log describes its rows as the confirmation does.
  ASSERT_TRUE(KqRenderServices().DescribeTransaction);
  EXPECT_EQ(KqRenderServices().DescribeTransaction(QStringLiteral("ORDER"), order),
            u"Buy 1 CETS:USD000UTSTOM x 50.0000 ");

  // "Details..." of the log's row: the logged parameters under the same captions.
  QAction* entry = nullptr;
  for (QAction* top : view.menuBar()->actions())
    if (top->menu() && top->menu()->objectName() == u"SessionMenu") {
      ActionUpdater::UpdateMenu(top->menu());
      for (QAction* item : top->menu()->actions())
        if (item->text() == u"&Transaction Log")
          entry = item;
    }
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  TfrBaseBrowse* window = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        window = BrowseWindow(core, QStringLiteral("TransLog"));
        return window && window->GetCurrent() && WindowRows(window).first().contains(u"|Y|");
      },
      20000));
  TCustomAction* details = core.ActionCatalogue()->FindAction(QStringLiteral("ViewTransParams"));
  ASSERT_NE(details, nullptr);
  details->Update();
  ASSERT_TRUE(details->Enabled());
  QStringList shown;
  QString subject;
  OnConfirmation([&shown, &subject](TdlgTransConfirmation& dialog) {
    shown = Lines(dialog);
    subject = dialog.Subject()->text();
    EXPECT_FALSE(dialog.Ok()->isVisible());
    EXPECT_EQ(dialog.Cancel()->text(), u"Close");
    EXPECT_EQ(dialog.Picture(), kTransSucceededImage);
    QTest::mouseClick(dialog.Cancel(), Qt::LeftButton);
  });
  details->Execute();
  EXPECT_TRUE(subject.startsWith(u"KQ:ORDER: succeeded\n")) << subject.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("B/S=Buy"))) << shown.join(u',').toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Code=USD000UTSTOM")))
      << shown.join(u',').toStdString();

  // The session bound the lot-size history: the exchange changed EUR/USD's lot today.
  TLotSizeHistory::TChange change;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        return LotSizeHistory()->RecentChange(QStringLiteral("CETS"),
                                              QStringLiteral("EURUSD000TOM"), change);
      },
      20000));
  EXPECT_EQ(change.PrevLotSize.AsInt64(), 100);
  EXPECT_EQ(change.LotSize, TFixed(1000));
  EXPECT_FALSE(LotSizeHistory()->RecentChange(QStringLiteral("CETS"),
                                              QStringLiteral("USD000UTSTOM"), change));

  dialogs.Answer(mrYes, QStringLiteral("quit"));
  view.close();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
  EXPECT_EQ(dialogs.Pending(), 0u);
  run.Close();
  EXPECT_FALSE(LotSizeHistory()->Active()) << "the history goes with the session's store";
}

// An order dialog over the session: an order in the security whose lot size the exchange
// changed today is entered only when the warning is accepted, and then asks in the
// confirmation window before it reaches the exchange.
TEST(TransConfirmLogon, AnOrderDialogWarnsOfTheLotSizeAndConfirms) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  TfmMain& core = shell.Core();
  TLotSizeHistory::TChange change;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        return LotSizeHistory()->RecentChange(QStringLiteral("CETS"),
                                              QStringLiteral("EURUSD000TOM"), change);
      },
      20000));

  RegisterNonModalDialogs({QStringLiteral("TdlgTestOrder")});
  TTestOrderMeta meta;
  meta.Manager = core.Ulso();
  struct TClose {
    ~TClose() {
      for (TdlgBaseTransaction* dialog : std::vector(TdlgBaseTransaction::Dialogs()))
        delete dialog;
    }
  } close;
  auto* order = static_cast<TdlgTestOrder*>(
      TdlgBaseTransaction::Create(meta, nullptr, core.Store(), dmEnter));
  order->Type(QStringLiteral("CETS"), QStringLiteral("EURUSD000TOM"), u'B',
              QStringLiteral("1.0500"), QStringLiteral("2"), QStringLiteral("MB0001TA0001"));

  // Refused: nothing is asked further and nothing goes out.
  dialogs.Answer(mrNo, QStringLiteral("lot size has been changed"));
  order->OkClick();
  core_test::PumpUntil([] { return false; }, 300);
  EXPECT_EQ(LogRows(core), 0);
  const TTaskDialogRequest& warning = dialogs.Questions().back();
  EXPECT_TRUE(warning.Text.contains(u"from 100 to 1000")) << warning.Text.toStdString();
  EXPECT_TRUE(warning.Text.contains(u"Number of securities in the order: 2000"))
      << warning.Text.toStdString();

  // Accepted: the confirmation window asks with the exchange's captions; Yes sends.
  dialogs.Answer(mrYes, QStringLiteral("lot size has been changed"));
  QStringList asked;
  OnConfirmation([&asked](TdlgTransConfirmation& dialog) {
    asked = Lines(dialog);
    QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
  });
  order->OkClick();
  EXPECT_TRUE(asked.contains(QStringLiteral("Code=EURUSD000TOM")))
      << asked.join(u',').toStdString();
  EXPECT_TRUE(asked.contains(QStringLiteral("B/S=Buy"))) << asked.join(u',').toStdString();
  ASSERT_TRUE(core_test::PumpUntil([&] { return LogRows(core) == 1; }, 20000));
  // The exchange's reply ends the dialog's transaction and is shown.
  dialogs.Answer(mrOk, QStringLiteral("registered"));
  ASSERT_TRUE(core_test::PumpUntil([&] { return dialogs.Pending() == 0; }, 20000));
  const QPointer<TdlgTestOrder> alive(order);
  EXPECT_TRUE(core_test::PumpUntil([&] { return !alive || !alive->Executing(); }, 20000));

  dialogs.Answer(mrYes, QStringLiteral("quit"));
  shell.View().close();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
}
