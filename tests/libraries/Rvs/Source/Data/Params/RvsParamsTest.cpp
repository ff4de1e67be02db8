/*
 * Exercises a list of named filter parameters: looking them up, changing them, testing values
 * against them, comparing and copying lists. A parameter holds a relation with either a single
 * value, plus an upper bound for "between", or a list of values, and Match answers whether a
 * tested value fits. A change runs from the setter through the parameter's OnChange to the list's
 * handlers and then its OnUpdate; freezing and update brackets gather several changes into one
 * signal. List matching has the closest checks, since it keeps a lookup and a search position
 * between calls: its answers are compared with a plain scan and tested again after changes to the
 * list.
 */
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/Rvs/Source/Evaluator/VarUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

Variant Str(const char* text) {
  return Variant(QString::fromUtf8(text));
}

// Counts OnChange calls of one parameter and updates of its list.
struct SignalCounter {
  int changes = 0;
  int updates = 0;
  // Call it after the set-up of a test, so that the changes made while preparing are not counted.
  // The callbacks refer to this object, so it has to stay in place while signals can arrive.
  void Watch(TRvsParams& params, TRvsParam* param) {
    param->OnChange = [this](TRvsParam*) { ++changes; };
    params.SetOnUpdate([this](TExtendedCollection*, TRvsCollectionItem*) { ++updates; });
  }
};

TEST(RvsParamsTest, LookupByNameReadsEmptyForMissingAndFirstWins) {
  TRvsParams params;
  // Adding does not refuse a name that is already there, not even one that differs only in case.
  // Lookups then give the first of the two, 10 and not 20.
  params.Add("PRICE", 10);
  params.Add("price", 20);
  EXPECT_EQ(params.Find("price"), params.Items(0));
  EXPECT_EQ(params.Get("Price").AsInteger(), 10);

  // A missing name reads as Empty, not Null, so a caller can tell "no such parameter" from a
  // parameter set to Null.
  const Variant missing = params.Get("VOLUME");
  EXPECT_TRUE(missing.IsEmpty());
  EXPECT_FALSE(missing.IsNull());
  EXPECT_TRUE(VarIsEmptyOrNull(missing));
  EXPECT_TRUE(params.GetValue("VOLUME").IsEmpty());
  EXPECT_EQ(params.Find("VOLUME"), nullptr);

  // Deleting an unknown name does nothing and raises nothing.
  params.Delete("VOLUME");
  EXPECT_EQ(params.Count(), 2);
  // Removes the first match only, so the second parameter, with 20, now answers to the name.
  params.Delete("PRICE");
  ASSERT_EQ(params.Count(), 1);
  EXPECT_EQ(params.Get("PRICE").AsInteger(), 20);
  // Unlike a lookup by name, an index out of range is an error.
  EXPECT_THROW(params.Items(1), EListError);
}

TEST(RvsParamsTest, VarIsEmptyOrNull) {
  EXPECT_TRUE(VarIsEmptyOrNull(Variant()));
  EXPECT_TRUE(VarIsEmptyOrNull(Null()));
  // An empty string and zero are values; only Empty and Null count as nothing.
  EXPECT_FALSE(VarIsEmptyOrNull(Str("")));
  EXPECT_FALSE(VarIsEmptyOrNull(0));
}

TEST(RvsParamsTest, PutAndNeedEnableExistingParameters) {
  TRvsParams params;
  TRvsParam* param = params.Add("ACCOUNT", Str("A1"));
  // Disabled before the counter is attached, so that only the signals of Put are counted.
  param->SetEnabled(false);
  SignalCounter counter;
  counter.Watch(params, param);

  // Put finds the parameter whatever the case of the name, changes it in place and enables it; no
  // second parameter is added.
  EXPECT_EQ(params.Put("account", Str("B2")), param);
  EXPECT_TRUE(param->Enabled());
  EXPECT_EQ(param->Value().AsString(), "B2");
  EXPECT_EQ(counter.changes, 1); // enabling and the new value: one signal

  param->SetEnabled(false);
  // Need also enables the parameter but leaves its value alone.
  EXPECT_EQ(params.Need("ACCOUNT"), param);
  EXPECT_TRUE(param->Enabled());
  EXPECT_EQ(param->Value().AsString(), "B2");

  // For an unknown name Need adds a parameter with an Empty value, where Get would have added
  // nothing.
  TRvsParam* added = params.Need("FIRM");
  EXPECT_EQ(params.Count(), 2);
  EXPECT_TRUE(added->Value().IsEmpty());
  EXPECT_EQ(params.Put("BOARD", Str("X"))->Name(), "BOARD");
  EXPECT_EQ(params.Count(), 3);
}

