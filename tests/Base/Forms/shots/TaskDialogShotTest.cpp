/*
 * Builds task dialogs from filled-in requests and takes a named screenshot of each, checking a few
 * pixels and positions on the way. The dialogs are driven directly and not through the modal call,
 * so the last test has to manage the lifetime of its parameters itself.
 */
#include "Base/TaskDialogForm.h"

#include "tests/support/Screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(TaskDialogShot, ThreeButtonsAndABody) {
  TTaskDialogRequest request;
  request.Caption = "Orders";
  request.MainInstruction = "Cancel the 3 active orders?";
  request.Text = "The orders for SBER, GAZP and LKOH are still in the book. Cancelling them "
                 "cannot be undone; the list was saved to /home/trader/orders/config.xml.";
  request.Kind = zoConfirmation;
  request.Buttons = {mrYes, mrNo, mrCancel};
  request.CheckBox = true;
  TTaskDialog dialog(request);
  const QImage shot = tt_test::Screenshot(dialog, "task-dialog-three-buttons");
  EXPECT_FALSE(shot.isNull());
  ASSERT_NE(dialog.Button(mrCancel), nullptr);
  // The whole Cancel button has to lie inside the dialog, so a row of three that ran over the edge
  // would fail here.
  EXPECT_TRUE(dialog.rect().contains(dialog.Button(mrCancel)->geometry()));
}

TEST(TaskDialogShot, InformationWithAHelpFootnote) {
  TTaskDialogRequest request;
  request.Caption = "Connection";
  request.MainInstruction = "Connected to the trading engine";
  request.Text = "The tables are loading. Orders can be entered once the securities are in.";
  request.Kind = zoInformation;
  request.Buttons = {mrOk};
  request.HelpContext = 12;
  TTaskDialog dialog(request);
  const QImage shot = tt_test::Screenshot(dialog, "task-dialog-information");
  ASSERT_FALSE(shot.isNull());
  // The icon is painted: its middle is not the window's grey.
  const QRect icon = dialog.IconImage()->geometry();
  // Points are counted from the given widget's own corner: half the width and height is the icon's
  // middle, while (4, 4) of the dialog samples its background.
  EXPECT_NE(tt_test::PixelAt(shot, dialog, *dialog.IconImage(),
                             QPoint(icon.width() / 2, icon.height() / 2)),
            tt_test::PixelAt(shot, dialog, dialog, QPoint(4, 4)));
}

TEST(TaskDialogShot, DoubleConfirmationAndError) {
  TTaskDialogRequest request;
  request.Caption = "Orders";
  request.MainInstruction = "Withdraw every order of the firm?";
  request.Text = "This withdraws 128 orders on all boards.";
  request.Kind = zoDoubleConfirm;
  request.Buttons = {mrOk, mrCancel};
  TTaskDialog dialog(request);
  tt_test::Screenshot(dialog, "task-dialog-double-confirmation");

  TTaskDialogRequest error;
  error.Caption = "Order";
  error.MainInstruction = "The order was refused";
  error.Text = "(176) Not enough funds on the account MB0002500001 to buy 10 lots.";
  error.Kind = zoError;
  error.Buttons = {mrOk};
  TTaskDialog errorDialog(error);
  tt_test::Screenshot(errorDialog, "task-dialog-error");
}

TEST(TaskDialogShot, MoreOptionsOpenAndTheInputQuery) {
  bool keep = true;
  QString comment = "Hedge";
  // The parameters write back when freed, which they must be while the dialog's controls
  // are there.
  auto more = std::make_unique<TdpCheckbox>("Keep the order after the session", &keep);
  TTaskDialogRequest request;
  request.Caption = "Order";
  request.MainInstruction = "Send the order?";
  request.Text = "Buy 10 lots of USD000UTSTOM at 92.4150 on CETS.";
  request.Kind = zoConfirmation;
  request.Buttons = {mrOk, mrCancel};
  request.MoreParam = more.get();
  TTaskDialog dialog(request);
  dialog.show();
  // Toggled after show(), since a child widget reports itself visible only while its window is,
  // and the area's visibility is checked below.
  dialog.ToggleMore();
  const QImage shot = tt_test::Screenshot(dialog, "task-dialog-more-options");
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(dialog.MoreArea()->isVisible());
  // Locals are destroyed in reverse order, so without this the dialog and its check box would go
  // before the parameter that writes back from them.
  more.reset();

  auto edit = std::make_unique<TdpEdit>(&comment, true, 64, false);
  TTaskDialogRequest query;
  query.Caption = "Desktop";
  query.MainInstruction = "Name of the desktop";
  query.Buttons = {mrOk, mrCancel};
  // The request holds just the address; `edit` stays the owner and is freed below, before
  // queryDialog and `comment` go.
  query.VisibleParam = edit.get();
  TTaskDialog queryDialog(query);
  tt_test::Screenshot(queryDialog, "task-dialog-input-query");
  edit.reset();
}
