// The date element in a dialog without windows: the exchange's date as the default, the check
// box, the label style that always sends, and a hidden frame that sends nothing.

#include "Repository/TransElem/zoTransElemDateFrame.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/ElemTestDialog.h"
#include "tests/support/FakeUlsoPort.h"

#include <gtest/gtest.h>

namespace {

using tt_test::OpenElemTest;
using tt_test::TElemTestMeta;

// One dialog is restored three times: without a date, with one, and again without one when the
// port has no trade date.
TEST(DateElement, DefaultsToTheExchangesDateAndSendsWhileChecked) {
  tt_test::TFakeUlsoPort port;
  // The day and the time of day are added as one number, whole days plus a fraction; the edit is
  // expected to show the day alone.
  port.TradeDate = TDateTime(EncodeDate(2027, 1, 4).Value + EncodeTime(18, 30, 0, 0).Value);
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) {
    d.Add<TfrmTransElemDate>()->ParamName = QStringLiteral("SETTLEDATE");
  });
  auto dialog = OpenElemTest(meta, dmEnter);
  auto* frame = dialog->FindFrame<TfrmTransElemDate>();
  TRvsParams none;
  dialog->RestoreParams(&none);
  EXPECT_EQ(frame->dtDate()->Text(), QStringLiteral("04.01.2027"));
  // The default date is shown but not ticked, so it is a suggestion and nothing is gathered from
  // it.
  EXPECT_FALSE(frame->Check()->Checked());
  EXPECT_FALSE(frame->dtDate()->Enabled());
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(gathered.Find(QStringLiteral("SETTLEDATE")), nullptr);

  // The presence of the parameter ticks the box and opens the edit; no click is simulated.
  TRvsParams shown;
  shown.Put(QStringLiteral("SETTLEDATE"), Variant(EncodeDate(2027, 2, 28)));
  dialog->RestoreParams(&shown);
  EXPECT_TRUE(frame->Check()->Checked());
  EXPECT_TRUE(frame->dtDate()->Enabled());
  // A date typed over the restored 28 February must win, so the gathered value is 1 March.
  frame->dtDate()->SetText(QStringLiteral("01.03.2027"));
  TRvsParams sent;
  dialog->GatherParams(&sent);
  EXPECT_EQ(VarToDateTime(sent.Get(QStringLiteral("SETTLEDATE"))), EncodeDate(2027, 3, 1));
  frame->Check()->SetChecked(false);
  EXPECT_FALSE(frame->dtDate()->Enabled());

  // The exchange's clock unknown: today.
  port.TradeDate = TDateTime();
  // The default is worked out again on a restore, so the changed port takes effect without a new
  // dialog.
  dialog->RestoreParams(&none);
  EXPECT_EQ(frame->dtDate()->Date(), Date());
}

TEST(DateElement, TheLabelStyleAlwaysSendsTheDateWithoutTime) {
  tt_test::TFakeUlsoPort port;
  // 0.75 of a day is 18:00, so the port's date carries a time here as well.
  port.TradeDate = TDateTime(EncodeDate(2027, 1, 4).Value + 0.75);
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) {
    auto* frame = d.Add<TfrmTransElemDate>();
    frame->ParamName = QStringLiteral("TRADEDATE");
    frame->DateLabelStyle = dlsLabel;
    // The caption is given to the check box although this style hides it; the visible label is
    // expected to show the same text.
    frame->Check()->SetCaption(QStringLiteral("Trade date"));
  });
  auto dialog = OpenElemTest(meta, dmEnter);
  auto* frame = dialog->FindFrame<TfrmTransElemDate>();
  EXPECT_FALSE(frame->Check()->Visible());
  EXPECT_TRUE(frame->DateLabel()->Visible());
  EXPECT_EQ(frame->DateLabel()->Caption(), QStringLiteral("Trade date"));
  TRvsParams shown;
  // 13:00 on 5 January goes in and the bare 5 January must come out: the time part is cut between
  // display and gathering.
  shown.Put(QStringLiteral("TRADEDATE"),
            Variant(TDateTime(EncodeDate(2027, 1, 5).Value + EncodeTime(13, 0, 0, 0).Value)));
  dialog->RestoreParams(&shown);
  EXPECT_TRUE(frame->dtDate()->Enabled());
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(gathered.Get(QStringLiteral("TRADEDATE")).VarType(), varDate);
  EXPECT_EQ(VarToDateTime(gathered.Get(QStringLiteral("TRADEDATE"))), EncodeDate(2027, 1, 5));
}

// Uses the label style on purpose: it sends without a tick, so a missing parameter can be put down
// to the hiding and not to an unticked box.
TEST(DateElement, AHiddenFrameSendsNothingEvenAfterADisplay) {
  tt_test::TFakeUlsoPort port;
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) {
    auto* frame = d.Add<TfrmTransElemDate>();
    frame->ParamName = QStringLiteral("SETTLEDATE");
    frame->DateLabelStyle = dlsLabel;
  });
  auto dialog = OpenElemTest(meta, dmEnter);
  auto* frame = dialog->FindFrame<TfrmTransElemDate>();
  // Hidden before the restore, so the test also shows that displaying a value does not bring the
  // frame back into the gathering.
  frame->HideAndAdjustRest();
  TRvsParams shown;
  shown.Put(QStringLiteral("SETTLEDATE"), Variant(EncodeDate(2027, 1, 5)));
  dialog->RestoreParams(&shown);
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(gathered.Find(QStringLiteral("SETTLEDATE")), nullptr);
}

} // namespace
