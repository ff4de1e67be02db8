// The numeric element in a dialog without windows: the zero and null flags, the value forms
// of the number formats, and what RequireValue lets OK do.

#include "Repository/TransElem/zoTransElemNumericFrame.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/ElemTestDialog.h"
#include "tests/support/FakeUlsoPort.h"

#include <gtest/gtest.h>

namespace {

using tt_test::OpenElemTest;
using tt_test::TElemTestMeta;

// Stores the parameter name on the frame, so the tests below gather and restore the element's
// value under VALUE.
TfrmTransElemNumeric* AddValue(TdlgBaseKQ& d) {
  auto* frame = d.Add<TfrmTransElemNumeric>();
  frame->ValueParamName = QStringLiteral("VALUE");
  return frame;
}

TEST(NumericElement, ZeroAndNullFlags) {
  struct Case {
    bool zeroAsNull, nullAsZero;
    const char* typed;
    const char* sent; // null: not sent
  };
  // With both flags on, an empty edit and a typed 0 are both sent as 0, so nullAsZero has the last
  // word. With zeroAsNull alone, a typed 0 is left out just like an empty edit. The last row shows
  // that text which is no number counts as empty: with both flags off nothing is sent.
  const Case cases[] = {
      {true, true, "", "0"},        {true, true, "0", "0"},      {true, true, "5", "5"},
      {true, false, "", nullptr},   {true, false, "0", nullptr}, {true, false, "5", "5"},
      {false, true, "", "0"},       {false, true, "0", "0"},     {false, true, "5", "5"},
      {false, false, "", nullptr},  {false, false, "0", "0"},    {false, false, "5", "5"},
      {false, false, "x", nullptr},
  };
  tt_test::TFakeUlsoPort port;
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) { AddValue(d); });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zeroAsNull << c.nullAsZero << " '" << c.typed << "'");
    // A new dialog for each case keeps flags and text from carrying over.
    auto dialog = OpenElemTest(meta, dmEnter);
    auto* frame = dialog->FindFrame<TfrmTransElemNumeric>();
    frame->SaveZeroAsNull = c.zeroAsNull;
    frame->SaveNullAsZero = c.nullAsZero;
    frame->Numeric()->SetText(QString::fromLatin1(c.typed));
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    // Find gives null for an absent parameter, which tells "not sent" apart from a sent zero.
    const TRvsParam* sent = gathered.Find(QStringLiteral("VALUE"));
    if (!c.sent) {
      EXPECT_EQ(sent, nullptr);
      continue;
    }
    // Ends the test here on null, because the next line dereferences the pointer.
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(VarToStr(sent->Value()), QString::fromLatin1(c.sent));
  }
}

TEST(NumericElement, ValueFormsAndTheStoredZero) {
  tt_test::TFakeUlsoPort port;
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) { AddValue(d); });
  auto dialog = OpenElemTest(meta, dmEnter);
  auto* frame = dialog->FindFrame<TfrmTransElemNumeric>();
  frame->Numeric()->SetText(QStringLiteral("12.75"));
  struct Case {
    TNumberEditFormat format;
    TVarType type;
    const char* text;
  };
  // The integer form cuts the fraction: 12.75 gives 12, not 13. The type 0 in the fixed row is a
  // filler that is never compared, since that form is checked with VarIsFixed.
  for (const Case& c : {Case{nefFixed, TVarType(0), "12.75"}, Case{nefInteger, varInt64, "12"},
                        Case{nefFloat, varDouble, "12.75"}}) {
    SCOPED_TRACE(c.text);
    // The format takes effect when the value is gathered, so the text typed once serves all three
    // forms.
    frame->Format = c.format;
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    const Variant sent = gathered.Get(QStringLiteral("VALUE"));
    if (c.format == nefFixed)
      EXPECT_TRUE(VarIsFixed(sent));
    else
      EXPECT_EQ(sent.VarType(), c.type);
    EXPECT_EQ(VarToStr(sent), QString::fromLatin1(c.text));
  }

  // The edit still holds 12.75, so reading 0 proves that the restore wrote it. The second restore
  // of the same zero must then empty the edit.
  TRvsParams zero;
  zero.Put(QStringLiteral("VALUE"), Variant(int32_t(0)));
  dialog->RestoreParams(&zero);
  EXPECT_EQ(frame->Numeric()->Text(), QStringLiteral("0"));
  frame->LoadZeroAsNull = true;
  dialog->RestoreParams(&zero);
  EXPECT_EQ(frame->Numeric()->Text(), QString());
}

TEST(NumericElement, RequireValueDecidesOk) {
  struct Case {
    TRequireValue require;
    const char* typed;
    bool enabled;
    bool accepted;
  };
  // A typed 0 satisfies rvNotNull but not rvNotNullOrZero. The last row repeats the refused 0 on a
  // disabled element, which no longer holds back OK.
  const Case cases[] = {
      {rvAny, "", true, true},
      {rvNotNull, "", true, false},
      {rvNotNull, "0", true, true},
      {rvNotNullOrZero, "0", true, false},
      {rvNotNullOrZero, "3", true, true},
      {rvNotNullOrZero, "0", false, true},
  };
  tt_test::TFakeUlsoPort port;
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) { AddValue(d); });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.require << " '" << c.typed << "' " << c.enabled);
    auto dialog = OpenElemTest(meta, dmEnter);
    auto* frame = dialog->FindFrame<TfrmTransElemNumeric>();
    frame->RequireValue = c.require;
    frame->Numeric()->SetText(QString::fromLatin1(c.typed));
    frame->SetEnabled(c.enabled);
    EXPECT_EQ(dialog->InputAccepted(), c.accepted);
  }
}

} // namespace
