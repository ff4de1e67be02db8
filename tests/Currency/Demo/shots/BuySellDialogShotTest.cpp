// A buy/sell dialog of test frames over the main window logged on to the local exchange, on
// both of its tabs: the panel under the tabs in the main window's buy colour, then, after
// Ctrl+Tab, in its sell colour.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TestBuySellDialog.h"

#include "Core/MainForm/zoBaseMainFormServices.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

TEST(BuySellDialogShot, BothTabs) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  RegisterSessionDialogClass<TTestBuySellMeta>(core);

  TRvsParams params;
  PutOrderPlace(params);
  params.Put(QStringLiteral("PRICE"), Variant(QStringLiteral("92.45")));
  params.Put(QStringLiteral("QUANTITY"), Variant(QStringLiteral("5")));
  ASSERT_EQ(core.ShowTransactionDialog(QStringLiteral("TdlgTestBuySellOrder"), &params), 15);
  QPointer<TdlgTestBuySellOrder> dialog = LastOpenDialog<TdlgTestBuySellOrder>();
  TfmTransDialog* window = ShownWindow(dialog);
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
  EXPECT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 5000));
}
