// The frame protocol's helpers and rules: enabling through a frame, the frame's own states,
// the dialog a frame lies on, and the helpers that move values between parameters and
// controls.
#include "Core/TransDialogs/zoBaseTransFrame.h"
#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Core/TransDialogs/zoTransControls.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Q_OBJECT in a .cpp file needs the .moc include at the end of this file. The override does not
// call the base's update, so a call leaves nothing but the count.
class TfrmCounting : public TfrmBaseTransaction {
  Q_OBJECT

 public:
  using TfrmBaseTransaction::TfrmBaseTransaction;
  void UpdateControlsState() override { ++updates; }
  int updates = 0;
};

TEST(TransFrame, EnablingReachesEveryControlButReadOnlyEdits) {
  TfrmCounting frame(nullptr, S("frmPrice"));
  auto* edit = frame.Add<TTransEdit>(S("edPrice"));
  auto* shown = frame.Add<TTransEdit>(S("edShown"));
  shown->SetReadOnly(true);
  auto* lookup = frame.Add<TTransComboBox>(S("cbLookup"));
  lookup->ReadOnly = true;
  auto* group = frame.Add<TTransGroupBox>(S("gbKind"));
  TTransRadioButton* limit = group->AddButton(S("rbLimit"), S("Limit"));
  frame.SetEnabled(false);
  EXPECT_FALSE(edit->Enabled());
  EXPECT_TRUE(shown->Enabled()) << "a read-only edit keeps its state";
  EXPECT_FALSE(lookup->Enabled()) << "a lookup combo box follows even when read-only";
  EXPECT_FALSE(limit->Enabled());
  frame.SetEnabled(true);
  EXPECT_TRUE(edit->Enabled());
  EXPECT_TRUE(limit->Enabled());

  // The frame's own states call the update only on a change.
  frame.SetFrameEnabled(true);
  // Both calls repeat the state the frame already has. The counter runs from construction, so the
  // 0 below also shows that the two SetEnabled calls did not reach the update.
  frame.SetClearDisabled(true);
  EXPECT_EQ(frame.updates, 0);
  frame.SetFrameEnabled(false);
  frame.SetClearDisabled(false);
  EXPECT_EQ(frame.updates, 2);
  // Hiding leaves the layout to the others.
  frame.HideAndAdjustRest();
  EXPECT_FALSE(frame.Visible());
}

TEST(TransFrame, AFrameOutsideADialogSaysSo) {
  TTransPanel panel(nullptr, S("pnMain"));
  auto* frame = panel.Add<TfrmCounting>(S("frmLost"));
  EXPECT_EQ(tt_test::ErrorText([&] { frame->Dialog(); }),
            "Transaction Element frame (frmLost: TfrmCounting) is only allowed on "
            "TdlgBaseTransaction class descendants");
}

TEST(TransFrame, GroupChoicesFollowTheLetters) {
  TTransGroupBox group(nullptr, S("gbSide"));
  group.AddButton(S("rbBuy"), S("Buy"));
  group.AddButton(S("rbSell"), S("Sell"));
  struct Case {
    Variant value;
    int index;
  };
  // The index is the letter's position after the leading blank of " BS": "S" gives 1, "B" gives 0.
  // An unknown letter and an empty value both end at 0.
  const Case cases[] = {
      {Variant(S("S")), 1}, {Variant(S("B")), 0}, {Variant(S("X")), 0}, {Variant(), 0}};
  for (const Case& c : cases) {
    // Clears the choice first, so that an expected 0 cannot be left over from the case before.
    group.SetItemIndex(-1);
    SetGroupChoice(&group, S(" BS"), c.value, 0);
    EXPECT_EQ(GroupChoiceOrNone(&group), c.index) << VarToStr(c.value).toStdString();
  }
  // Three letters after the blank for two buttons: refused, although "B" itself has a button.
  EXPECT_EQ(tt_test::ErrorText([&] { SetGroupChoice(&group, S(" BSX"), Variant(S("B")), 0); }),
            "Choice number mismatch for groupbox control gbSide");
  // Index 0 was the last choice, yet with its button disabled GroupChoice answers 1.
  group.Buttons()[0]->SetEnabled(false);
  EXPECT_EQ(GroupChoice(&group), 1);
}

TEST(TransFrame, NumberHelpers) {
  RegisterFixedVariantType();
  TTransNumberEdit edit(nullptr, S("edPrice"));
  struct Shown {
    Variant value;
    bool zeroAsEmpty;
    const char* text;
  };
  // A fixed value keeps its decimals (9250 at two places is "92.50"). A zero vanishes only under
  // zeroAsEmpty, while Null shows as empty without it.
  const Shown shown[] = {
      {Variant(TFixed(9250, 2)), false, "92.50"},
      {Variant(S("0")), true, ""},
      {Variant(0), false, "0"},
      {Variant::Null(), false, ""},
      {Variant(1.25), false, "1.25"},
  };
  for (const Shown& c : shown) {
    DisplayNumberParam(&edit, c.value, c.zeroAsEmpty);
    EXPECT_EQ(edit.Text(), S(c.text)) << c.text;
  }
  struct Step {
    const char* value;
    bool adjust, away;
    const char* text;
  };
  // On a step of 0.05, 92.57 lies between 92.55 and 92.60. Without adjust the text is cleared;
  // with it the price goes down to 92.55, or with away up to 92.60. Away means away from zero:
  // -92.57 becomes -92.60.
  const Step steps[] = {
      {"92.55", false, false, "92.55"}, {"92.57", false, false, ""},
      {"92.57", true, false, "92.55"},  {"92.57", true, true, "92.6"},
      {"-92.57", true, true, "-92.6"},
  };
  edit.Increment = TFixed(5, 2);
  edit.Precision = 2;
  for (const Step& c : steps) {
    edit.SetText(S(c.value));
    CheckPriceStep(&edit, c.adjust, c.away);
    // Compared as numbers, so that "92.6" and "92.60" are equal. An empty text counts as 0 on both
    // sides, which is why the next check tells a cleared edit from a zero.
    EXPECT_EQ(TFixed::Parse(edit.Text().isEmpty() ? S("0") : edit.Text()),
              TFixed::Parse(QString::fromUtf8(*c.text ? c.text : "0")))
        << c.value << " adjust " << c.adjust << " away " << c.away;
    EXPECT_EQ(edit.Text().isEmpty(), !*c.text) << c.value;
  }
}

} // namespace

#include "zoBaseTransFrameTest.moc"
