// The quantity elements over a real securities table: the lot note with the user's
// thousands separator; a suggested quantity validated and shown; an iceberg order checked
// as lots and as units, hidden part included; the amount-only mode; locking by mode and the
// board's order methods; the quick buttons' captions and the editor they fill.

#include "Repository/TransElem/zoTransElemQtyAFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/TransElemDialog.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// "1 000" with the user's thousands separator.
QString Grouped(const char* text) {
  // The blank in the literal marks where the separator goes, so the expected text follows the
  // user's settings instead of a fixed character.
  QString grouped = S(text);
  grouped.replace(u' ', EngineFormatSettings().ThousandSeparator);
  return grouped;
}

} // namespace

TEST(QtyElement, TheLotNoteShowsTheLotAndTheAmount) {
  TElemRig rig;
  rig.secs.Add({"CETS", "AAA", 2, "0.01", 1000});
  auto dialog = rig.Open();
  TfrmTransElemQtyA* frame = dialog->QtyFrame();
  EXPECT_TRUE(frame->LotSize()->Caption().isEmpty());
  dialog->Choose(S("CETS"), S("AAA"));
  // Without a quantity only the first line.
  EXPECT_EQ(frame->LotSize()->Caption(), S("Lot size: ") + Grouped("1 000"));
  // Setting the text is enough to refresh the note: 5 lots of 1000 make 5 000 securities.
  frame->EdQty()->SetText(S("5"));
  EXPECT_EQ(frame->LotSize()->Caption(),
            S("Lot size: ") + Grouped("1 000") + S("\nSecs: ") + Grouped("5 000"));
  // A suggested quantity (the greyed prompt) stands in for an empty edit.
  frame->EdQty()->SetPrompt(S("10"));
  // With the edit empty only the prompt is left, so the note counts 10 lots of 1000, which is 10
  // 000.
  frame->EdQty()->Clear();
  EXPECT_EQ(frame->LotSize()->Caption(),
            S("Lot size: ") + Grouped("1 000") + S("\nSecs: ") + Grouped("10 000"));
  frame->EdQty()->SetPrompt(S("ten"));
  // The edit is already empty, so it is filled and cleared once more to bring about a change after
  // the new prompt. A prompt that is no number counts as no quantity, and the second line of the
  // note goes.
  frame->EdQty()->SetText(S("1"));
  frame->EdQty()->Clear();
  EXPECT_EQ(frame->LotSize()->Caption(), S("Lot size: ") + Grouped("1 000"));
  TRvsParams gathered;
  frame->EdQty()->SetText(S("7"));
  frame->GatherParams(&gathered);
  EXPECT_EQ(gathered.Get(S("QUANTITY")).AsInt64(), 7);
}

