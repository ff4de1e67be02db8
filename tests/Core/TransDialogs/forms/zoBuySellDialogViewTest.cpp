// The buy/sell dialog's window offscreen: the user's click on the other tab is refused where
// the side may not change, Ctrl+Tab in an edit switches the side where it may, and Escape in
// a change dialog restores the order.

#include "Core/TransDialogs/zoTransDialogView.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TestBuySellDialog.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoControls/Source/TarvoTabControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace tt_test;

namespace {

// Runs the tests with real dialog windows over a fake port. SetUp installs the view factory and a
// confirmation that says yes to everything, so an order is sent without a window to answer.
// TearDown puts the former confirmation back and clears the factory, because both are held outside
// the fixture and would reach later tests.
class BuySellDialogView : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFixedVariantType();
    InstallTransDialogViews();
    // Dialogs created from fMeta send through the fake port, where a test can read the orders in
    // Sent.
    fMeta.Manager = &fPort;
    // The setter returns the confirmation that was in force, which TearDown needs.
    fConfirmation = SetTransactionConfirmation([](const TTransConfirmRequest&) { return true; });
  }
  void TearDown() override {
    SetTransactionConfirmation(fConfirmation);
    SetTransDialogViewFactory({});
  }

  // Creates a dialog in the given mode, fills in the side and a quantity of 4, and shows it. In
  // dmEdit, RestoreParams leaves only the tab of the given side. The cast relies on fMeta creating
  // a TdlgTestBuySellOrder; the caller owns the result.
  std::unique_ptr<TdlgTestBuySellOrder> Open(TDialogMode mode, const char* side) {
    std::unique_ptr<TdlgTestBuySellOrder> dialog(static_cast<TdlgTestBuySellOrder*>(
        TdlgBaseTransaction::Create(fMeta, nullptr, nullptr, mode)));
    TRvsParams params;
    params.Put(QStringLiteral("BUYSELL"), Variant(QString::fromLatin1(side)));
    params.Put(QStringLiteral("QUANTITY"), Variant(QStringLiteral("4")));
    dialog->RestoreParams(&params);
    Window(*dialog)->show();
    // This has to be EXPECT: a failed ASSERT returns without a value, which does not compile in a
    // function that returns the dialog.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window(*dialog)));
    return dialog;
  }
  static TfmTransDialog* Window(TdlgBaseTransaction& dialog) {
    return qobject_cast<TfmTransDialog*>(dialog.View()->Window());
  }

  // Declared before fMeta, which keeps its address; members are destroyed in reverse order, so the
  // port outlives the meta.
  TFakeUlsoPort fPort;
  TTestBuySellMeta fMeta;
  TTransactionConfirmation fConfirmation;
};

TEST_F(BuySellDialogView, ClickOnTheOtherTabOnlyWhereTheSideMayChange) {
  // Enter mode: the click moves to Sell and the frames' side follows.
  auto enter = Open(dmEnter, "B");
  auto* bar = Window(*enter)->findChild<TTarvoTabControl*>();
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->count(), 2);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(enter->GetDirection(), QChar(u'S'));
  EXPECT_EQ(bar->currentIndex(), 1);
  TRvsParams gathered;
  // Gathering shows that the new side reaches the order's parameters and not just the tab bar.
  enter->GatherParams(&gathered);
  EXPECT_EQ(gathered.Get(QStringLiteral("BUYSELL")).AsString(), QStringLiteral("S"));

  // A change dialog opened before its parameters show both tabs: the click is refused.
  std::unique_ptr<TdlgTestBuySellOrder> edit(static_cast<TdlgTestBuySellOrder*>(
      TdlgBaseTransaction::Create(fMeta, nullptr, nullptr, dmEdit)));
  // Open would not do here: it restores the parameters before showing the window, which leaves a
  // single tab and no other one to click.
  Window(*edit)->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window(*edit)));
  auto* editBar = Window(*edit)->findChild<TTarvoTabControl*>();
  ASSERT_TRUE(editBar);
  ASSERT_EQ(editBar->count(), 2);
  QTest::mouseClick(editBar, Qt::LeftButton, {}, editBar->tabRect(1).center());
  // Both the visible tab and the dialog's side are checked, since a refusal that held back only
  // one of them would leave the two in disagreement.
  EXPECT_EQ(editBar->currentIndex(), 0);
  EXPECT_EQ(edit->GetDirection(), QChar(u'B'));
  // Once the order is shown only its side is left.
  TRvsParams params;
  params.Put(QStringLiteral("BUYSELL"), Variant(QStringLiteral("S")));
  edit->RestoreParams(&params);
  // The restored S replaces the B that the dialog started with, and the bar found earlier loses
  // its other tab in place.
  EXPECT_EQ(editBar->count(), 1);
  EXPECT_EQ(editBar->tabText(0), QStringLiteral("Sell"));
}

