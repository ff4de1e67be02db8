/*
 * Drives the confirmation window through its modal calls and checks which button, box or key gives
 * which answer. A test first hands OnConfirmation a callback and then makes the call that opens
 * the window; the callback checks the widgets and gives the answer that ends the modal call. The
 * order matters, since the call does not return until the window is answered. The last test joins
 * the window to an order dialog over a fake port and looks at what was sent.
 */
#include "Core/TransDialogs/zoTransConfirmDialog.h"

#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/TestOrderDialog.h"

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Fills the list on first use and hands the same static object to every caller, so a test must
// leave it unchanged. Its three entries give the row counts checked below, with the masked value
// in the third row.
TRvsParams& OrderParams() {
  static TRvsParams params;
  if (params.Count() == 0) {
    params.Add(S("SECCODE"), Variant(S("USD000UTSTOM")));
    params.Add(S("PRICE"), Variant(S("92.5")));
    params.Add(S("NEWPW"), Variant(S("hunter2")));
  }
  return params;
}

} // namespace

// "I confirm the action" keeps Yes disabled until it is ticked; Yes then answers Yes.
TEST(TransConfirmDialog, TheDoubleCheckGatesYes) {
  // Expectations inside the callback prove nothing if the window never opens, so the callback sets
  // this flag and the test checks it at the end.
  bool seen = false;
  tt_test::OnConfirmation([&seen](TdlgTransConfirmation& dialog) {
    seen = true;
    EXPECT_TRUE(dialog.DoubleCheck()->isVisible());
    EXPECT_FALSE(dialog.Ok()->isEnabled());
    EXPECT_FALSE(dialog.Stop()->isVisible());
    EXPECT_FALSE(dialog.DontShow()->isVisible());
    // No is the default button, so Enter pressed without thinking refuses.
    EXPECT_TRUE(dialog.Cancel()->isDefault());
    EXPECT_EQ(dialog.Ok()->text(), u"Yes");
    EXPECT_EQ(dialog.Cancel()->text(), u"No");
    EXPECT_EQ(dialog.Subject()->text(),
              u"Do you really want to enter with the following parameters?\nOwn order");
    ASSERT_EQ(dialog.ParamList()->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.ParamList()->topLevelItem(2)->text(1), u"****");
    QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible()) << "a disabled Yes answers nothing";
    dialog.DoubleCheck()->setChecked(true);
    EXPECT_TRUE(dialog.Ok()->isEnabled());
    // Unticking must lock Yes again: the button follows the box both ways and is not opened for
    // good by the first tick.
    dialog.DoubleCheck()->setChecked(false);
    EXPECT_FALSE(dialog.Ok()->isEnabled());
    dialog.DoubleCheck()->setChecked(true);
    QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
  });
  // cfConfirm adds the double check to the question. Confirm reduces the answer to a bool, whereas
  // Execute returns a modal result that tells No from Stop.
  EXPECT_TRUE(TdlgTransConfirmation::Confirm(nullptr, S("enter"), S("ORDER"), &OrderParams(),
                                             cfForce | cfConfirm, S("Own order")));
  EXPECT_TRUE(seen);
}

