// The refund rate: a rate of "0" is no rate, an empty edit gathers nothing, a rate goes as an
// exact decimal; accepting leaves it alone.

#include "Repository/TransElem/zoTransElemRefundFrame.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/ElementDialog.h"
#include "tests/support/ElementPort.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

TEST(RefundElement, ShowsAndGathersTheRate) {
  tt_test::TElementStore data;
  tt_test::TElementPort port;
  // Set by the builder each time a dialog is opened, so it points to the frame of the dialog
  // opened last.
  TfrmTransElemRefund* refund = nullptr;
  const tt_test::TElementDialogMeta meta(&port, [&](tt_test::TdlgTestElements& dialog) {
    refund = dialog.Add<TfrmTransElemRefund>();
  });
  struct Case {
    Variant shown;
    const char* text;
    bool kept; // REFUNDRATE still in the shown list
  };
  // A value of 1250 with two decimals is 12.50, shown as 12.5, and it stays in the list. The text
  // "0" is removed from the shown list itself, and an empty variant stands for a parameter that
  // was not given.
  const Case cases[] = {
      {Variant(S("0")), "", false},
      {VarFixedCreate(TFixed(1250, 2)), "12.5", true},
      {Variant(), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto dialog = meta.Open(&data.store);
    TRvsParams params;
    if (!c.shown.IsEmpty())
      params.Put(S("REFUNDRATE"), c.shown);
    params.Put(S("SECCODE"), Variant(S("X")));
    dialog->RestoreParams(&params);
    EXPECT_EQ(params.Find(S("REFUNDRATE")) != nullptr, c.kept);
    // Only whether the edit is empty is compared here; the number itself is checked on its way
    // out.
    EXPECT_EQ(refund->edRefund()->Text().isEmpty(), QString(S(c.text)).isEmpty());
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    if (QString(S(c.text)).isEmpty()) {
      // Without a rate the parameter is missing altogether, not sent as zero or as an empty value.
      EXPECT_EQ(gathered.Find(S("REFUNDRATE")), nullptr);
    } else {
      // The type is checked apart from the value: the rate has to leave as an exact decimal, not
      // as text or a floating-point number.
      EXPECT_TRUE(VarIsFixed(gathered.Get(S("REFUNDRATE"))));
      EXPECT_EQ(TFixed(gathered.Get(S("REFUNDRATE"))), TFixed(1250, 2));
    }
  }
  // The class operation before execution.
  TRvsParams zero;
  zero.Put(S("REFUNDRATE"), Variant(S("0")));
  // Needs no frame, as it works on the list alone. The zero rate was its only entry, so the list
  // ends up empty.
  TfrmTransElemRefund::BeforeExecute(&zero);
  EXPECT_EQ(zero.Count(), 0);
  // Opening in accept mode is enough to disable the frame; no parameters are restored. From here
  // on refund points to this dialog's frame, whose edit takes 9 characters and 2 decimals.
  auto accepting = meta.Open(&data.store, dmAccept);
  EXPECT_FALSE(refund->Enabled());
  EXPECT_EQ(refund->edRefund()->MaxLength, 9);
  EXPECT_EQ(refund->edRefund()->Precision, 2);
}

} // namespace
