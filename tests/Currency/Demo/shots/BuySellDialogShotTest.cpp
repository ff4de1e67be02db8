// A buy/sell dialog of test frames over the main window logged on to the local exchange, on
// both of its tabs: the panel under the tabs in the main window's buy colour, then, after
// Ctrl+Tab, in its sell colour.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TestBuySellDialog.h"

#include "Core/MainForm/zoBaseMainFormServices.h"
#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Platform/Ui/ActionUpdater.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

TEST(BuySellDialogShot, BothTabs) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();
  auto meta = std::make_shared<TTestBuySellMeta>();
  meta->Manager = core.Ulso();
  RegisterTransDialogClass(meta);

  TRvsParams params;
  params.Put(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params.Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  params.Put(QStringLiteral("ACCOUNT"), Variant(QStringLiteral("MB0001TA0001")));
  params.Put(QStringLiteral("PRICE"), Variant(QStringLiteral("92.45")));
  params.Put(QStringLiteral("QUANTITY"), Variant(QStringLiteral("5")));
  ASSERT_EQ(core.ShowTransactionDialog(QStringLiteral("TdlgTestBuySellOrder"), &params), 15);
  QPointer<TdlgTestBuySellOrder> dialog;
  for (TdlgBaseTransaction* open : TdlgBaseTransaction::Dialogs())
    if (auto* order = dynamic_cast<TdlgTestBuySellOrder*>(open))
      dialog = order;
  ASSERT_TRUE(dialog);
  auto* window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_TRUE(window);
  QWidget* panel = window->WidgetOf(dialog->BuySellPanel());
  ASSERT_TRUE(panel);

  const QRgb buy = QColor::fromRgba(GetEntryColor(core, u'B', 0xFFF5F5F5)).rgb();
  const QRgb sell = QColor::fromRgba(GetEntryColor(core, u'S', 0xFFF5F5F5)).rgb();
  const QImage onBuy = Screenshot(*window, QStringLiteral("buysell-dialog-buy"));
  EXPECT_EQ(PixelAt(onBuy, *window, *panel, QPoint(3, 3)), buy);

  auto* price = qobject_cast<QLineEdit*>(window->WidgetOf(dialog->Price()));
  ASSERT_TRUE(price);
  price->setFocus();
  QTest::keyClick(price, Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_EQ(dialog->GetDirection(), QChar(u'S'));
  const QImage onSell = Screenshot(*window, QStringLiteral("buysell-dialog-sell"));
  EXPECT_EQ(PixelAt(onSell, *window, *panel, QPoint(3, 3)), sell);
  EXPECT_NE(buy, sell);
  dialog->CancelClick();
  EXPECT_TRUE(PumpUntil(
      [&] {
        ActionUpdater::Instance()->UpdateAll();
        return dialog.isNull();
      },
      5000));
}
