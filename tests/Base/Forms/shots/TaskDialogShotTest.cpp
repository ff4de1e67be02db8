#include "Base/TaskDialogForm.h"

#include "tests/support/Screenshot.h"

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
  EXPECT_TRUE(dialog.rect().contains(dialog.Button(mrCancel)->geometry()));
}
