// The order dialog of element frames over the main window logged on to the local exchange:
// board and security combos with the settlement code, the side, price and quantity, the order
// type, remainder and price-mode groups, the account.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ElementOrderDialog.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/TransDialogs/zoTransDialogView.h"
#include "Platform/Ui/ActionUpdater.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

TEST(ElementOrderDialogShot, SecurityAndConditions) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();
  ElementOrderClass();

  TRvsParams params;
  params.Put(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params.Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("EUR_RUB__TOM")));
  params.Put(QStringLiteral("BUYSELL"), Variant(QStringLiteral("S")));
  params.Put(QStringLiteral("MKTLIMIT"), Variant(QStringLiteral("L")));
  params.Put(QStringLiteral("PRICE"), Variant(QStringLiteral("100.15")));
  params.Put(QStringLiteral("QUANTITY"), Variant(QStringLiteral("4")));
  params.Put(QStringLiteral("ACCOUNT"), Variant(QStringLiteral("MB0001TA0001")));
  ASSERT_EQ(core.ShowTransactionDialog(QStringLiteral("TdlgElementOrder"), &params), 15);
  QPointer<TdlgElementOrder> dialog;
  for (TdlgBaseTransaction* open : TdlgBaseTransaction::Dialogs())
    if (auto* order = dynamic_cast<TdlgElementOrder*>(open))
      dialog = order;
  ASSERT_TRUE(dialog);
  auto* window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_TRUE(window);
  auto* securities = qobject_cast<QComboBox*>(window->WidgetOf(dialog->Sec->lcSec()));
  ASSERT_TRUE(securities);
  Screenshot(*window, QStringLiteral("element-order-dialog"));
  EXPECT_TRUE(securities->currentText().startsWith(QStringLiteral("EURRUB_TOM")));
  EXPECT_EQ(dialog->Sec->edSettlecode()->Text(), QStringLiteral("T1"));
  dialog->CancelClick();
  EXPECT_TRUE(PumpUntil(
      [&] {
        ActionUpdater::Instance()->UpdateAll();
        return dialog.isNull();
      },
      5000));
}
