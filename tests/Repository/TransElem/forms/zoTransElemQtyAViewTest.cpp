// The quick quantity buttons in a dialog's window: a click fills the quantity editor that had
// the keyboard focus last (the hidden quantity of an iceberg order, or the visible one once
// the focus went elsewhere), as the user clicks them.

#include "Core/TransDialogs/zoTransDialogView.h"
#include "Platform/Ui/ActionUpdater.h"
#include "Repository/TransElem/zoTransElemFramesView.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TransElemDialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

} // namespace

TEST(QtyButtonsView, AClickFillsTheEditorTheFocusWasInLast) {
  // The views are installed before the dialog is opened, because the test clicks on the widgets of
  // a real window.
  InstallTransDialogViews();
  InstallTransElemViews();
  TElemRig rig;
  rig.meta.Frames.Hidden = true;
  // Not modal, so ShowModal returns at once and the test can go on to click.
  rig.meta.Modal = false;
  rig.secs.Add({"CETS", "USD", 4, "0.0025", 1000});
  // The dialog is freed by its own closing, not by the test; the QPointer turns null when that
  // happens.
  QPointer<TdlgTestElements> dialog = OpenElements(rig.meta, &rig.store, dmEnter);
  ASSERT_NE(dialog, nullptr);
  dialog->Choose(S("CETS"), S("USD"));
  EXPECT_EQ(dialog->ShowModal(), 15);
  auto* window = dynamic_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_NE(window, nullptr);
  window->activateWindow();
  // Keyboard focus moves only in an active window, and the choice of editor depends on it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  auto* hidden = window->findChild<QLineEdit*>(S("edHidden"));
  auto* quantity = window->findChild<QLineEdit*>(S("edQty"));
  auto* price = window->findChild<QLineEdit*>(S("edPrice"));
  auto* thousand = window->findChild<QPushButton*>(S("QtyButton6"));
  auto* ten = window->findChild<QPushButton*>(S("QtyButton2"));
  ASSERT_TRUE(hidden && quantity && price && thousand && ten);
  EXPECT_EQ(thousand->text(), S("1K"));

  QTest::mouseClick(hidden, Qt::LeftButton);
  // Waits until the dialog itself has noted the new focus; a button clicked earlier could fill the
  // other editor.
  ASSERT_TRUE(
      PumpUntil([&] { return dialog->ActiveControl() == dialog->HiddenFrame()->EdHidden(); }));
  QTest::mouseClick(thousand, Qt::LeftButton);
  EXPECT_EQ(hidden->text(), S("1000"));
  EXPECT_TRUE(quantity->text().isEmpty());
  // The click on the button must leave the focus in the editor it filled, so the user can type on.
  EXPECT_TRUE(PumpUntil([&] { return hidden->hasFocus(); }));

  // The price is not a quantity editor, yet moving there ends the hidden editor's turn: the next
  // button, 10, goes to the visible quantity and the hidden 1000 stays.
  QTest::mouseClick(price, Qt::LeftButton);
  ASSERT_TRUE(
      PumpUntil([&] { return dialog->ActiveControl() == dialog->PriceFrame()->EdPrice(); }));
  QTest::mouseClick(ten, Qt::LeftButton);
  EXPECT_EQ(quantity->text(), S("10"));
  EXPECT_EQ(hidden->text(), S("1000"));
  // The total line follows both.
  EXPECT_TRUE(dialog->HiddenFrame()->Total()->Caption().startsWith(S("Total quantity: 1")))
      << dialog->HiddenFrame()->Total()->Caption().toStdString();
  dialog->CloseDialog(mrCancel);
  // The dialog may outlive the call that closes it, so events and action updates are run until it
  // is gone.
  ASSERT_TRUE(PumpUntil([&] {
    ActionUpdater::Instance()->UpdateAll();
    return dialog.isNull();
  }));
  // The factory is global; emptying it keeps later tests from opening windows.
  SetTransDialogViewFactory({});
}