TEST(RvsParamsTest, FreezeGivesOneSignalAtTheLastUnlock) {
  TRvsParams params;
  TRvsParam* param = params.Add("QTY", 0);
  SignalCounter counter;
  counter.Watch(params, param);

  // Freezing nests: two calls to Freeze take two calls to Unlock before a signal goes out.
  param->Freeze();
  param->Freeze();
  // The stored value is 0 at first, so each of the ten assignments is a real change. Together they
  // must still give a single signal.
  for (int i = 1; i <= 10; ++i)
    param->SetValue(i);
  param->Unlock();
  EXPECT_EQ(counter.changes, 0);
  param->Unlock();
  EXPECT_EQ(counter.changes, 1);
  EXPECT_EQ(counter.updates, 1);

  // Without a change in between, the last Unlock stays silent.
  param->Freeze();
  param->Unlock();
  EXPECT_EQ(counter.changes, 1);

  // A value equal to the stored one is no change; Name, Alias, Options and Visible never
  // signal.
  param->SetValue(10);
  param->SetName("QUANTITY");
  param->SetAlias("Quantity");
  param->SetVisible(false);
  param->SetOptions({poNoCompare});
  EXPECT_EQ(counter.changes, 1);

  // Relation, addon and enabling signal separately when nothing is frozen: 1 + 3 = 4.
  param->SetRelation(prGT);
  param->SetAddon(5);
  param->SetEnabled(false);
  EXPECT_EQ(counter.changes, 4);

  // Clear empties value and addon together but signals once, which brings the count to 5.
  param->Clear();
  EXPECT_EQ(counter.changes, 5);
  EXPECT_TRUE(param->Value().IsEmpty());
  EXPECT_TRUE(param->Addon().IsEmpty());
}

TEST(RvsParamsTest, ValueListChangesSignalThroughTheParameter) {
  TRvsParams params;
  TRvsParam* param = params.Add("CODE", VarArrayOf({Str("A"), Str("B"), Str("C")}));
  SignalCounter counter;
  counter.Watch(params, param);

  // A changed item reaches the parameter's OnChange, so a listener need not watch the items
  // themselves.
  param->Items()->Items(1)->SetValue(Str("X"));
  EXPECT_EQ(counter.changes, 1);
  param->Items()->Items(1)->SetValue(Str("X"));
  EXPECT_EQ(counter.changes, 1);
  // Adding an item is a change even before it has been given a value.
  param->Items()->Add();
  EXPECT_EQ(counter.changes, 2);
  param->SetValue(VarArrayOf({1, 2}));
  EXPECT_EQ(counter.changes, 3); // clearing and refilling while frozen: one signal
}

TEST(RvsParamsTest, ValueSetterRules) {
  TRvsParams params;
  TRvsParam* param = params.Add();

  // 750 ms would round up to second 31; the expected 30 shows that the value setter cuts the
  // milliseconds off.
  const TDateTime withMsecs = EncodeDateTime(2026, 12, 31, 10, 15, 30, 750);
  param->SetValue(withMsecs);
  EXPECT_EQ(param->Value().VarType(), varDate);
  EXPECT_EQ(param->Value().AsDateTime(), EncodeDateTime(2026, 12, 31, 10, 15, 30, 0));
  // The addon keeps its milliseconds; only the value setter drops them.
  param->SetAddon(withMsecs);
  EXPECT_EQ(param->Addon().AsDateTime(), withMsecs);

  // The array runs from 5 to 7 to show that its lower bound does not matter: element 5 becomes
  // item 0. Elements of different types, Null included, are taken over as they are.
  Variant array = VarArrayCreate(5, 7);
  array.PutElement(5, 1);
  array.PutElement(6, Str("two"));
  array.PutElement(7, Null());
  param->SetValue(array);
  ASSERT_EQ(param->Items()->Count(), 3);
  EXPECT_EQ(param->Items()->Items(0)->Value().AsInteger(), 1);
  EXPECT_EQ(param->Items()->Items(1)->Value().AsString(), "two");
  EXPECT_TRUE(param->Items()->Items(2)->Value().IsNull());
  // A list takes the place of the single value, so value and addon are emptied; the addon set
  // above is gone.
  EXPECT_TRUE(param->Value().IsEmpty());
  EXPECT_TRUE(param->Addon().IsEmpty());

  // The other way round, a single value clears the list, so a parameter does not hold both.
  param->SetValue(42);
  EXPECT_EQ(param->Items()->Count(), 0);
  EXPECT_EQ(param->Value().AsInteger(), 42);
}

