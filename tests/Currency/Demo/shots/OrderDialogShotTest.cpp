// The currency order dialog over the main window logged on to the local exchange, opened on
// the dollar's "tomorrow" security: the side panel with security, price, quantity, value,
// hidden quantity and member, the order's conditions and account below it.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Currency/fqOrderDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <gtest/gtest.h>

using namespace tt_test;

TEST(OrderDialogShot, BuyTab) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  bool shot = false;
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&, poll] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != u"TdlgTransOrder" || !modal->isVisible()) {
      QTimer::singleShot(5, *poll);
      return;
    }
    TdlgTransOrder* dialog = LastOpenDialog<TdlgTransOrder>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->CurrentSec(), QStringLiteral("USD000UTSTOM"));
    Screenshot(*modal, QStringLiteral("order-dialog-buy"));
    shot = true;
    *poll = nullptr;
    dialog->CancelClick();
  };
  QTimer::singleShot(0, *poll);
  TRvsParams params;
  params.Put(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params.Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  params.Put(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  core.ShowTransactionDialog(QStringLiteral("TdlgTransOrder"), &params);
  EXPECT_TRUE(shot);
}
