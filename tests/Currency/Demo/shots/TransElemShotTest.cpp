// Element frames of a test-registered dialog over the main window logged on to the local
// exchange, on a virtual X display: the settlement code chosen among the exchange's codes of
// the security with its date, the REPO second leg with a rate beyond 100% and its warning,
// the price with the weighted-average price and the yield, the activation time (disabled on
// a board without it), the lifetime, a date, a number and the discounts.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ElemTestDialog.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TestOrderDialog.h"

#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Repository/TransElem/zoTransElemActivationTimeFrame.h"
#include "Repository/TransElem/zoTransElemDateFrame.h"
#include "Repository/TransElem/zoTransElemDiscountFrame.h"
#include "Repository/TransElem/zoTransElemLifeTimeFrame.h"
#include "Repository/TransElem/zoTransElemNumericFrame.h"
#include "Repository/TransElem/zoTransElemPriceFrame.h"
#include "Repository/TransElem/zoTransElemRepo2Frame.h"
#include "Repository/TransElem/zoTransElemSettlFrame.h"
#include "Repository/TransElem/zoTransElemWaPriceFrame.h"
#include "Repository/TransElem/zoTransElemYieldFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Opens a dialog assembled for the test through the main window's call by class name, then drives
// it in place. The meta class hands its base a callback that puts the frames on the dialog; the
// test registers it, opens it with a parameter set and finds the instance in the list of open
// dialogs. Registration has to come before the opening, which knows the class by name only. After
// that the frames are read through their models and through the widgets the window pairs with
// them.
QString S(const char* text) {
  return QString::fromUtf8(text);
}

class TElemShotMeta : public TElemTestMeta {
 public:
  explicit TElemShotMeta(IUlsoManager* port)
      : TElemTestMeta(
            port,
            [](TdlgBaseKQ& d) {
              d.Add<TfrmTestFields>(S("frmSecurity"), QStringList{S("SECBOARD"), S("SECCODE")});
              d.Add<TfrmTransElemSettleCodeA>();
              d.Add<TfrmTransElemRepo2>();
              d.Add<TfrmTransElemPrice>();
              d.Add<TfrmTransElemWaPrice>();
              d.Add<TfrmTransElemYield>();
              d.Add<TfrmTransElemActivationTime>();
              d.Add<TfrmTransElemLifeTime>();
              auto* date = d.Add<TfrmTransElemDate>();
              // The date and number frames are told here which parameter they serve. LIMIT is
              // among the values the test passes, SETTLEDATE is not.
              date->ParamName = S("SETTLEDATE");
              date->Check()->SetCaption(S("Settle on"));
              auto* number = d.Add<TfrmTransElemNumeric>();
              number->ValueParamName = S("LIMIT");
              number->Description()->SetCaption(S("Limit:"));
              d.Add<TfrmTransElemDiscount>();
            },
            nullptr, S("TdlgTestElemShot")) {
    // The opening call must return with the dialog still up, because the test works on it from its
    // own body and not from a timer.
    Modal = false;
  }
};

// Gives null for an unknown table. The key parts go in the order board, then code, as the
// SECURITIES call below shows.
TRvsRecord* Row(TfmMain& core, const char* table, const std::vector<Variant>& key) {
  TRvsTable* found = core.Store()->Tables()->FindTable(S(table));
  return found ? found->Records()->Find(key) : nullptr;
}

} // namespace

TEST(TransElemShot, TheFramesOfADealOnTheExchange) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, S("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();
  auto meta = std::make_shared<TElemShotMeta>(core.Ulso());
  RegisterTransDialogClass(meta);
  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CNGD")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  params.Put(S("LIFETIME"), Variant(int32_t(5415)));
  params.Put(S("LIMIT"), Variant(S("1500")));
  // One hundredth over 100, which BadRepoRate() is expected to report further down.
  params.Put(S("REPORATE"), Variant(S("100.01")));
  params.Put(S("REPOTERM"), Variant(int32_t(7)));
  params.Put(S("STARTDISCOUNT"), Variant(S("2.5")));
  ASSERT_EQ(core.ShowTransactionDialog(S("TdlgTestElemShot"), &params), 15);
  QPointer<TdlgElemTest> dialog;
  // No break: of several dialogs of this type the last in the list is taken, and with none the
  // pointer stays null for the assert.
  for (TdlgBaseTransaction* open : TdlgBaseTransaction::Dialogs())
    if (auto* shot = dynamic_cast<TdlgElemTest*>(open))
      dialog = shot;
  ASSERT_TRUE(dialog);
  dialog->BoardChanged(Row(core, "BOARDS", {Variant(S("CNGD"))}));
  dialog->SecurityChanged(
      Row(core, "SECURITIES", {Variant(S("CNGD")), Variant(S("USD000UTSTOM"))}));
  auto* settle = dialog->FindFrame<TfrmTransElemSettleCodeA>();
  // T1 can be chosen only once the list has its rows, which come in while events are pumped. The
  // count must be exactly three.
  ASSERT_TRUE(PumpUntil([&] { return settle->lcSettleCode()->RowCount() == 3; }, 20000));
  settle->lcSettleCode()->SetKeyValue(S("T1"));
  auto* repo = dialog->FindFrame<TfrmTransElemRepo2>();
  EXPECT_TRUE(repo->BadRepoRate());
  auto* window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_TRUE(window);
  // The REPO term is typed: its combo takes text and shows the term displayed.
  auto* term = qobject_cast<QComboBox*>(window->WidgetOf(repo->lcTerm()));
  ASSERT_TRUE(term);
  EXPECT_TRUE(term->isEditable());
  EXPECT_EQ(term->currentText(), S("7"));
  // The check above went from model to widget; this one goes from typed text back to the model.
  term->setEditText(S("14"));
  EXPECT_EQ(repo->lcTerm()->EditText(), S("14"));
  // Restores the term passed in, so the picture shows 7.
  term->setEditText(S("7"));
  const QImage shot = Screenshot(*window, S("transelem-frames"));
  EXPECT_FALSE(shot.isNull());
  EXPECT_FALSE(
      window->WidgetOf(dialog->FindFrame<TfrmTransElemActivationTime>()->Check())->isEnabled());
  // The dialog is modeless and still open at this point, so it is cancelled before the run is torn
  // down.
  dialog->CancelClick();
}