TEST_F(BuySellDialogView, CtrlTabInAnEditSwitchesTheSide) {
  for (const TDialogMode mode : {dmEnter, dmEdit}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    auto dialog = Open(mode, "B");
    // WidgetOf leads from the dialog's own control to the Qt widget that stands for it in the
    // window; the cast gives null for another kind of widget, hence the assert.
    auto* quantity = qobject_cast<QLineEdit*>(Window(*dialog)->WidgetOf(dialog->Quantity()));
    ASSERT_TRUE(quantity);
    quantity->setFocus();
    // In dmEnter the first press goes from B to S and the second back to B; in dmEdit both presses
    // leave B.
    QTest::keyClick(quantity, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dialog->GetDirection(), mode == dmEnter ? QChar(u'S') : QChar(u'B'));
    QTest::keyClick(quantity, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dialog->GetDirection(), QChar(u'B'));
    // The focus stays where the user typed.
    EXPECT_TRUE(quantity->hasFocus());
  }
}

TEST_F(BuySellDialogView, EscapeInAChangeDialogRestoresTheOrder) {
  auto dialog = Open(dmEdit, "S");
  // Brings the actions up to date before the state of the Restore button is read.
  dialog->UpdateActions();
  // Restore stands in the button row, between OK and Cancel.
  auto* again = qobject_cast<QPushButton*>(Window(*dialog)->WidgetOf(dialog->Again()));
  auto* ok = qobject_cast<QPushButton*>(Window(*dialog)->WidgetOf(dialog->Ok()));
  auto* cancel = qobject_cast<QPushButton*>(Window(*dialog)->WidgetOf(dialog->Cancel()));
  ASSERT_TRUE(again && ok && cancel);
  EXPECT_TRUE(again->isVisible());
  EXPECT_TRUE(again->isEnabled());
  EXPECT_EQ(again->text(), QStringLiteral("Restore"));
  EXPECT_TRUE(again->toolTip().isEmpty());
  EXPECT_EQ(again->y(), ok->y());
  EXPECT_GT(again->x(), ok->x());
  EXPECT_LT(again->x(), cancel->x());
  auto* quantity = qobject_cast<QLineEdit*>(Window(*dialog)->WidgetOf(dialog->Quantity()));
  ASSERT_TRUE(quantity);
  quantity->setFocus();
  // The typed digit alters the quantity from the restored 4, so the 4 found in the sent parameters
  // must come from the original order and not from the edit.
  QTest::keyClicks(quantity, QStringLiteral("0"));
  QTest::keyClick(quantity, Qt::Key_Escape);
  ASSERT_EQ(fPort.Sent.size(), 1u);
  EXPECT_EQ(fPort.Sent[0]->Params.Get(QStringLiteral("QUANTITY")).AsString(), QStringLiteral("4"));
  EXPECT_EQ(fPort.Sent[0]->Params.Get(QStringLiteral("BUYSELL")).AsString(), QStringLiteral("S"));
  // Sending alone does not finish the dialog: the result stays 0 until the port reports success.
  EXPECT_EQ(dialog->ModalResult(), 0);
  // The restored order's success is reported.
  ScriptedTaskDialogs answers;
  // Scripted before Succeed, so that the success message finds its answer waiting. Index 0 is the
  // order that Escape has just sent.
  answers.Answer(mrOk, QStringLiteral("Done"));
  fPort.Succeed(0);
  EXPECT_NE(dialog->ModalResult(), 0);
}

TEST_F(BuySellDialogView, RepeatLinkAtTheRightOfTheTabs) {
  auto dialog = Open(dmEnter, "B");
  auto* link = qobject_cast<QLabel*>(Window(*dialog)->WidgetOf(dialog->RepeatLink()));
  auto* bar = Window(*dialog)->findChild<TTarvoTabControl*>();
  ASSERT_TRUE(link && bar);
  EXPECT_TRUE(link->isVisible());
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->text(), QStringLiteral("Repeat Last"));
  EXPECT_EQ(link->toolTip(),
            QStringLiteral("Fill the form using previous order parameters (Ctrl+R)"));
  // Positions are relative to a widget's parent, so both are mapped to the window first; the
  // link's left edge must then lie beyond the bar's right edge.
  EXPECT_GT(link->mapTo(Window(*dialog), QPoint(0, 0)).x(),
            bar->mapTo(Window(*dialog), QPoint(bar->width(), 0)).x());
}

} // namespace
