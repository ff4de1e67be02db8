// The order dialog of element frames over the main window logged on to the local exchange:
// board and security combos with the settlement code, the side, price and quantity, the order
// type, remainder and price-mode groups, the account.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ElementOrderDialog.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Platform/Ui/ActionUpdater.h"
#include "Repository/TransElem/zoTransElemSecSettlAFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// The security element with its information line: face value, settlement code and currency.
class TdlgElementInfo : public TdlgBaseKQ {
 public:
  using TdlgBaseKQ::TdlgBaseKQ;
  // Null until BuildForm runs; the test reads the caption of the information line through it.
  TfrmTransElemSecSettlA* Sec = nullptr;

 protected:
  // Adds a single frame, the security element, and turns on the face value and currency parts of
  // its line, so the caption checked at the end of the test carries both beside the settlement
  // code.
  void BuildForm() override {
    SetCaption(QStringLiteral("Security"));
    Sec = Add<TfrmTransElemSecSettlA>();
    Sec->OrderMethods().Add(0, mmNoneBitSet);
    Sec->SetShowNominal(true);
    Sec->SetShowCurrencyID(true);
  }
};

// Ties the name given to ShowTransactionDialog to the dialog it creates: ClassName has to return
// the same string the test opens the dialog by.
class TElementInfoMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override { return QStringLiteral("TdlgElementInfo"); }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgElementInfo(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                               nullptr);
  }
};

} // namespace

TEST(ElementOrderDialogShot, SecurityAndConditions) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  // Queued before Start, because the notice it answers comes up during the logon.
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();
  ElementOrderClass();

  // One set of parameters serves both dialogs, so the second one also opens on EUR_RUB__TOM.
  TRvsParams params;
  params.Put(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params.Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("EUR_RUB__TOM")));
  params.Put(QStringLiteral("BUYSELL"), Variant(QStringLiteral("S")));
  params.Put(QStringLiteral("MKTLIMIT"), Variant(QStringLiteral("L")));
  params.Put(QStringLiteral("PRICE"), Variant(QStringLiteral("100.15")));
  params.Put(QStringLiteral("QUANTITY"), Variant(QStringLiteral("4")));
  params.Put(QStringLiteral("ACCOUNT"), Variant(QStringLiteral("MB0001TA0001")));
  ASSERT_EQ(core.ShowTransactionDialog(QStringLiteral("TdlgElementOrder"), &params), 15);
  // A QPointer turns null when its dialog is destroyed, which is how the wait after CancelClick
  // sees that the dialog has gone.
  QPointer<TdlgElementOrder> dialog;
  // The call above returns a number, not the dialog, so it is looked up by type among the open
  // ones; with several matches the last would win.
  for (TdlgBaseTransaction* open : TdlgBaseTransaction::Dialogs())
    if (auto* order = dynamic_cast<TdlgElementOrder*>(open))
      dialog = order;
  ASSERT_TRUE(dialog);
  auto* window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_TRUE(window);
  auto* securities = qobject_cast<QComboBox*>(window->WidgetOf(dialog->Sec->lcSec()));
  ASSERT_TRUE(securities);
  Screenshot(*window, QStringLiteral("element-order-dialog"));
  // The combo shows a name, not the code passed in: EUR_RUB__TOM appears as text beginning with
  // EURRUB_TOM. Only the beginning is compared.
  EXPECT_TRUE(securities->currentText().startsWith(QStringLiteral("EURRUB_TOM")));
  EXPECT_EQ(dialog->Sec->edSettlecode()->Text(), QStringLiteral("T1"));
  dialog->CancelClick();
  // Cancelling does not destroy the dialog at once, so each round runs the idle update until the
  // pointer is null, for at most five seconds.
  EXPECT_TRUE(PumpUntil(
      [&] {
        ActionUpdater::Instance()->UpdateAll();
        return dialog.isNull();
      },
      5000));

  // The information line under the security.
  auto info = std::make_shared<TElementInfoMeta>();
  // Both registrations come before the dialog is opened by name; taking the name from ClassName
  // keeps the two in step.
  RegisterNonModalDialogs({info->ClassName()});
  RegisterTransDialogClass(info);
  ASSERT_EQ(core.ShowTransactionDialog(QStringLiteral("TdlgElementInfo"), &params), 15);
  QPointer<TdlgElementInfo> shown;
  for (TdlgBaseTransaction* open : TdlgBaseTransaction::Dialogs())
    if (auto* one = dynamic_cast<TdlgElementInfo*>(open))
      shown = one;
  ASSERT_TRUE(shown);
  auto* infoWindow = qobject_cast<TfmTransDialog*>(shown->View()->Window());
  ASSERT_TRUE(infoWindow);
  Screenshot(*infoWindow, QStringLiteral("element-security-info-line"));
  // The T1 here is the same settlement code the order dialog showed in its own field for this
  // security.
  EXPECT_EQ(shown->Sec->SettleCode()->Caption(),
            QStringLiteral("Face value: 0 EUR, Settle code: T1, Settle currency: RUB"));
  shown->CancelClick();
  // The dialog was built on the session's store, so it has to be gone before run, declared first
  // and therefore destroyed last, ends the session.
  EXPECT_TRUE(PumpUntil(
      [&] {
        ActionUpdater::Instance()->UpdateAll();
        return shown.isNull();
      },
      5000));
}
