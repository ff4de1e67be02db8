// The limit-check frames: RMCHECKFLAGS from the check box and, where the form shows it
// instead, from the three-way choice; a hidden frame gathering nothing; a changed order always
// without the single-limit check; the transfer's two boxes excluding each other, with its
// TRANSFERTYPE.

#include "Repository/TransElem/zoTransElemRmCheckFrame.h"
#include "Repository/TransElem/zoTransElemRmCheckTransferFrame.h"

#include "Core/TransDialogs/zoTransControls.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FirmElemDialog.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Opens one dialog at a time with a single frame in it. The dialog is declared last and so
// destroyed first, while its description, the port, the store and the text measurer still exist.
struct RmCheckFrames : testing::Test {
  // Returns the frame of the new dialog. The pointer is valid until the next Open, which destroys
  // that dialog.
  template <class T> T* Open(TDialogMode mode = dmEnter) {
    // The old dialog has to go before its description is replaced in the next line.
    dialog.reset();
    meta = std::make_unique<TFirmElemMeta>(&port, [](TdlgFirmElemTest& d) { d.Add<T>(); });
    dialog = OpenFirmElemDialog(*meta, &store, mode);
    return dialog->FindFrame<T>();
  }
  QString Gathered(const char* name) {
    TRvsParams params;
    dialog->GatherParams(&params);
    const TRvsParam* param = params.Find(S(name));
    return param ? VarToStr(param->Value()) : S("<none>");
  }

  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TRvsStore store{S("IFACE")};
  TFakeElemPort port;
  std::unique_ptr<TFirmElemMeta> meta;
  std::unique_ptr<TdlgFirmElemTest> dialog;
};

TEST_F(RmCheckFrames, TheFlagsOfTheBoxOrTheChoice) {
  auto* frame = Open<TfrmTransElemRmCheck>();
  // By default the three-way choice is hidden and the check box decides: a blank when it is clear,
  // U when it is checked.
  EXPECT_FALSE(frame->RmCheckOptions()->Visible());
  EXPECT_EQ(frame->RmCheckFlag()->Caption(), S("Do not check SL"));
  EXPECT_EQ(Gathered("RMCHECKFLAGS"), S(" "));
  frame->RmCheckFlag()->SetChecked(true);
  EXPECT_EQ(Gathered("RMCHECKFLAGS"), S("U"));
  // A form that shows the choice instead.
  frame->RmCheckFlag()->SetVisible(false);
  // The box is still checked while hidden. The blank expected for the first item therefore proves
  // that the choice is now read and not the box.
  frame->RmCheckOptions()->SetVisible(true);
  // The position in this array is the index of the item in the choice.
  const char* codes[] = {" ", "U", "C"};
  for (int i = 0; i < 3; ++i) {
    frame->RmCheckOptions()->SetItemIndex(i);
    EXPECT_EQ(Gathered("RMCHECKFLAGS"), S(codes[i])) << i;
  }
  // Hidden: nothing.
  frame->SetVisible(false);
  // This looks at the frame's own visibility, although a choice is still selected inside it.
  EXPECT_EQ(Gathered("RMCHECKFLAGS"), S("<none>"));
}

TEST_F(RmCheckFrames, AChangedOrderGoesWithoutTheSingleLimitCheck) {
  // The flag put into the list and the flag found there after DisplayParams.
  struct Case {
    TDialogMode mode;
    bool visible;
    const char* shown;
    const char* after;
  };
  // Only editing with a visible frame turns the blank into U. A hidden frame leaves the list
  // alone, and entering keeps C and U as they came.
  const Case cases[] = {{dmEdit, true, " ", "U"},
                        {dmEdit, false, " ", " "},
                        {dmEnter, true, "C", "C"},
                        {dmEnter, true, "U", "U"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << c.visible << c.shown);
    auto* frame = Open<TfrmTransElemRmCheck>(c.mode);
    frame->SetVisible(c.visible);
    TRvsParams params;
    params.Put(S("RMCHECKFLAGS"), Variant(S(c.shown)));
    // This changes the caller's list and not just the controls, so what is checked next is the
    // list itself.
    frame->DisplayParams(&params);
    EXPECT_EQ(VarToStr(params.Get(S("RMCHECKFLAGS"))), S(c.after));
    // The box stands for U alone; a C leaves it clear.
    EXPECT_EQ(frame->RmCheckFlag()->Checked(), S(c.after) == u"U");
  }
}

TEST_F(RmCheckFrames, TheTransfersBoxesExcludeEachOther) {
  auto* frame = Open<TfrmTransElemRmCheckTransfer>();
  EXPECT_EQ(Gathered("RMCHECKFLAGS"), S(" "));
  // The transfer type is empty at first, and an empty one is not sent.
  EXPECT_EQ(Gathered("TRANSFERTYPE"), S("<none>"));
  frame->DontCheckSL()->SetChecked(true);
  EXPECT_EQ(Gathered("RMCHECKFLAGS"), S("U"));
  // Checking one box clears the other, so the flag is C here and no mixture of both. The same
  // holds the other way round below.
  frame->DontCheckAll()->SetChecked(true);
  EXPECT_FALSE(frame->DontCheckSL()->Checked());
  EXPECT_EQ(Gathered("RMCHECKFLAGS"), S("C"));
  frame->DontCheckSL()->SetChecked(true);
  EXPECT_FALSE(frame->DontCheckAll()->Checked());
  frame->TransferType = S("N");
  EXPECT_EQ(Gathered("TRANSFERTYPE"), S("N"));
  // Hiding the frame withholds the check flags only. The transfer type is set by the form and not
  // by the user, and it still goes out.
  frame->SetVisible(false);
  EXPECT_EQ(Gathered("RMCHECKFLAGS"), S("<none>"));
  EXPECT_EQ(Gathered("TRANSFERTYPE"), S("N"));
}

} // namespace
