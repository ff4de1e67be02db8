// The condition price of a withdrawal: gathered only with a security, a relation and a valid
// price, as exact decimals, and shown again from what it gathered.

#include "Repository/TransElem/zoTransElemCondPriceFrame.h"

#include "Repository/TransElem/zoTransElemSecFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/ElementDialog.h"
#include "tests/support/ElementPort.h"

#include <gtest/gtest.h>

namespace {

using tt_test::TdlgTestElements;

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Holds the store, the port and the dialog recipe that both tests share. A dialog is a local of
// the test body, so it is destroyed before the store and port it was opened on.
struct TCondFixture : ::testing::Test {
  TCondFixture() {
    data.Board("CETS", "Main");
    // The values that matter here are the 4 decimals and the price step of 0.0025: they come back
    // as the precision and increment of the price edit once this security is chosen.
    data.secs.Row({"CETS", "USD000UTSTOM", "USDRUB_TOM", true, "T0", int32_t(4), 0.0025,
                   Variant::Null(), "", Variant::Null(), "", "", ""});
    // Two securities: none is chosen by itself.
    data.Sec("CETS", "EUR_RUB__TOM", "EURRUB_TOM");
  }
  tt_test::TElementStore data;
  tt_test::TElementPort port;
  // Refilled by the lambda below on each Open, so it points into the dialog opened last, even
  // while an earlier one is still alive.
  TfrmTransElemCondPrice* cond = nullptr;
  tt_test::TElementDialogMeta meta{&port, [this](TdlgTestElements& dialog) {
                                     dialog.Sec = dialog.Add<TfrmTransElemSec>();
                                     dialog.Sec->OrderMethods().Add(0, mmNoneBitSet);
                                     cond = dialog.Add<TfrmTransElemCondPrice>();
                                   }};
};

// Walks the gates in order: no security, then a security without a relation, then a relation with
// an unusable price, and last the complete conditions.
TEST_F(TCondFixture, AConditionIsGatheredOnlyWhole) {
  auto dialog = meta.Open(&data.store);
  TRvsParams none;
  dialog->RestoreParams(&none);
  // No security: nothing to set.
  EXPECT_FALSE(cond->cbRelation()->Enabled());
  EXPECT_FALSE(cond->nePrice()->Enabled());
  EXPECT_EQ(cond->nePrice()->MaxLength, 9);
  dialog->Sec->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  ASSERT_NE(dialog->CurrentSecRow(), nullptr);
  EXPECT_TRUE(cond->cbRelation()->Enabled());
  // The security alone opens the relation box; the price edit stays closed until a relation is
  // chosen too.
  EXPECT_FALSE(cond->nePrice()->Enabled());
  EXPECT_EQ(cond->nePrice()->Precision, 4);
  // TFixed(25, 4) is 25 with four decimals, that is 0.0025, the step of the chosen security's row.
  EXPECT_EQ(cond->nePrice()->Increment, TFixed(25, 4));

  struct Case {
    int relation;
    const char* price;
    const char* condition; // null: nothing gathered
  };
  // Index 0 is the empty relation, 2 is ">" and 3 is "<". The first row has a good price but no
  // relation, the next two a relation but no usable price, so these three gather nothing. The last
  // row shows that a negative price is accepted.
  const Case cases[] = {{0, "92.5", nullptr},
                        {2, "", nullptr},
                        {2, "abc", nullptr},
                        {2, "92.5", ">"},
                        {3, "-1.25", "<"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.relation << " " << c.price);
    cond->cbRelation()->SetItemIndex(c.relation);
    EXPECT_EQ(cond->nePrice()->Enabled(), c.relation >= 1);
    cond->nePrice()->SetText(S(c.price));
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    // Both names are checked, because half a condition, a relation without its price or the
    // reverse, must not be gathered either.
    if (!c.condition) {
      EXPECT_EQ(gathered.Find(S("CONDITION")), nullptr);
      EXPECT_EQ(gathered.Find(S("PRICE")), nullptr);
      continue;
    }
    EXPECT_EQ(VarToStr(gathered.Get(S("CONDITION"))), S(c.condition));
    // An exact decimal, not a float.
    EXPECT_TRUE(VarIsFixed(gathered.Get(S("PRICE"))));
    EXPECT_EQ(TFixed(gathered.Get(S("PRICE"))), TFixed::Parse(S(c.price)));
  }
}

// Passes a condition from one dialog to the next through the gathered parameters, then changes the
// security under a typed price to see how the step check reacts.
TEST_F(TCondFixture, AGatheredConditionIsShownAgainAndAnOffStepPriceIsCleared) {
  cond = nullptr;
  auto dialog = meta.Open(&data.store);
  TRvsParams first;
  first.Put(S("SECBOARD"), Variant(S("CETS")));
  first.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  dialog->RestoreParams(&first);
  cond->cbRelation()->SetItemIndex(1);
  // 91.0025 is 36401 steps of 0.0025, so it is a valid price that also uses all four decimals; a
  // loss of precision on the way would show.
  cond->nePrice()->SetText(S("91.0025"));
  TRvsParams gathered;
  dialog->GatherParams(&gathered);

  // From here on cond belongs to this second dialog, so the checks below read what was restored
  // and not what was typed into the first.
  auto again = meta.Open(&data.store);
  again->RestoreParams(&gathered);
  EXPECT_EQ(cond->cbRelation()->Text(), S("="));
  EXPECT_EQ(cond->nePrice()->FixedValue(), TFixed(910025, 4));
  // The older name of the parameter is read where the gathered one is absent.
  TRvsParams older;
  older.Put(S("SECBOARD"), Variant(S("CETS")));
  older.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  older.Put(S("RELATION"), Variant(S(">")));
  auto third = meta.Open(&data.store);
  third->RestoreParams(&older);
  EXPECT_EQ(cond->cbRelation()->Text(), S(">"));

  // A price off the step of a newly chosen security is cleared; a zero step checks nothing.
  cond->nePrice()->SetText(S("91.001"));
  // Losing the security resets the relation to its empty item and blanks the price, which is why
  // the price is typed again before the next choice.
  third->Sec->lcSec()->ClearRow();
  EXPECT_EQ(cond->cbRelation()->ItemIndex(), 0);
  EXPECT_TRUE(cond->nePrice()->Text().isEmpty());
  cond->nePrice()->SetText(S("91.001"));
  third->Sec->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  // 91.001 / 0.0025 is 36400.4, not a whole number of steps, so the price is not accepted for this
  // security.
  EXPECT_FALSE(cond->nePrice()->Valid());
  // Same board and code, so the row is replaced: now 2 decimals with a step of 0.001. That step
  // does not fit into two decimals, and the increment expected below is zero.
  data.secs.Table()->Upsert({"CETS", "USD000UTSTOM", "USDRUB_TOM", true, "T0", int32_t(2), 0.001,
                             Variant::Null(), "", Variant::Null(), "", "", ""});
  // The row is dropped and chosen again so that the edit takes its precision and step from the
  // replaced record.
  third->Sec->lcSec()->ClearRow();
  cond->nePrice()->SetText(S("91.001"));
  third->Sec->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  EXPECT_EQ(cond->nePrice()->Increment, TFixed());
  EXPECT_TRUE(cond->nePrice()->Valid());
}

} // namespace