TEST(TransConfirmDialog, NoEscapeAndStopAnswerAsTheyShould) {
  struct Case {
    const char* what;
    TConfirmFlags flags;
    int press; // 0 No, 1 Escape, 2 Stop
    TModalResult result;
  };
  // Stop answers mrAbort, which a caller can tell from the mrNo that No and Escape share.
  const Case cases[] = {
      {"No", cfForce, 0, mrNo},
      {"Escape is No", cfForce, 1, mrNo},
      {"Stop with cfBreak", cfForce | cfBreak, 2, mrAbort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tt_test::OnConfirmation([&c](TdlgTransConfirmation& dialog) {
      // Stop shows only in the third case, the one with cfBreak. No case has cfConfirm, so there
      // is no double check and Yes is enabled from the start.
      EXPECT_EQ(dialog.Stop()->isVisible(), c.flags.testFlag(cfBreak));
      EXPECT_FALSE(dialog.DoubleCheck()->isVisible());
      EXPECT_TRUE(dialog.Ok()->isEnabled());
      EXPECT_EQ(dialog.Picture(), ConfirmationImage(c.flags));
      if (c.press == 0)
        QTest::mouseClick(dialog.Cancel(), Qt::LeftButton);
      else if (c.press == 1)
        QTest::keyClick(&dialog, Qt::Key_Escape);
      else
        QTest::mouseClick(dialog.Stop(), Qt::LeftButton);
    });
    EXPECT_EQ(TdlgTransConfirmation::Execute(nullptr, S("withdraw order #12"),
                                             S("WD_ORDER_BY_NUMBER"), &OrderParams(), c.flags),
              c.result);
  }
  // Never asked: Yes at once, no window.
  EXPECT_EQ(
      TdlgTransConfirmation::Execute(nullptr, S("enter"), S("ORDER"), &OrderParams(), cfNever),
      mrYes);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Without parameters no list shows and the window is shorter by its height; the don't-show box
// takes the place of the double check and reports its state.
TEST(TransConfirmDialog, NoParametersAndTheDontShowBox) {
  // Height of the window with its list, recorded by the first run as the measure for the second.
  int fullHeight = 0;
  tt_test::OnConfirmation([&fullHeight](TdlgTransConfirmation& dialog) {
    fullHeight = dialog.height();
    QTest::mouseClick(dialog.Cancel(), Qt::LeftButton);
  });
  TdlgTransConfirmation::Execute(nullptr, S("enter"), S("ORDER"), &OrderParams(), cfAlways);
  // fullHeight is captured by value, so this callback must be created after the first run has
  // stored the height; earlier it would hold 0.
  tt_test::OnConfirmation([fullHeight](TdlgTransConfirmation& dialog) {
    EXPECT_TRUE(dialog.ParamList()->isHidden());
    EXPECT_LT(dialog.height(), fullHeight);
    EXPECT_EQ(dialog.Subject()->text(), u"Do you really want to delete all records?");
    EXPECT_TRUE(dialog.DontShow()->isVisible());
    EXPECT_EQ(dialog.DontShow()->text(), u"Do not ask again today");
    EXPECT_FALSE(dialog.DoubleCheck()->isVisible()) << "the don't-show box replaces it";
    EXPECT_TRUE(dialog.Ok()->isEnabled());
    dialog.DontShow()->setChecked(true);
    QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
  });
  // Starts as false, so the true found afterwards must have been written through the pointer by
  // the call.
  bool dontShow = false;
  // The null in place of the parameters is what hides the list. cfConfirm would normally bring the
  // double check, but the text and pointer for the don't-show box take precedence, so Yes needs no
  // tick.
  EXPECT_EQ(TdlgTransConfirmation::Execute(nullptr, S("delete all records"), S("SYS_VALIDATION"),
                                           nullptr, cfAlways | cfConfirm,
                                           S("Do not ask again today"), &dontShow),
            mrYes);
  EXPECT_TRUE(dontShow);
}

TEST(TransConfirmDialog, TheReadOnlyViewHasOnlyClose) {
  bool seen = false;
  tt_test::OnConfirmation([&seen](TdlgTransConfirmation& dialog) {
    seen = true;
    EXPECT_EQ(dialog.windowTitle(), u"Transaction Parameters");
    EXPECT_FALSE(dialog.Ok()->isVisible());
    EXPECT_FALSE(dialog.DoubleCheck()->isVisible());
    EXPECT_EQ(dialog.Cancel()->text(), u"Close");
    EXPECT_EQ(dialog.Subject()->text(), u"ORDER: failed\n12:00:01 Not enough money");
    EXPECT_EQ(dialog.Picture(), kTransFailedImage);
    EXPECT_EQ(dialog.ParamList()->topLevelItemCount(), 3);
    QTest::mouseClick(dialog.Cancel(), Qt::LeftButton);
  });
  // The heading is put together from the last three arguments: "ORDER" and ": failed" make the
  // first line and the message the second. The window has no question to answer, so the Cancel
  // button, labelled Close, ends it.
  TdlgTransConfirmation::ShowTransaction(nullptr, S("ORDER"), &OrderParams(), kTransFailedImage,
                                         S("ORDER"), S(": failed"), S("12:00:01 Not enough money"));
  EXPECT_TRUE(seen);
}

// The transaction dialogs ask in this window once it is registered: Stop (cfBreak) and No send
// nothing, Yes behind the ticked double check sends.
TEST(TransConfirmDialog, AnOrderDialogAsksHere) {
  RegisterFixedVariantType();
  RegisterNonModalDialogs({S("TdlgTestOrder")});
  // Must come before OkClick, because the order dialog asks through whichever confirmation is
  // registered at that moment.
  RegisterTransConfirmDialog();
  struct TRestore {
    // Runs on every way out, a failed ASSERT included. The test holds the order dialog only by a
    // plain pointer, so it is deleted here. The loop walks a copy of the list, since deleting a
    // dialog may change the list itself.
    ~TRestore() {
      SetTransactionConfirmation({});
      for (TdlgBaseTransaction* dialog : std::vector(TdlgBaseTransaction::Dialogs()))
        delete dialog;
    }
  } restore;
  TRvsStore store{S("KQ")};
  tt_test::TFakeUlsoPort port;
  tt_test::TTestOrderMeta meta;
  meta.Manager = &port;
  // The cast relies on the test meta creating a TdlgTestOrder.
  auto* order = static_cast<tt_test::TdlgTestOrder*>(
      TdlgBaseTransaction::Create(meta, nullptr, &store, dmEnter));
  order->Type(S("CETS"), S("USD000UTSTOM"), u'S', S("92.5"), S("3"), S("MB0001TA0001"));

  order->SetConfirmFlags(cfAlways | cfBreak);
  tt_test::OnConfirmation([](TdlgTransConfirmation& dialog) {
    EXPECT_TRUE(dialog.Subject()->text().startsWith(u"Do you really want to enter"))
        << dialog.Subject()->text().toStdString();
    EXPECT_GE(dialog.ParamList()->topLevelItemCount(), 5);
    EXPECT_TRUE(dialog.Stop()->isVisible());
    QTest::mouseClick(dialog.Stop(), Qt::LeftButton);
  });
  // OkClick returns only after the callback has answered the window, so the port can be checked
  // right away.
  order->OkClick();
  EXPECT_TRUE(port.Sent.empty());
  // Stop must also leave the dialog out of the executing state, since the same order is confirmed
  // again below.
  EXPECT_FALSE(order->Executing());

  // Replaces the earlier flags, so the same order is asked about again, this time with the double
  // check.
  order->SetConfirmFlags(cfAlways | cfConfirm);
  tt_test::OnConfirmation([](TdlgTransConfirmation& dialog) {
    EXPECT_FALSE(dialog.Ok()->isEnabled());
    dialog.DoubleCheck()->setChecked(true);
    QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
  });
  order->OkClick();
  // Exactly one entry shows that the stopped attempt sent nothing, even late. Its BUYSELL is the S
  // typed in at the start, so the entered order survived the Stop.
  ASSERT_EQ(port.Sent.size(), 1u);
  EXPECT_EQ(VarToStr(port.Sent[0]->Params.Get(S("BUYSELL"))), S("S"));
}
