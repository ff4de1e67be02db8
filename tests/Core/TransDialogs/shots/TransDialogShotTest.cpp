// The order dialog of test frames in its window: the frames one below the other with their
// captions, the direction's radio buttons, OK and Cancel at the bottom right; a hidden frame
// leaves no gap.
#include "Core/TransDialogs/zoTransDialogView.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestOrderDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(TransDialogShot, TheOrderDialogShowsItsFramesAndAHiddenFrameLeavesNoGap) {
  RegisterFixedVariantType();
  InstallTransDialogViews();
  RegisterNonModalDialogs({QStringLiteral("TdlgTestOrder")});
  TRvsStore store(QStringLiteral("IFACE"));
  tt_test::TFakeUlsoPort port;
  tt_test::TTestOrderMeta meta;
  meta.Manager = &port;
  auto* dialog = static_cast<tt_test::TdlgTestOrder*>(
      TdlgBaseTransaction::Create(meta, nullptr, &store, dmEnter));
  dialog->Type(QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), u'S', QStringLiteral("92.5"),
               QStringLiteral("3"), QStringLiteral("MB0001TA0001"));
  dialog->ShowModal();
  auto* window = dynamic_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_NE(window, nullptr);
  tt_test::Screenshot(*window, QStringLiteral("trans-dialog-order"));
  auto* price = window->findChild<QLineEdit*>(QStringLiteral("edPRICE"));
  auto* quantity = window->findChild<QLineEdit*>(QStringLiteral("edQUANTITY"));
  ASSERT_TRUE(price && quantity);
  const int below = quantity->mapTo(window, QPoint()).y();
  // The price frame hides itself: the quantity moves up into its place.
  static_cast<TfrmBaseTransaction*>(dialog->FindControl(QStringLiteral("frmPRICE")))
      ->HideAndAdjustRest();
  window->adjustSize();
  tt_test::Screenshot(*window, QStringLiteral("trans-dialog-order-no-price"));
  EXPECT_LT(quantity->mapTo(window, QPoint()).y(), below);
  delete dialog;
  SetTransDialogViewFactory({});
}