TEST(RvsParamsTest, NameAndAlias) {
  TRvsParams params;
  TRvsParam* param = params.Add("SECCODE", Str("X"));
  // Without an alias of its own, a parameter shows its name.
  EXPECT_EQ(param->Alias(), "SECCODE");
  // An alias equal to the name counts as none and is not marked for storing.
  param->SetAlias("SECCODE");
  EXPECT_FALSE(param->StoredAlias());
  param->SetAlias("Security");
  EXPECT_EQ(param->Alias(), "Security");
  EXPECT_TRUE(param->StoredAlias());
  // The comparison is made against the current name: once the name catches up with the alias, the
  // alias is no longer stored.
  param->SetName("Security");
  EXPECT_FALSE(param->StoredAlias());
  EXPECT_EQ(param->Alias(), "Security");
  // As the alias had become the same as the name, it now follows the rename to SEC and does not
  // stay "Security".
  param->SetName("SEC");
  EXPECT_EQ(param->Alias(), "SEC");
}

TEST(RvsParamsTest, StorageRules) {
  TRvsParams params;
  TRvsParam* param = params.Add("P", 1);
  EXPECT_TRUE(param->StoredValue());
  EXPECT_FALSE(param->StoredItems());
  EXPECT_FALSE(param->StoredAddon());
  // Only "between" uses the addon, so the relation alone decides that it is stored, even while it
  // is still Empty.
  param->SetRelation(prBW);
  EXPECT_TRUE(param->StoredAddon());
  // With a list the items are stored in place of value and addon, although the relation is still
  // "between".
  param->SetValue(VarArrayOf({1, 2}));
  EXPECT_FALSE(param->StoredValue());
  EXPECT_TRUE(param->StoredItems());
  EXPECT_FALSE(param->StoredAddon());
  // A new parameter is storable and has no other option set.
  EXPECT_EQ(param->Options(), TRvsParamOptions{poStorable});
}

