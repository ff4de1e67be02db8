// The lookup helpers of the window routines: a combo's key to and from a named parameter,
// and freeing the combo's view.

#include "Base/zoWindowUtils.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "tests/support/ErrorText.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

namespace {

// A table with the keys MC01 and MC02, a view on it and a combo listing that view. Members are
// built in the order they are declared, so the cursor service is in place before the table and
// combo and goes after them.
struct LookupParamsFixture : ::testing::Test {
  tt_test::ServiceScope<ICursorService> cursors{SetCursorService, new tt_test::TFakeCursorService};
  TRvsTable table{QStringLiteral("FIRMS")};
  TRvsView* view = nullptr;
  std::unique_ptr<TRvsLookupCombo> combo;

  LookupParamsFixture() {
    table.Columns()->Add(QStringLiteral("FIRM"), dtWideString)->SetLength(12);
    table.SetPrimaryKey(QStringLiteral("FIRM"));
    table.Insert({QStringLiteral("MC01")});
    table.Insert({QStringLiteral("MC02")});
    view = table.Select(QStringLiteral("FIRM"));
    combo = std::make_unique<TRvsLookupCombo>(nullptr, FormatSettings::Invariant());
    combo->SetListSource(view);
    combo->Model().SetKeyField(QStringLiteral("FIRM"));
  }
  // The combo refers to a view of the table, so it is destroyed while the table is still alive.
  ~LookupParamsFixture() override { combo.reset(); }
};

TEST_F(LookupParamsFixture, KeysMoveBetweenComboAndParameter) {
  TRvsParams params;
  params.Put(QStringLiteral("FIRMID"), QStringLiteral("MC02"));
  LoadLookupFromParam(&params, QStringLiteral("FIRMID"), *combo);
  EXPECT_EQ(combo->KeyValue().AsString(), QStringLiteral("MC02"));
  EXPECT_FALSE(LookupValueDiffers(&params, QStringLiteral("FIRMID"), *combo));

  // Moving the combo to MC01 leaves the parameter at MC02, so the two differ until the save copies
  // the key over.
  combo->SetKeyValue(QStringLiteral("MC01"));
  EXPECT_TRUE(LookupValueDiffers(&params, QStringLiteral("FIRMID"), *combo));
  SaveLookupToParam(&params, QStringLiteral("FIRMID"), *combo);
  EXPECT_EQ(params.Get(QStringLiteral("FIRMID")).AsString(), QStringLiteral("MC01"));

  // No key deletes the parameter; a missing, empty or null one loads as no key.
  combo->SetKeyValue(Variant::Null());
  SaveLookupToParam(&params, QStringLiteral("FIRMID"), *combo);
  EXPECT_EQ(params.Find(QStringLiteral("FIRMID")), nullptr);
  // A missing parameter and a combo without a key count as equal.
  EXPECT_FALSE(LookupValueDiffers(&params, QStringLiteral("FIRMID"), *combo));
  const Variant noKeys[] = {Variant(), Variant::Null(), Variant(QString())};
  for (const Variant& value : noKeys) {
    // A real key is put back in each round, so that the load has something to clear; the null left
    // by the round before would otherwise pass by itself.
    combo->SetKeyValue(QStringLiteral("MC01"));
    params.Put(QStringLiteral("FIRMID"), value);
    EXPECT_TRUE(LookupValueDiffers(&params, QStringLiteral("FIRMID"), *combo));
    LoadLookupFromParam(&params, QStringLiteral("FIRMID"), *combo);
    EXPECT_TRUE(combo->KeyValue().IsNull());
    EXPECT_FALSE(LookupValueDiffers(&params, QStringLiteral("FIRMID"), *combo));
  }
}

TEST_F(LookupParamsFixture, FreeRvsLookupFreesAViewButNeverThePrimaryOne) {
  // The fixture's view is counted here, so freeing it must lower the count by exactly one.
  const int views = table.Views()->Count();
  FreeRvsLookup(*combo);
  EXPECT_EQ(combo->ListSource(), nullptr);
  EXPECT_EQ(table.Views()->Count(), views - 1);
  // The combo has no list source by now; a second call must accept that and do nothing.
  FreeRvsLookup(*combo);

  combo->SetListSource(table.PrimaryView());
  EXPECT_EQ(tt_test::ErrorText<EAssertionFailed>([&] { FreeRvsLookup(*combo); }),
            "FreeRvsLookup: primary view overreleased");
  // The refusal comes before anything is changed: the combo still lists the primary view.
  EXPECT_EQ(combo->ListSource(), table.PrimaryView());
  combo->SetListSource(nullptr);
}

} // namespace