TEST(QtyElement, ValidatesLotsAndUnitsWithTheSuggestionAndTheHiddenPart) {
  // One way of entering a quantity, with the checks expected at the port, in their order, as
  // name=value pairs.
  struct Case {
    const char* typed; // null: the prompt "10"
    const char* hidden;
    TQtyValidationMode mode;
    const char* checked;
  };
  // The lot is 1000. The prompt 10 is checked as 10 lots and 10000 units. With 90 hidden, the sum
  // of 100 lots is checked, so 100000 units. In the amount mode the typed 10 is already in units:
  // it is not multiplied, and the check in lots is left out.
  const Case cases[] = {
      {nullptr, nullptr, valAsQty, "QTY=10,AMOUNT=10000"},
      {"10", "90", valAsQty, "QTY=100,AMOUNT=100000"},
      {"10", nullptr, valAsAmount, "AMOUNT=10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.checked);
    // A new rig for each case, so that the port's list of checks starts empty.
    TElemRig rig;
    // The second case fills the hidden quantity, so the dialog is opened with that frame.
    rig.meta.Frames.Hidden = true;
    rig.secs.Add({"CETS", "AAA", 2, "0.01", 1000});
    // Both rules exist in all three cases, so the QTY check missing from the third one comes from
    // the mode and not from a missing rule.
    rig.secs.Rule("CETS", "AAA", "QTY");
    rig.secs.Rule("CETS", "AAA", "AMOUNT");
    auto dialog = rig.Open();
    dialog->Choose(S("CETS"), S("AAA"));
    TfrmTransElemQtyA* frame = dialog->QtyFrame();
    frame->QtyValidationMode = c.mode;
    if (c.typed)
      frame->EdQty()->SetText(S(c.typed));
    else
      frame->EdQty()->SetPrompt(S("10"));
    if (c.hidden)
      dialog->HiddenFrame()->EdHidden()->SetText(S(c.hidden));
    TRvsParams params;
    EXPECT_TRUE(frame->Validate(&params));
    EXPECT_EQ(rig.port.Checked.join(u','), S(c.checked));
  }
}

TEST(QtyElement, ARefusedQuantityTakesTheFocus) {
  TElemRig rig;
  rig.secs.Add({"CETS", "AAA", 2, "0.01", 1000});
  rig.secs.Rule("CETS", "AAA", "AMOUNT");
  // The port turns down the AMOUNT check, whatever the value, and that alone has to make Validate
  // fail.
  rig.port.Refuse << S("AMOUNT");
  auto dialog = rig.Open();
  dialog->Choose(S("CETS"), S("AAA"));
  // The focus is taken away first, so that finding it in the quantity edit afterwards proves that
  // Validate put it there.
  dialog->SetActiveControl(nullptr);
  dialog->QtyFrame()->EdQty()->SetText(S("3"));
  TRvsParams params;
  EXPECT_FALSE(dialog->QtyFrame()->Validate(&params));
  EXPECT_EQ(dialog->ActiveControl(), dialog->QtyFrame()->EdQty());
  // An empty edit without a suggestion is left to InputAccepted.
  dialog->QtyFrame()->EdQty()->Clear();
  // The port would still refuse an amount, but with nothing entered there is nothing to check and
  // Validate passes. It is InputAccepted that holds back an order without a quantity.
  EXPECT_TRUE(dialog->QtyFrame()->Validate(&params));
  EXPECT_FALSE(dialog->QtyFrame()->InputAccepted());
}

TEST(QtyElement, LockedInAcceptAndAmendUnlessTheBoardAllowsAChange) {
  // The dialog mode, the order method bits of the board and the frame's own permission, with the
  // resulting state of the frame.
  struct Case {
    TDialogMode mode;
    uint32_t methods;
    bool canAmend;
    bool enabled;
  };
  // Entering and editing need no permission. Accepting is unlocked by 0x08000004 but not by
  // 0x00000004 alone. Amending is unlocked by 0x08200000 but not by 0x08000000 alone, or by
  // QtyCanAmend with no bits at all.
  const Case cases[] = {
      {dmEnter, 0, false, true},
      {dmEdit, 0, false, true},
      {dmAccept, 0, false, false},
      {dmAccept, 0x08000004, false, true},
      {dmAccept, 0x00000004, false, false},
      {dmAmend, 0x08200000, false, true},
      {dmAmend, 0x08000000, false, false},
      {dmAmend, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " methods " << c.methods);
    TElemRig rig;
    rig.port.OrderMethods[S("CETS")] = c.methods;
    rig.secs.Add({"CETS", "AAA", 2, "0.01", 1000});
    auto dialog = rig.Open(c.mode);
    // Set before RestoreParams chooses the board and the security, so that the state read
    // afterwards takes it into account.
    dialog->QtyFrame()->QtyCanAmend = c.canAmend;
    TRvsParams params;
    params.Put(S("SECBOARD"), Variant(S("CETS")));
    params.Put(S("SECCODE"), Variant(S("AAA")));
    params.Put(S("QUANTITY"), Variant(int64_t(5)));
    dialog->RestoreParams(&params);
    EXPECT_EQ(dialog->QtyFrame()->Enabled(), c.enabled);
    // A locked frame still shows the quantity of the order; only changing it is barred.
    EXPECT_EQ(dialog->QtyFrame()->EdQty()->Text(), S("5"));
  }
}

TEST(QtyElement, QuickButtonsFillTheEditorTheFocusWasInLast) {
  struct Case {
    int index;
    const char* caption;
  };
  const Case captions[] = {{0, "1"}, {1, "10"}, {2, "50"}, {3, "100"}, {4, "500"}, {5, "1K"}};
  for (const Case& c : captions) {
    // Starts with the opposite of the expected value, so the check fails if the call leaves the
    // flag untouched. The same is done below with true for index 6, which is past the last button.
    bool allowed = false;
    EXPECT_EQ(TfrmTransElemQtyA::FormatButtonCaption(nullptr, c.index, allowed), S(c.caption));
    EXPECT_TRUE(allowed);
  }
  bool allowed = true;
  EXPECT_TRUE(TfrmTransElemQtyA::FormatButtonCaption(nullptr, 6, allowed).isEmpty());
  EXPECT_FALSE(allowed);

  TElemRig rig;
  rig.meta.Frames.Hidden = true;
  rig.secs.Add({"CETS", "AAA", 2, "0.01", 1000});
  auto dialog = rig.Open();
  dialog->Choose(S("CETS"), S("AAA"));
  TfrmTransElemQtyA* frame = dialog->QtyFrame();
  TTransNumberEdit* hidden = dialog->HiddenFrame()->EdHidden();
  EXPECT_EQ(frame->Button(5)->Caption(), S("1K"));
  // The visible and the hidden quantity are the two edits that the buttons can fill.
  EXPECT_EQ(frame->Editors().size(), 2u);
  // The focus in the hidden quantity: "1K" fills it.
  dialog->ControlFocused(hidden);
  // The caption is a short form: the button writes the full number 1000, and it leaves the visible
  // quantity empty.
  frame->Button(5)->Click();
  EXPECT_EQ(hidden->Text(), S("1000"));
  EXPECT_TRUE(frame->EdQty()->Text().isEmpty());
  // The focus elsewhere: the visible quantity.
  dialog->ControlFocused(dialog->PriceFrame()->EdPrice());
  // The price edit is not among the frame's editors, so the button falls back to the visible
  // quantity. The hidden one keeps its 1000, and the click moves the focus to the edit it filled.
  frame->Button(1)->Click();
  EXPECT_EQ(frame->EdQty()->Text(), S("10"));
  EXPECT_EQ(hidden->Text(), S("1000"));
  EXPECT_EQ(dialog->ActiveControl(), frame->EdQty());
}