TEST(RvsParamsTest, Valid) {
  struct Case {
    TRvsRelation relation;
    Variant value;
    Variant addon;
    // When set, the list 1, 2 is assigned and the value field of the case is not used.
    bool list;
    bool valid;
  };
  // The two null tests need no value. The other relations need something to compare with: Null
  // will do, Empty will not, and "between" wants both bounds. A list can stand in for the value of
  // "=" but not for the bounds of "between".
  const Case cases[] = {
      {prEN, Variant(), Variant(), false, true},
      {prNN, Variant(), Variant(), false, true},
      {prEQ, Variant(), Variant(), false, false},
      {prEQ, Null(), Variant(), false, true},
      {prEQ, Variant(), Variant(), true, true},
      {prCS, Str(""), Variant(), false, true},
      {prBW, 10, 20, false, true},
      {prBW, 10, Variant(), false, false},
      {prBW, Variant(), 20, false, false},
      {prBW, Null(), Null(), false, true},
      {prBW, Variant(), Variant(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RvsRelationText(c.relation).toStdString());
    TRvsParams params;
    TRvsParam* param = params.Add();
    param->SetRelation(c.relation);
    if (c.list)
      param->SetValue(VarArrayOf({1, 2}));
    else
      param->SetValue(c.value);
    // Set after the value, because assigning a list empties the addon.
    param->SetAddon(c.addon);
    EXPECT_EQ(param->Valid(), c.valid);
    // Empty is the exact opposite of Valid here.
    EXPECT_EQ(param->Empty(), !c.valid);
  }
}

TEST(RvsParamsTest, MatchWithoutList) {
  struct Case {
    TRvsRelation relation;
    Variant value;
    Variant addon;
    Variant tested;
    bool match;
  };
  const TDateTime day = EncodeDate(2026, 12, 31);
  // A Null under test satisfies "not equal", "is null" and prEE, which takes the value or Null,
  // but not the ordering, containing or "between" relations. prNS refuses Null as well, so it is
  // not simply prCS turned around. The text search ignores case and works on numbers through their
  // text: 12 is found in 3124. Both bounds of "between" belong to the range, so 10 and 20 match
  // while 9 and 21 do not, and with an Empty or Null upper bound nothing matches, not even 15.
  const Case cases[] = {
      {prEQ, 5, Variant(), 5, true},
      {prEQ, 5, Variant(), Str("5"), true},
      {prEQ, 5, Variant(), 6, false},
      {prEQ, Null(), Variant(), Null(), true}, // "=" Null matches only Null
      {prEQ, Null(), Variant(), 5, false},
      {prEQ, 5, Variant(), Null(), false},
      {prNE, 5, Variant(), 6, true},
      {prNE, 5, Variant(), 5, false},
      {prNE, 5, Variant(), Null(), true},
      {prEN, Variant(), Variant(), Null(), true},
      {prEN, Variant(), Variant(), 0, false},
      {prNN, Variant(), Variant(), Null(), false},
      {prNN, Variant(), Variant(), Str(""), true},
      {prEE, 5, Variant(), Null(), true},
      {prEE, 5, Variant(), 5, true},
      {prEE, 5, Variant(), 4, false},
      {prGT, 5, Variant(), 6, true},
      {prGT, 5, Variant(), 5, false},
      {prGT, 5, Variant(), Null(), false},
      {prGT, Null(), Variant(), 6, false},
      {prGE, 5, Variant(), 5, true},
      {prGE, 5.5, Variant(), 5, false},
      {prLT, Str("b"), Variant(), Str("a"), true},
      {prLT, Str("b"), Variant(), Str("c"), false},
      {prLE, Variant(day), Variant(), Variant(day), true},
      {prLE, Variant(day), Variant(), Variant(TDateTime(day.Value + 1)), false},
      {prCS, Str("AB"), Variant(), Str("xaby"), true},
      {prCS, Str("ab"), Variant(), Str("XABY"), true},
      {prCS, Str("AB"), Variant(), Str("xa"), false},
      {prCS, Str("AB"), Variant(), Null(), false},
      {prCS, 12, Variant(), 3124, true},
      {prNS, Str("AB"), Variant(), Str("xaby"), false},
      {prNS, Str("AB"), Variant(), Str("xy"), true},
      {prNS, Str("AB"), Variant(), Null(), false},
      {prBW, 10, 20, 10, true},
      {prBW, 10, 20, 20, true},
      {prBW, 10, 20, 21, false},
      {prBW, 10, 20, 9, false},
      {prBW, 10, 20, Null(), false},
      {prBW, 10, Variant(), 15, false},
      {prBW, 10, Null(), 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2 against %3")
                     .arg(RvsRelationText(c.relation), VarToStr(c.value), VarToStr(c.tested))
                     .toStdString());
    TRvsParams params;
    TRvsParam* param = params.Add("P", c.value);
    param->SetRelation(c.relation);
    // For relations other than "between" the addon of the cases is Empty and has no part in the
    // answer.
    param->SetAddon(c.addon);
    EXPECT_EQ(param->Match(c.tested), c.match);
  }
}

TEST(RvsParamsTest, MatchWithList) {
  struct Case {
    TRvsRelation relation;
    Variant tested;
    bool match;
  };
  // With a list, "=" means one of the items and "not equal" means none of them. Null is not in the
  // list: it fails "=" but passes the other two, as it does with a single value.
  const Case cases[] = {
      {prEQ, Str("B"), true},  {prEQ, Str("Z"), false}, {prEQ, Null(), false},
      {prNE, Str("B"), false}, {prNE, Str("Z"), true},  {prNE, Null(), true},
      {prEE, Str("C"), true},  {prEE, Str("Z"), false}, {prEE, Null(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        QStringLiteral("%1 %2").arg(RvsRelationText(c.relation), VarToStr(c.tested)).toStdString());
    TRvsParams params;
    TRvsParam* param = params.Add("P", VarArrayOf({Str("A"), Str("B"), Str("C")}));
    param->SetRelation(c.relation);
    EXPECT_EQ(param->Match(c.tested), c.match);
  }
}

TEST(RvsParamsTest, ListSearchResumesBehindTheLastHitAndWraps) {
  TRvsParams params;
  // The values stand in ascending order, so the probes 1, 2, 3, 4 find each item right behind the
  // last hit. The next 1 has to wrap around from the end, the 2 after 3 lies behind the starting
  // point, and the repeated 4 needs a full round back to the item just hit.
  TRvsParam* param = params.Add("P", VarArrayOf({1, 2, 3, 4}));
  // In list order every probe finds its value; out of order the search wraps around.
  for (int value : {1, 2, 3, 4, 1, 3, 2, 4, 4})
    EXPECT_TRUE(param->Match(value)) << value;
  // A search without a hit has to end after one round, and the next search must still work.
  EXPECT_FALSE(param->Match(5));
  EXPECT_TRUE(param->Match(1));
}

// What a list match must answer: whether some item is the same value as the probe.
bool ListHas(const TRvsParam& param, const Variant& probe) {
  // The plain model: no lookup and no remembered position, just the same-value test on the items
  // in order.
  for (int i = 0; i < param.Items()->Count(); ++i)
    if (VarEquals(probe, param.Items()->Items(i)->Value()))
      return true;
  return false;
}

bool ListMatch(const TRvsParam& param, const Variant& probe) {
  // Null is settled by the relation before the list is looked at, so even a list that contains
  // Null does not match it under "=". Empty is not Null and goes on to the scan.
  if (probe.IsNull())
    return param.Relation() != prEQ;
  const bool found = ListHas(param, probe);
  // prEE differs from "=" only for Null, so from here on both mean "found".
  return param.Relation() == prNE ? !found : found;
}

Variant ListOf(const std::vector<Variant>& values) {
  // The bounds are inclusive, hence size minus one.
  Variant list = VarArrayCreate(0, int(values.size()) - 1);
  for (size_t i = 0; i < values.size(); ++i)
    list.PutElement(int(i), values[i]);
  return list;
}

// Every probe against every list (lists of one type, which the lookup serves, and lists of
// mixed types, which it leaves to the scan), in two orders so that the search starts at
// different places: Match must answer as a plain scan with the same-value test does.
TEST(RvsParamsTest, ListMatchAnswersAsTheScanForAnyProbe) {
  // Done before the lists are built, as some of their items are variants holding a TFixed.
  RegisterFixedVariantType();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 2^53 + 1 is the first integer a double cannot hold; double(big) becomes 2^53. This shows
  // whether the lookup goes by exact integers where the same-value test goes through floating
  // point, or the reverse.
  const int64_t big = (int64_t(1) << 53) + 1;
  // Too large for a signed 64-bit integer, so a lookup that converted it to one would get a
  // different number.
  const uint64_t top = std::numeric_limits<uint64_t>::max();
  // Several lists hold values that are awkward for a lookup: duplicates, NaN, negative zero, texts
  // differing only in case or in a leading blank. The last two are of one type up to the final
  // item, so a check of the first items alone would take them for uniform.
  const std::vector<std::vector<Variant>> lists = {
      {5, 1, 2, 3, 5, 4, 6, 7, 8, 9, 1, 0},
      {0.5, 1.0, 2.0, -0.0, nan, 3.0, 1e300, 2.0, 7.25, 5.0},
      {Str("a"), Str("A"), Str("abc"), Str("ABC"), Str("1"), Str("2.5"), Str(""), Str("x"),
       Str("a"), Str("5"), Str(" 1")},
      {Variant(big), Variant(int64_t(5)), Variant(int64_t(-1)), Variant(int64_t(0)),
       Variant(int64_t(1)), Variant(int64_t(2)), Variant(int64_t(3)), Variant(int64_t(4))},
      {Variant(top), Variant(uint64_t(5)), Variant(uint64_t(0)), Variant(uint64_t(1)),
       Variant(uint64_t(2)), Variant(uint64_t(3)), Variant(uint64_t(4)), Variant(uint64_t(6))},
      {Variant(short(1)), Variant(short(2)), Variant(short(3)), Variant(short(4)),
       Variant(short(5)), Variant(short(-1)), Variant(short(7)), Variant(short(8))},
      {Variant(TFixed(25, 1)), Variant(TFixed(1)), Variant(TFixed(5)), Variant(TFixed(0)),
       Variant(TFixed(30, 1)), Variant(TFixed(4)), Variant(TFixed(6)), Variant(TFixed(7))},
      {Variant(Currency::FromScaled(25000)), Variant(Currency::FromScaled(10000)),
       Variant(Currency::FromScaled(50000)), Variant(Currency::FromScaled(0)),
       Variant(Currency::FromScaled(1)), Variant(Currency::FromScaled(2)),
       Variant(Currency::FromScaled(3)), Variant(Currency::FromScaled(4))},
      {1, 2.5, Str("3"), Variant(TFixed(4)), Null(), Variant(), Variant(int64_t(5)), Str("a"), true,
       Variant(uint64_t(6))},
      {1, 2, 3, 4, 5, 6, 7, Null()},
      {Str("a"), Str("b"), Str("c"), Str("d"), Str("e"), Str("f"), Str("g"),
       VarAsType(Str("h"), varOleStr)},
  };
  // The same number comes in several types, 5 for example as integer, double, text, TFixed and
  // Currency, because a probe need not have the type of the list's items.
  const std::vector<Variant> probes = {1,
                                       0,
                                       5,
                                       9,
                                       10,
                                       -1,
                                       1.0,
                                       2.0,
                                       2.5,
                                       5.0,
                                       -0.0,
                                       0.0,
                                       nan,
                                       1e300,
                                       Str("1"),
                                       Str("5"),
                                       Str("a"),
                                       Str("A"),
                                       Str("abc"),
                                       Str("aBc"),
                                       Str("2.5"),
                                       Str(""),
                                       Str(" 1"),
                                       Str("h"),
                                       VarAsType(Str("a"), varOleStr),
                                       VarAsType(Str("h"), varOleStr),
                                       Variant(TFixed(25, 1)),
                                       Variant(TFixed(5)),
                                       Variant(int64_t(5)),
                                       Variant(big),
                                       Variant(double(big)),
                                       Variant(uint64_t(5)),
                                       Variant(top),
                                       Variant(short(5)),
                                       Variant(short(-1)),
                                       Variant(Currency::FromScaled(50000)),
                                       Variant(Currency::FromScaled(1)),
                                       true,
                                       false,
                                       Variant(),
                                       Null()};
  for (size_t l = 0; l < lists.size(); ++l) {
    for (TRvsRelation relation : {prEQ, prNE, prEE}) {
      // A new parameter for each list and relation, so no search position or lookup is carried
      // over from the one before.
      TRvsParams params;
      TRvsParam* param = params.Add("P", ListOf(lists[l]));
      param->SetRelation(relation);
      // Both passes use the same parameter, so the second also starts with whatever the first has
      // left behind.
      for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = 0; k < probes.size(); ++k) {
          const Variant& probe = pass == 0 ? probes[k] : probes[probes.size() - 1 - k];
          SCOPED_TRACE(QStringLiteral("list %1 %2 probe %3 type %4")
                           .arg(l)
                           .arg(RvsRelationText(relation), VarToStr(probe))
                           .arg(probe.VarType())
                           .toStdString());
          // ListMatch only reads the items through a const reference and does not call Match, so
          // working out the expected answer does not disturb the search being tested.
          EXPECT_EQ(param->Match(probe), ListMatch(*param, probe));
        }
      }
    }
  }
}

