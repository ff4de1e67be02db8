// The withdraw-orders dialog over the main window logged on to the local exchange, opened on
// a security: first with the security list, then with the currency pair and its settlement
// code after the mode button; the side tabs greyed while both sides are withdrawn.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Currency/fqTransElemSecFrame.h"
#include "Currency/fqWdOrdersDialog.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

TEST(WdOrdersDialogShot, SecurityListAndCurrencyPair) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  bool shot = false;
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&, poll] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != u"TdlgTransWdOrders" || !modal->isVisible()) {
      QTimer::singleShot(5, *poll);
      return;
    }
    TdlgTransWdOrders* dialog = LastOpenDialog<TdlgTransWdOrders>();
    ASSERT_NE(dialog, nullptr);
    Screenshot(*modal, QStringLiteral("wdorders-dialog-list"));
    auto* toggle = modal->findChild<QPushButton*>(QStringLiteral("ToggleMode"));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(dialog->frmSec()->SecuritySelectionMode(), ssmCurrencyPair);
    auto* pair = modal->findChild<QComboBox*>(QStringLiteral("lcPair"));
    ASSERT_TRUE(pair && pair->isVisible());
    EXPECT_EQ(pair->currentText(), QStringLiteral("USD/RUB"));
    Screenshot(*modal, QStringLiteral("wdorders-dialog-pair"));
    shot = true;
    *poll = nullptr;
    dialog->CancelClick();
  };
  QTimer::singleShot(0, *poll);
  TRvsParams params;
  params.Put(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params.Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  core.ShowTransactionDialog(QStringLiteral("TdlgTransWdOrders"), &params);
  EXPECT_TRUE(shot);
}