// The lookup follows every change of the list: an item's new value, added and deleted items,
// changes inside an update bracket, a new list, and a list emptied or given a second type.
TEST(RvsParamsTest, ListMatchFollowsChangesOfTheList) {
  TRvsParams params;
  TRvsParam* param = params.Add("P", VarArrayOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Used to the end of the test, also after a new list has been assigned: the parameter refills
  // this collection and does not replace it.
  TRvsValues* items = param->Items();
  // A match before the change gives a lookup the chance to be built; without it, one that went
  // stale could not be noticed.
  EXPECT_TRUE(param->Match(3));
  // Both sides are checked: the old value 3 must be gone and the new value 100 must be found.
  items->Items(3)->SetValue(100);
  EXPECT_FALSE(param->Match(3));
  EXPECT_TRUE(param->Match(100));
  items->Add()->SetValue(200);
  EXPECT_TRUE(param->Match(200));
  // Deleting the first item moves the others down by one, so remembered positions would be off; 9
  // is now at index 8.
  items->Delete(0);
  EXPECT_FALSE(param->Match(0));
  EXPECT_TRUE(param->Match(9));

  // Within the bracket the update signal is still held back, yet Match must already see the new
  // 300 and no longer the 1 it replaced.
  items->BeginUpdate();
  items->Items(0)->SetValue(300);
  EXPECT_TRUE(param->Match(300));
  EXPECT_FALSE(param->Match(1));
  items->EndUpdate();
  EXPECT_TRUE(param->Match(300));

  // A text item among the integers: the list has two types now.
  items->Items(1)->SetValue(Str("x"));
  // A text probe matches an integer item of the same value, so "300" finds 300 in the mixed list.
  EXPECT_TRUE(param->Match(Str("x")));
  EXPECT_TRUE(param->Match(Str("300")));
  EXPECT_FALSE(param->Match(2));

  param->SetValue(VarArrayOf({10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_FALSE(param->Match(300));
  EXPECT_TRUE(param->Match(19));
  // Only the relation changes here, not the list: the same items now give the opposite answers.
  param->SetRelation(prNE);
  EXPECT_FALSE(param->Match(19));
  EXPECT_TRUE(param->Match(20));

  // Emptied, the list no longer decides: the (Empty) value does.
  param->SetRelation(prEQ);
  items->Clear();
  EXPECT_FALSE(param->Match(19));
  EXPECT_TRUE(param->Match(Variant()));
}

TEST(RvsParamsTest, MatchRefusesRelationsItCannotTest) {
  TRvsParams params;
  TRvsParam* param = params.Add("P", VarArrayOf({1, 2}));
  param->SetRelation(prBW);
  // The parameter is not valid, and Match raises an exception for it where a plain "no match"
  // could pass for an answer.
  EXPECT_FALSE(param->Valid());
  try {
    param->Match(1);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "List matching not implemented for \"between\"");
  }
  // A list has no single value to order against, so "greater than" is refused in the same way.
  param->SetRelation(prGT);
  EXPECT_THROW(param->Match(1), Exception);

  // A single value clears the list, so the next call takes the other path, which has a message of
  // its own.
  param->SetValue(1);
  // A relation number without a text, so the message has nothing to put between the quotes.
  param->SetRelation(TRvsRelation(12));
  try {
    param->Match(1);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Matching not implemented for \"\"");
  }
}

TEST(RvsParamsTest, ParameterEqual) {
  TRvsParams a;
  TRvsParams b;
  // Names are compared without regard to case and values by meaning, so the number 10 equals the
  // text "10".
  TRvsParam* x = a.Add("PRICE", 10);
  TRvsParam* y = b.Add("price", Str("10"));
  EXPECT_TRUE(x->Equal(*y));
  y->SetValue(11);
  EXPECT_FALSE(x->Equal(*y));

  // The upper bound counts only for "between".
  y->SetValue(10);
  // x has no addon and y has 99, which makes no difference until both relations are "between".
  y->SetAddon(99);
  EXPECT_TRUE(x->Equal(*y));
  x->SetRelation(prBW);
  y->SetRelation(prBW);
  EXPECT_FALSE(x->Equal(*y));

  // "is null" compares names and relations alone.
  x->SetRelation(prEN);
  y->SetRelation(prEN);
  // The values are now 10 and 1, but this relation does not use them.
  y->SetValue(1);
  EXPECT_TRUE(x->Equal(*y));

  // Lists pairwise in order; the visibility of items is not compared.
  x->SetRelation(prEQ);
  y->SetRelation(prEQ);
  x->SetValue(VarArrayOf({1, 2}));
  y->SetValue(VarArrayOf({1, 2}));
  y->Items()->Items(0)->SetVisible(false);
  EXPECT_TRUE(x->Equal(*y));
  // The same two values in another order make a different list here, although Match would accept
  // the same probes.
  y->SetValue(VarArrayOf({2, 1}));
  EXPECT_FALSE(x->Equal(*y));
}

TEST(RvsParamsTest, ListEqualByCompareMode) {
  TRvsParams a;
  TRvsParams b;
  a.Add("A", 1);
  b.Add("A", 1);
  // The hidden parameters differ in value, 1 against 2, so the result depends on whether the mode
  // looks at them.
  a.Add("HIDDEN", 1)->SetVisible(false);
  b.Add("HIDDEN", 2)->SetVisible(false);
  EXPECT_TRUE(a.Equal(&b, cmVisible));
  EXPECT_FALSE(a.Equal(&b, cmAll));
  // A missing list is simply unequal; no exception is raised.
  EXPECT_FALSE(a.Equal(nullptr, cmAll));

  // A visible pair with different values: cmVisible sees the difference, while cmComparable skips
  // it, and the hidden pair as well.
  a.Add("NOCMP", 1)->SetOptions({poNoCompare});
  b.Add("NOCMP", 2)->SetOptions({poNoCompare});
  EXPECT_FALSE(a.Equal(&b, cmVisible));
  EXPECT_TRUE(a.Equal(&b, cmComparable));

  // A parameter without a counterpart makes the lists unequal, even if those present in both
  // agree.
  b.Add("EXTRA", 1);
  EXPECT_FALSE(a.Equal(&b, cmComparable));
  // A, NOCMP and EXTRA; HIDDEN is not counted.
  EXPECT_EQ(b.VisibleCount(), 3);
}

TEST(RvsParamsTest, EnabledFollowsTheParameters) {
  TRvsParams params;
  // The list counts as enabled while at least one of its parameters is, so an empty list is not.
  EXPECT_FALSE(params.Enabled());
  TRvsParam* param = params.Add("A", 1);
  EXPECT_TRUE(params.Enabled());
  param->SetEnabled(false);
  EXPECT_FALSE(params.Enabled());
  // Set by hand, the flag is recomputed by the update the setter itself runs...
  params.SetEnabled(true);
  EXPECT_FALSE(params.Enabled());
  // ... but holds inside an update bracket until it ends.
  params.BeginUpdate();
  EXPECT_TRUE(params.Locked());
  params.SetEnabled(true);
  EXPECT_TRUE(params.Enabled());
  // Ending the bracket recomputes the flag from the parameters, and as the only one is disabled,
  // the value set by hand is lost.
  params.EndUpdate();
  EXPECT_FALSE(params.Locked());
  EXPECT_FALSE(params.Enabled());

  param->SetEnabled(true);
  EXPECT_TRUE(params.Enabled());
  // Clearing also turns the flag off, as no enabled parameter is left.
  params.Clear();
  EXPECT_FALSE(params.Enabled());
  EXPECT_EQ(params.Count(), 0);
}

TEST(RvsParamsTest, AssignCopiesEverything) {
  // The two parameters differ in what they carry, a list with alias and options against a bounded
  // range that is disabled, so a field missed in copying is noticed.
  TRvsParams source;
  TRvsParam* p = source.Add("CODE", VarArrayOf({Str("A"), Str("B")}));
  p->SetAlias("Code");
  p->SetRelation(prNE);
  p->SetOptions({poStorable, poPartial});
  p->SetVisible(false);
  TRvsParam* q = source.Add("PRICE", 1);
  q->SetRelation(prBW);
  q->SetAddon(2);
  q->SetEnabled(false);

  TRvsParams copy;
  // Must be gone after the assignment: Assign replaces the contents and does not merge.
  copy.Add("OLD", 0);
  int updates = 0;
  copy.SetOnUpdate([&](TExtendedCollection*, TRvsCollectionItem*) { ++updates; });
  copy.Assign(source);
  // Removing the old parameter and adding two new ones counts as one update.
  EXPECT_EQ(updates, 1);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_TRUE(copy.Equal(&source, cmAll));
  const TRvsParam* c = copy.Items(0);
  EXPECT_EQ(c->Alias(), "Code");
  EXPECT_EQ(c->Relation(), prNE);
  EXPECT_EQ(c->Options(), (TRvsParamOptions{poStorable, poPartial}));
  EXPECT_FALSE(c->Visible());
  EXPECT_EQ(c->Items()->Count(), 2);
  EXPECT_EQ(copy.Items(1)->Addon().AsInteger(), 2);
  EXPECT_FALSE(copy.Items(1)->Enabled());
  // PRICE was copied as disabled, but CODE is enabled, and that is enough for the list.
  EXPECT_TRUE(copy.Enabled());
}

TEST(RvsParamsTest, HandlersAreRegisteredOnceAndCalledBeforeOnUpdate) {
  TRvsParams params;
  std::vector<int> calls;
  int key = 0;
  // The address of key identifies the handler. The second registration under the same key is
  // ignored, so 9 must not appear among the calls.
  params.AppendHandler(&key,
                       [&](TExtendedCollection*, TRvsCollectionItem*) { calls.push_back(1); });
  params.AppendHandler(&key,
                       [&](TExtendedCollection*, TRvsCollectionItem*) { calls.push_back(9); });
  params.SetOnUpdate(
      [&](TExtendedCollection*, TRvsCollectionItem* item) { calls.push_back(item ? 3 : 2); });
  TRvsParam* param = params.Add();
  param->SetValue(1);
  // Add calls the handler (1) and then OnUpdate without an item (2); SetValue calls the handler
  // again (1) and then OnUpdate with the changed parameter (3).
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 3}));
  // Removal goes by the same key, so whoever registered a handler need not keep the function
  // itself.
  params.RemoveHandler(&key);
  EXPECT_EQ(params.HandlerCount(), 0);
}

} // namespace
