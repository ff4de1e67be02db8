/*
 * Tests the views of a table, which keep records ordered and filtered while the table changes.
 * Much of the file follows one pattern: a TOracle describes an order and a filter, Expected sorts
 * the whole table by it, and the result is compared with the records the view holds. A TMirror
 * linked to the view replays its events on a copy of the rows, so wrong positions in events show
 * up even when the view itself is right. Random changes come from generators with fixed seeds,
 * which makes a failing step repeatable. Other tests check texts, names and error messages
 * directly.
 */
#include "TablesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace {

// A storage factory that hands out one kind of storage.
class TOneKindFactory : public IRvsStorageFactory {
 public:
  // The kind picks the storage class in CreateStorage: 0 to 2 are named cases, and any other
  // number gives the lite storage. The upkeep test runs over 0 to 3 to cover all four.
  explicit TOneKindFactory(int kind) : fKind(kind) {}
  int ExpectedCount(TRvsTable* table) override { return table->Records()->Count(); }
  std::unique_ptr<TRvsViewStorage> CreateStorage(TRvsTable*) override {
    switch (fKind) {
    case 0:
      return std::make_unique<TRvsViewStorageSkip>();
    case 1:
      return std::make_unique<TRvsViewStorageList>();
    case 2:
      return std::make_unique<TRvsViewStorageTree>();
    default:
      return std::make_unique<TRvsViewStorageLite>();
    }
  }

 private:
  int fKind;
};

// ID (primary key), A (integer, nullable), B (string), C (integer).
std::unique_ptr<TRvsTable> MakeTable(int storageKind = 0) {
  // The factory is set before SetPrimaryKey, because that call creates the primary view and the
  // factory should be in place before any view exists.
  auto table = std::make_unique<TRvsTable>(QStringLiteral("T"));
  table->SetStorageFactory(InterfacePtr<IRvsStorageFactory>(new TOneKindFactory(storageKind)));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("A"), dtInteger);
  table->Columns()->Add(QStringLiteral("B"), dtString)->SetLength(8);
  table->Columns()->Add(QStringLiteral("C"), dtInteger);
  table->SetPrimaryKey(QStringLiteral("ID"));
  return table;
}

// Two nulls are equal and a null orders after every value.
int CompareNullable(const Variant& a, const Variant& b) {
  // A null on the left against a value gives 1 - 0 = 1, so the null comes later; two nulls give 0.
  // A caller that negates the result for a descending order thereby puts nulls first.
  return (a.IsNull() ? 1 : 0) - (b.IsNull() ? 1 : 0);
}

int CompareInt(TRvsRecord* x, TRvsRecord* y, const char* name) {
  const Variant a = x->GetDataN(QString::fromLatin1(name));
  const Variant b = y->GetDataN(QString::fromLatin1(name));
  if (a.IsNull() || b.IsNull())
    return CompareNullable(a, b);
  // The values are compared rather than subtracted: other tests store INT64_MIN and INT64_MAX,
  // whose difference does not fit in 64 bits.
  const int64_t p = a.AsInt64();
  const int64_t q = b.AsInt64();
  return p < q ? -1 : (p > q ? 1 : 0);
}

// Texts compare by the engine's collation, as records compare them.
int CompareText(TRvsRecord* x, TRvsRecord* y, const char* name, bool nocase) {
  // Goes through the record's own comparison, so the expected order shares the collation with the
  // views. What the oracle tests independently is how the results are combined, negated and kept
  // up to date.
  TRvsColumn* column = x->Table()->Columns()->GetName(QString::fromLatin1(name));
  TRvsCompareOptions options;
  if (nocase)
    options.Include(coNoCase);
  return x->Compare(column, y, options);
}

// The brute-force order of the views below.
struct TOracle {
  const char* order;
  std::function<int(TRvsRecord*, TRvsRecord*)> compare;
  std::function<bool(TRvsRecord*)> accept;
};

std::vector<TRvsRecord*> Expected(TRvsTable* table, const TOracle& oracle) {
  std::vector<TRvsRecord*> rows;
  for (int i = 0; i < table->Records()->Count(); ++i) {
    TRvsRecord* row = table->Records()->Records(i);
    if (!oracle.accept || oracle.accept(row))
      rows.push_back(row);
  }
  // Equal records are ordered by row id, ascending even when the compared column is descending,
  // because only the column comparison is negated by the oracles. Row ids differ within a table,
  // so the sort has exactly one result and can be compared record by record.
  std::sort(rows.begin(), rows.end(), [&](TRvsRecord* x, TRvsRecord* y) {
    const int c = oracle.compare ? oracle.compare(x, y) : 0;
    return c != 0 ? c < 0 : x->RowID() < y->RowID();
  });
  return rows;
}

std::vector<TRvsRecord*> Actual(TRvsView* view) {
  std::vector<TRvsRecord*> rows;
  rows.reserve(size_t(view->Count()));
  for (int i = 0; i < view->Count(); ++i)
    rows.push_back(view->Records()->GetItem(i));
  return rows;
}

// Applies each event to a copy of the view's rows, as a grid would, to check the positions.
class TMirror : public TRvsViewLink {
 public:
  std::vector<TRvsRecord*> rows;
  bool broken = false;
  void HandleEvent(PRvsEvent event) override {
    switch (event->Reason) {
    case evSourceChange:
    case evStatusChange:
      // The link may have no view at this moment, as after SetView(nullptr); the copy is then
      // empty.
      rows = View() ? Actual(View()) : std::vector<TRvsRecord*>();
      break;
    case evRecordInsert:
      rows.insert(rows.begin() + event->NewRow, event->Origin);
      break;
    case evRecordDelete:
      broken |= rows[size_t(event->OldRow)] != event->Origin;
      rows.erase(rows.begin() + event->OldRow);
      break;
    case evRecordUpdate:
      // The record is taken out before it is put back, so NewRow counts the rows without it. With
      // rows a, b, c, an event from 0 to 2 gives b, c, a.
      broken |= rows[size_t(event->OldRow)] != event->Origin;
      rows.erase(rows.begin() + event->OldRow);
      rows.insert(rows.begin() + event->NewRow, event->Origin);
      break;
    default:
      break;
    }
  }
};

} // namespace

TEST(RvsViewsTest, OrderTextNormalisation) {
  // Blanks around commas go, keywords become lower case and take a fixed order of nocase, desc,
  // nolook, while column names keep their case. Two spellings of one order thus end up as the same
  // text.
  EXPECT_EQ(NormalizeOrderText(QStringLiteral("B DESC , A NOCASE")).toStdString(),
            "B desc,A nocase");
  EXPECT_EQ(NormalizeOrderText(QStringLiteral("A nolook desc")).toStdString(), "A desc nolook");
  EXPECT_EQ(NormalizeOrderText(QStringLiteral(" A desc nocase")).toStdString(), "A nocase desc");
  EXPECT_EQ(NormalizeOrderText(QStringLiteral("")).toStdString(), "");
  EXPECT_EQ(NormalizeOrderText(QStringLiteral(" ")).toStdString(), "");
  // An empty item is kept, so that resolving the order refuses it.
  EXPECT_EQ(NormalizeOrderText(QStringLiteral("A , ,B desc,")).toStdString(), "A,,B desc,");
}

// Every item of an order names a column: an empty one is refused like an unknown name.
TEST(RvsViewsTest, EmptyOrderItemsAreRefused) {
  auto table = MakeTable();
  table->Insert({1, 1, QStringLiteral("a"), 1});
  // The count is taken first so that the loop can show that a refused Select leaves no half-made
  // view in the table.
  const int views = table->Views()->Count();
  for (const char* order : {"A,,B", "A,", ",A", ",", "A, ,B"}) {
    SCOPED_TRACE(order);
    EXPECT_EQ(ErrorText([&] { table->Select(QString::fromLatin1(order)); }),
              "Item named \"\" not found");
    EXPECT_EQ(table->Views()->Count(), views);
    EXPECT_EQ(
        ErrorText([&] { table->PrimaryView()->Find({Variant(1)}, QString::fromLatin1(order)); }),
        "Item named \"\" not found");
  }
  TRvsView* view = table->Select(QStringLiteral("A"));
  // Unlike Select, SetOrderBy works on a view that already exists. The view stays in the table
  // after the refusal but is switched off.
  EXPECT_EQ(ErrorText([&] { view->SetOrderBy(QStringLiteral("A,")); }),
            "Item named \"\" not found");
  EXPECT_FALSE(view->Actual());
  // A blank text is no order at all.
  EXPECT_EQ(table->Select(QStringLiteral(" "))->Sorting(), omRowID);
}

// A column that is updated, renamed or deleted switches off the ordered views whose order
// holds it; the other views stay.
TEST(RvsViewsTest, ColumnChangesSwitchOffTheViewsOrderedByThem) {
  // Each entry gets a fresh table, since a change such as a rename or a delete cannot be undone
  // for the next one. Y is the second item of the affected order, so it is not enough to look at
  // the first column.
  const std::vector<std::pair<const char*, std::function<void(TRvsTable&, TRvsColumn*)>>> changes =
      {
          {"label", [](TRvsTable&, TRvsColumn* y) { y->SetDisplayLabel(QStringLiteral("Why")); }},
          {"allow null", [](TRvsTable&, TRvsColumn* y) { y->SetAllowNull(false); }},
          {"decimals", [](TRvsTable&, TRvsColumn* y) { y->SetDecimals(2); }},
          {"structure", [](TRvsTable&, TRvsColumn* y) { y->SetCaseSensitive(false); }},
          {"rename", [](TRvsTable&, TRvsColumn* y) { y->SetName(QStringLiteral("Y2")); }},
          {"delete", [](TRvsTable& t, TRvsColumn* y) { t.Columns()->Remove(y); }},
      };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    TRvsTable table(QStringLiteral("E"));
    table.Columns()->Add(QStringLiteral("K"), dtInteger);
    TRvsColumn* y = table.Columns()->Add(QStringLiteral("Y"), dtString);
    y->SetLength(4);
    TRvsView* byY = table.Select(QStringLiteral("K desc,Y"));
    TRvsView* byK = table.Select(QStringLiteral("K"));
    // The last argument asks for record order. This view depends on no column and must survive
    // even the removal of Y.
    TRvsView* natural = table.Select(QString(), QString(), nullptr, true);
    change(table, y);
    EXPECT_FALSE(byY->Actual());
    EXPECT_FALSE(byY->Active());
    EXPECT_TRUE(byK->Actual());
    EXPECT_TRUE(natural->Actual());
  }
}

TEST(RvsViewsTest, SelectNamesAndOrders) {
  auto table = MakeTable();
  // IDs go in as 5, 4, 3, 2, 1 while C counts from 0 to 4. Key order therefore starts with ID 1
  // and record order with ID 5, and the two views cannot be confused.
  for (int i = 0; i < 5; ++i)
    table->Insert({5 - i, i % 2, QStringLiteral("x"), i});
  // An empty order text means the primary key unless the last argument is true, which gives record
  // order. The first view gets the plain name VW_T, and later ones get a number from 0.
  TRvsView* byKey = table->Select(QString());
  TRvsView* natural = table->Select(QString(), QString(), nullptr, true);
  TRvsView* third = table->Select(QStringLiteral("C desc"));
  EXPECT_EQ(byKey->Name().toStdString(), "VW_T");
  EXPECT_EQ(natural->Name().toStdString(), "VW_T_0");
  EXPECT_EQ(third->Name().toStdString(), "VW_T_1");
  EXPECT_EQ(byKey->OrderBy().toStdString(), "ID");
  EXPECT_EQ(IntOf(byKey->Records()->GetItem(0), "ID"), 1);
  EXPECT_EQ(natural->Sorting(), omRowID);
  EXPECT_EQ(IntOf(natural->Records()->GetItem(0), "ID"), 5);
  // GetSortMode gives -1 for a column in descending order and 0 for one that is not part of the
  // order.
  EXPECT_EQ(third->GetSortMode(table->Columns()->GetName(QStringLiteral("C"))), -1);
  EXPECT_EQ(byKey->GetSortMode(table->Columns()->GetName(QStringLiteral("C"))), 0);
  // An order the default view holds backwards is copied from it.
  TRvsView* reversed = table->Select(QStringLiteral("ID desc"));
  EXPECT_EQ(IntOf(reversed->Records()->GetItem(0), "ID"), 5);
  EXPECT_EQ(IntOf(reversed->Records()->GetItem(4), "ID"), 1);
  // The primary view is the default view of a table without accept filters.
  EXPECT_EQ(table->DefaultView(), table->PrimaryView());
  EXPECT_EQ(table->PrimaryView()->Name().toStdString(), "UV_T");
}

TEST(RvsViewsTest, KeyedInsertUpsertDelete) {
  auto table = MakeTable();
  TRvsRecord* first = table->Insert({1, 10, QStringLiteral("a"), 0});
  table->Insert({2, 20, QStringLiteral("b"), 0});
  // The refused insert must also leave no record behind, hence the count of 2 afterwards.
  EXPECT_EQ(ErrorText([&] {
              table->Insert({1, 30, QStringLiteral("c"), 0});
            }),
            "Unique constraint \"UV_T\" violated");
  EXPECT_EQ(table->Records()->Count(), 2);

  auto log = MakeInterface<TStatusLog>();
  table->AppendObserver(log);
  // An unassigned Variant() in an upsert leaves the cell as it is, so B keeps "a" while A changes
  // to 11. Observers must see one update and no insert, as the record stays the same object.
  TRvsRecord* updated = table->Upsert({1, 11, Variant(), Variant()});
  EXPECT_EQ(updated, first);
  EXPECT_EQ(IntOf(first, "A"), 11);
  EXPECT_EQ(TextOf(first, "B"), "a");
  EXPECT_EQ(std::count(log->actions.begin(), log->actions.end(), acConfirmUpdate), 1);
  EXPECT_EQ(std::count(log->actions.begin(), log->actions.end(), acConfirmInsert), 0);
  table->RemoveObserver(log);

  TRvsRecord* fresh = table->Upsert({3, 30, QStringLiteral("c"), 0});
  EXPECT_EQ(table->Records()->Count(), 3);
  EXPECT_EQ(table->Find({3}), fresh);

  // A posted edit that takes another record's key is refused and leaves the record editing.
  fresh->Edit();
  // Key 2 belongs to another record, so Post throws. The edit is still open at that point and has
  // to be ended by Cancel, which also brings back key 3.
  fresh->SetDataN(QStringLiteral("ID"), 2);
  EXPECT_EQ(ErrorText([&] { fresh->Post(); }), "Unique constraint \"UV_T\" violated");
  fresh->Cancel();

  EXPECT_FALSE(table->Delete({42}));
  EXPECT_EQ(table->Records()->Count(), 3);
  EXPECT_TRUE(table->Delete({2}));
  EXPECT_EQ(table->Find({2}), nullptr);
  EXPECT_EQ(table->PrimaryView()->Count(), 2);

  // Upsert looks up the record by its key, so a table without a primary key refuses it and names
  // itself in the error.
  TRvsTable bare(QStringLiteral("Bare"));
  bare.Columns()->Add(QStringLiteral("X"), dtInteger);
  EXPECT_EQ(ErrorText([&] { bare.Upsert({1}); }), "Bare has no primary key");
}

TEST(RvsViewsTest, PrimaryKeyRules) {
  auto table = MakeTable();
  table->Insert({1, 1, QStringLiteral("a"), 0});
  EXPECT_EQ(ErrorText([&] { table->PrimaryView()->SetFilter(QStringLiteral("A > 0")); }),
            "Cannot change options for primary table view");
  EXPECT_EQ(ErrorText([&] { table->PrimaryView()->SetOrderBy(QStringLiteral("A")); }),
            "Cannot change options for primary table view");
  // Nobody called SetAllowNull here: taking part in the primary key is what makes ID refuse nulls.
  EXPECT_FALSE(table->Columns()->GetName(QStringLiteral("ID"))->AllowNull());
  EXPECT_TRUE(table->Columns()->GetName(QStringLiteral("ID"))->IsPrimaryKey());

  // A unique view over equal keys refuses to build.
  TRvsTable dup(QStringLiteral("D"));
  dup.Columns()->Add(QStringLiteral("K"), dtInteger);
  dup.Insert({1});
  dup.Insert({1});
  EXPECT_EQ(ErrorText([&] { dup.SetPrimaryKey(QStringLiteral("K")); }),
            "Duplicate rows for \"UV_D\"");
  // The failed SetPrimaryKey takes back the view it was building, so the table is left without a
  // primary view rather than with a broken one.
  EXPECT_EQ(dup.PrimaryView(), nullptr);
  EXPECT_EQ(dup.Views()->Count(), 0);
}

TEST(RvsViewsTest, StatusNestingAndEvents) {
  auto table = MakeTable();
  int statusNotices = 0;
  TRvsViewHandler handler;
  handler.OnHandle = [&](TRvsView*, PRvsEvent event) {
    if (event->Reason == evStatusChange)
      ++statusNotices;
  };
  TEventLog normal;
  TEventLog always;
  always.SetCall(ctAlways);
  TRvsView* view = table->Select(QStringLiteral("A"));
  normal.SetView(view);
  always.SetView(view);
  handler.SetView(view);
  // Attaching a link already sends it an event, so later checks count from here.
  const size_t normalBase = normal.events.size();

  // The two calls nest. One UnlockControls leaves the status at mtsUploads and tells the normal
  // link nothing; the second ends it and sends a single notice.
  table->FreezeControls();
  table->FreezeControls();
  EXPECT_EQ(table->Status(), mtsUploads);
  table->Insert({1, 5, QStringLiteral("a"), 0});
  table->Insert({2, 3, QStringLiteral("b"), 0});
  table->UnlockControls();
  EXPECT_EQ(table->Status(), mtsUploads);
  EXPECT_EQ(normal.events.size(), normalBase);
  // Only the always-called link saw the inserts, marked as moments.
  ASSERT_EQ(always.events.size(), 3u);
  EXPECT_TRUE(always.events[1].Moment);
  // The second record has A = 3, less than the 5 of the first, so it goes to row 0 of the view.
  EXPECT_EQ(always.events[2].NewRow, 0);
  table->UnlockControls();
  EXPECT_EQ(table->Status(), mtsRegular);
  ASSERT_EQ(normal.events.size(), normalBase + 1);
  EXPECT_EQ(normal.events.back().Reason, evStatusChange);
  // In a status change after a freeze, NewRow holds the number of changes made meanwhile, here the
  // two inserts, and not a position.
  EXPECT_EQ(normal.events.back().NewRow, 2);
  EXPECT_FALSE(normal.events.back().Moment);
  EXPECT_EQ(statusNotices, 1);

  // Clear rebuilds the views once; an empty table's Clear does nothing.
  const size_t before = normal.events.size();
  table->Clear();
  EXPECT_EQ(view->Count(), 0);
  EXPECT_TRUE(view->Actual());
  const size_t afterClear = normal.events.size();
  EXPECT_GT(afterClear, before);
  // The table is empty by now, so this second Clear must send no event at all.
  table->Clear();
  EXPECT_EQ(normal.events.size(), afterClear);
}

// Updates while the controls are frozen: a link called as usual hears one status change that
// counts every update, also of records whose place stays; a link called always hears each of
// them at its row, whether the record moved or not.
TEST(RvsViewsTest, FrozenUpdatesAreCountedAndTheAlwaysCalledLinkSeesTheirRows) {
  for (const bool withMoment : {false, true}) {
    SCOPED_TRACE(withMoment ? "with an always-called link" : "usual links only");
    auto table = MakeTable();
    for (int id = 1; id <= 4; ++id)
      table->Insert({id, id * 10, QStringLiteral("r"), 0});
    TRvsView* view = table->Select(QStringLiteral("A"));
    TEventLog normal;
    normal.SetView(view);
    TMirror mirror;
    mirror.SetCall(ctAlways);
    TEventLog always;
    always.SetCall(ctAlways);
    if (withMoment) {
      mirror.SetView(view);
      always.SetView(view);
    }
    const size_t base = normal.events.size();
    const size_t alwaysBase = always.events.size();
    // The row is looked up in the view at the time of the call, so each update sees the places
    // left by the ones before it.
    auto update = [&](int row, const char* column, int value) {
      TRvsRecord* record = view->Records()->GetItem(row);
      record->Edit();
      record->SetDataN(QString::fromLatin1(column), value);
      record->Post();
    };
    table->FreezeControls();
    update(2, "C", 7);  // the order stays: the record keeps row 2
    update(0, "A", 35); // moves from row 0 to row 2
    update(3, "C", 8);
    table->UnlockControls();
    ASSERT_EQ(normal.events.size(), base + 1);
    EXPECT_EQ(normal.events.back().Reason, evStatusChange);
    // Three updates were posted though only one of them moved a record; all three are counted.
    EXPECT_EQ(normal.events.back().NewRow, 3);
    std::vector<int> order;
    order.reserve(size_t(view->Count()));
    for (int i = 0; i < view->Count(); ++i)
      order.push_back(view->Records()->GetItem(i)->GetDataN(QStringLiteral("ID")).AsInteger());
    // A was 10, 20, 30, 40 for IDs 1 to 4. Raising ID 1 to 35 puts it between 30 and 40, so the
    // order becomes 2, 3, 1, 4.
    EXPECT_EQ(order, std::vector<int>({2, 3, 1, 4}));
    if (withMoment) {
      // The events from before the freeze are skipped, and only updates marked as moments are
      // counted. The mirror then proves that their rows were right at each step, not just their
      // number.
      const auto updates = std::count_if(
          always.events.begin() + std::ptrdiff_t(alwaysBase), always.events.end(),
          [](const TRvsEvent& event) { return event.Reason == evRecordUpdate && event.Moment; });
      EXPECT_EQ(updates, 3);
      EXPECT_FALSE(mirror.broken);
      EXPECT_EQ(mirror.rows, Actual(view));
    }
    always.SetView(nullptr);
    mirror.SetView(nullptr);
  }
}

TEST(RvsViewsTest, MassiveStatusSwitchesViewsOffAndRebuildsOnce) {
  auto table = MakeTable();
  TRvsView* view = table->Select(QStringLiteral("C desc"));
  table->EnterStatus(mtsMassive);
  // A massive status switches the view off at once, so the inserts need not keep it in order.
  // LeaveStatus builds it from the records: C descending puts 99 in front.
  EXPECT_FALSE(view->Actual());
  for (int i = 0; i < 100; ++i)
    table->Insert({i, i, QStringLiteral("m"), i});
  table->LeaveStatus();
  EXPECT_TRUE(view->Actual());
  ASSERT_EQ(view->Count(), 100);
  EXPECT_EQ(IntOf(view->Records()->GetItem(0), "C"), 99);
  EXPECT_EQ(table->PrimaryView()->Count(), 100);
}

TEST(RvsViewsTest, UpdateEventsCarryCorrectedPositions) {
  auto table = MakeTable();
  for (int i = 0; i < 5; ++i)
    table->Insert({i, i * 10, QStringLiteral("r"), i});
  // The filter tests C while the order uses A, so a change to C can make a record leave or enter
  // without moving it. It runs on the posted value.
  TRvsView* view =
      table->Select(QStringLiteral("A"), QString(), [](TRvsView*, TRvsRecord* row, bool& accept) {
        accept = IntOf(row, "C") >= 0;
      });
  TEventLog log;
  log.SetView(view);
  const size_t base = log.events.size();
  TRvsRecord* row = table->Find({1}); // A = 10, position 1
  row->Edit();
  row->SetDataN(QStringLiteral("A"), 35); // between 30 and 40: position 3 after leaving 1
  row->Post();
  row->Edit();
  row->SetDataN(QStringLiteral("C"), -1); // leaves the view
  row->Post();
  row->Edit();
  row->SetDataN(QStringLiteral("C"), 1); // comes back
  row->Post();
  row->Edit();
  row->SetDataN(QStringLiteral("B"), QStringLiteral("s")); // order values unchanged
  row->Post();
  row->SetRowFlags({rfHighlight});
  // The texts read reason, old row, new row. The move to A = 35 is 1 to 3, counted without the
  // record itself; leaving has no new row and coming back no old one, both given as -1. A change
  // outside the order, and one of the row flags, report the same row twice.
  EXPECT_EQ(log.Texts(base),
            (std::vector<std::string>{"5:1:3", "4:3:-1", "3:-1:3", "5:3:3", "6:3:3"}));
}

TEST(RvsViewsTest, LocateAndFindOptions) {
  auto table = MakeTable();
  // A: 10 10 10 20 30 (rows 0..4 by A then row id)
  const int a[] = {10, 10, 10, 20, 30};
  for (int i = 0; i < 5; ++i)
    table->Insert({i, a[i], QStringLiteral("Key%1").arg(i), i});
  TRvsView* view = table->Select(QStringLiteral("A"));
  TRvsView* byText = table->Select(QStringLiteral("B"));
  struct Case {
    int key;
    TRvsLocateOptions options;
    int expected;
  };
  // Without loNearest a search needs an equal value, so 15 gives -1. With it, the row where 15
  // would go is returned, 3, between the tens and 20. For 40 that is 5, one past the last row.
  // Among equal values the first row is taken unless loLastRow is set.
  const Case cases[] = {
      {10, {loNearest}, 0}, {10, {loNearest, loLastRow}, 2},
      {15, {}, -1},         {15, {loNearest}, 3},
      {5, {loNearest}, 0},  {40, {loNearest}, 5},
      {20, {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(view->Find(std::vector<Variant>{c.key}, c.options), c.expected);
  }
  // The stored text is "Key3", so the lower-case key is found only with loNoCase. The same holds
  // for partial keys: "Ke" matches the start of every text and gives row 0, while "KE" matches
  // none.
  EXPECT_EQ(byText->Find({QStringLiteral("key3")}), -1);
  EXPECT_EQ(byText->Find({QStringLiteral("key3")}, TRvsLocateOptions{loNoCase}), 3);
  EXPECT_EQ(byText->Find({QStringLiteral("KE")}, TRvsLocateOptions{loPartial}), -1);
  EXPECT_EQ(byText->Find({QStringLiteral("Ke")}, TRvsLocateOptions{loPartial, loNearest}), 0);
  EXPECT_EQ(byText->Find({QStringLiteral("ke")}, TRvsLocateOptions{loPartial, loNoCase, loNearest}),
            0);
  // Searching by columns the view is not ordered by scans the records.
  EXPECT_EQ(view->Find({3}, QStringLiteral("C")), 3);
  EXPECT_EQ(view->Find({30, 4}, QStringLiteral("A,C")), 4);
  // The view is ordered by A ascending, so the descending text does not describe it, and the
  // record with A = 30 is still found at row 4.
  EXPECT_EQ(view->Find({30}, QStringLiteral("A desc"), {loNearest}), 4);
  // loNoKeyRow leaves out the record searched for, and a search by plain values has no such
  // record. Locate accepts the option, as another test here shows.
  EXPECT_THROW(view->Find({1}, TRvsLocateOptions{loNoKeyRow}), EAssertionFailed);
  EXPECT_EQ(view->IndexOf(table->Find({4})), 4);
  view->SetActive(false);
  // Once the view is switched off, a value it held before gives -1 instead of an error.
  EXPECT_EQ(view->Find({10}), -1);
}

TEST(RvsViewsTest, FilterExpressionAndRefusedChanges) {
  auto table = MakeTable();
  for (int i = 0; i < 6; ++i)
    table->Insert({i, i, QStringLiteral("f"), i});
  // C > 2 leaves the records 3, 4 and 5. Tightening the filter to C > 3 drops 3, and turning the
  // order round then puts 4 in front, so each setter has to build the view again.
  TRvsView* view = table->Select(QStringLiteral("A desc"), QStringLiteral("C > 2"));
  ASSERT_EQ(view->Count(), 3);
  EXPECT_EQ(IntOf(view->Records()->GetItem(0), "A"), 5);
  view->SetFilter(QStringLiteral("C > 3"));
  EXPECT_EQ(view->Count(), 2);
  view->SetOrderBy(QStringLiteral("A"));
  EXPECT_EQ(IntOf(view->Records()->GetItem(0), "A"), 4);
}

// Views follow random inserts, updates and deletes exactly as a full sort of the table would
// order them, for every storage.
TEST(RvsViewsTest, IncrementalUpkeepMatchesBruteForce) {
  // The orders cover a mixed direction, texts that tie when case is ignored, a filter and plain
  // record order. The third one filters by A but sorts by C, so an edit of A alone has to bring
  // records in or take them out.
  const std::vector<TOracle> oracles = {
      {"A,B desc",
       [](TRvsRecord* x, TRvsRecord* y) {
         const int c = CompareInt(x, y, "A");
         return c != 0 ? c : -CompareText(x, y, "B", false);
       },
       nullptr},
      {"B nocase", [](TRvsRecord* x, TRvsRecord* y) { return CompareText(x, y, "B", true); },
       nullptr},
      {"C", [](TRvsRecord* x, TRvsRecord* y) { return CompareInt(x, y, "C"); },
       [](TRvsRecord* row) { return IntOf(row, "A") % 3 != 0; }},
      {"", nullptr, nullptr},
  };
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    auto table = MakeTable(kind);
    std::vector<TRvsView*> views;
    std::vector<std::unique_ptr<TMirror>> mirrors;
    for (const TOracle& oracle : oracles) {
      TRvsAcceptRecordEvent accept;
      // The lambda holds its own copy of the oracle's function, and the same function decides in
      // Expected, so view and oracle cannot disagree about the rule itself.
      if (oracle.accept)
        accept = [f = oracle.accept](TRvsView*, TRvsRecord* row, bool& result) { result = f(row); };
      // The last argument makes the empty order of the fourth oracle mean record order instead of
      // the primary key.
      views.push_back(table->Select(QString::fromLatin1(oracle.order), QString(), accept, true));
      mirrors.push_back(std::make_unique<TMirror>());
      mirrors.back()->SetView(views.back());
    }
    std::mt19937 random(1234 + kind);
    const char* texts[] = {"a", "B", "ab", "b", "A", "abc", "c"};
    auto text = [&] { return QString::fromLatin1(texts[random() % 7]); };
    // One draw in twelve is null. The others come from 0 to 10, few enough that equal values are
    // frequent and the tie rule is exercised.
    auto value = [&]() -> Variant {
      const int v = int(random() % 12);
      return v == 11 ? Null() : Variant(v);
    };
    int nextId = 0;
    for (int step = 0; step < 600; ++step) {
      const int op = int(random() % 10);
      const int count = table->Records()->Count();
      // Four of ten draws insert, four edit and two delete, so the table grows by about 120
      // records over 600 steps. Below five records it inserts in any case, which keeps the modulus
      // by count away from zero.
      if (op < 4 || count < 5) {
        // The braces matter for repeatability: a braced list is evaluated from left to right, so
        // the random draws reach the columns in a fixed order. IDs rise and are not used twice, so
        // no key conflict can occur.
        table->Insert({nextId++, value(), text(), value()});
      } else if (op < 8) {
        TRvsRecord* row = table->Records()->Records(int(random() % count));
        row->Edit();
        row->SetDataN(QStringLiteral("A"), value());
        if (random() % 2)
          row->SetDataN(QStringLiteral("B"), text());
        if (random() % 2)
          row->SetDataN(QStringLiteral("C"), value());
        row->Post();
      } else {
        table->Records()->Records(int(random() % count))->Delete();
      }
      // A full comparison sorts the table for every view, so it runs every 50 steps and after the
      // last one.
      if (step % 50 == 0 || step == 599) {
        for (size_t v = 0; v < views.size(); ++v) {
          SCOPED_TRACE(oracles[v].order);
          ASSERT_EQ(Actual(views[v]), Expected(table.get(), oracles[v])) << "step " << step;
          ASSERT_EQ(mirrors[v]->rows, Actual(views[v])) << "step " << step;
          ASSERT_FALSE(mirrors[v]->broken);
        }
      }
    }
    // A rebuild gives the same order.
    for (size_t v = 0; v < views.size(); ++v) {
      // The order kept by single changes is saved first; sorting everything anew must give the
      // same records in the same places, ties included.
      const std::vector<TRvsRecord*> before = Actual(views[v]);
      views[v]->Refresh();
      EXPECT_EQ(Actual(views[v]), before);
    }
  }
}

// Keyed finds, conflicts and upserts against a map of the keys, for a 32-bit and a 64-bit
// key: inserts, key changes (refused ones too), deletes, a mass load and duplicates let in
// by mtoSkipPKCheck.
TEST(RvsViewsTest, KeyLookupsMatchAMapOfTheKeys) {
  for (const TRvsDataType keyType : {dtInteger, dtInt64}) {
    SCOPED_TRACE(int(keyType));
    auto table = std::make_unique<TRvsTable>(QStringLiteral("K"));
    table->Columns()->Add(QStringLiteral("ID"), keyType);
    table->Columns()->Add(QStringLiteral("A"), dtInteger);
    table->SetPrimaryKey(QStringLiteral("ID"));
    TMirror mirror;
    mirror.SetView(table->PrimaryView());
    std::map<int64_t, TRvsRecord*> model;
    // The 64-bit keys start at 2^40, where the low 32 bits alone would not do. The 32-bit keys run
    // from -200 to 55, so negative keys and zero are covered.
    const int64_t base = keyType == dtInt64 ? (int64_t(1) << 40) : -200;
    auto key = [&](int64_t n) -> Variant {
      return keyType == dtInt64 ? Variant(base + n) : Variant(int(base + n));
    };
    auto checkAll = [&](int step) {
      // The range goes a little beyond 0 to 255 at both ends to look for keys that are never
      // stored. An assertion in a lambda ends only the lambda, so the test itself goes on after a
      // failure here.
      for (int64_t n = -3; n < 260; ++n) {
        const auto it = model.find(n);
        ASSERT_EQ(table->Find({key(n)}), it == model.end() ? nullptr : it->second)
            << "step " << step << " key " << n;
      }
    };
    std::mt19937 random(5);
    for (int step = 0; step < 3000; ++step) {
      const int64_t n = int64_t(random() % 256);
      const int op = int(random() % 8);
      const bool held = model.count(n) > 0;
      if (op < 3) {
        if (held) {
          // The model is left alone, so the next full check shows whether the refused insert
          // disturbed the record that holds the key.
          EXPECT_THROW(table->Insert({key(n), 1}), ERvsError);
        } else {
          model[n] = table->Insert({key(n), 1});
        }
      } else if (op < 5) {
        TRvsRecord* row = table->Upsert({key(n), int(step)});
        if (!held)
          model[n] = row;
        ASSERT_EQ(row, model[n]);
      } else if (op < 7 && !model.empty()) {
        // A key change, refused when the new key is held.
        auto it = model.begin();
        std::advance(it, random() % model.size());
        TRvsRecord* row = it->second;
        const int64_t to = int64_t(random() % 256);
        row->Edit();
        row->SetDataN(QStringLiteral("ID"), key(to));
        // Posting a record's own key again is no conflict, hence the second half of the condition.
        // A refused Post leaves the record editing and needs the Cancel.
        if (model.count(to) && to != it->first) {
          EXPECT_THROW(row->Post(), ERvsError);
          row->Cancel();
        } else {
          row->Post();
          // The erase must come first. When the new key equals the old one, storing first and
          // erasing afterwards would remove the entry from the model.
          model.erase(it);
          model[to] = row;
        }
      } else if (held) {
        EXPECT_TRUE(table->Delete({key(n)}));
        model.erase(n);
      } else {
        EXPECT_FALSE(table->Delete({key(n)}));
      }
      if (step % 300 == 0)
        checkAll(step);
    }
    checkAll(-1);
    EXPECT_EQ(mirror.rows, Actual(table->PrimaryView()));
    EXPECT_FALSE(mirror.broken);
    // Reloaded under the massive status, the keys are found again.
    table->Clear();
    // Clear has removed the records, so the pointers in the model must go before new ones are
    // added.
    model.clear();
    table->EnterStatus(mtsMassive);
    // Keys go in from 250 down to 1 in steps of 3, the reverse of the key order, so the rebuild on
    // LeaveStatus has real sorting to do. The gaps serve as keys that must not be found.
    for (int64_t n = 250; n >= 0; n -= 3)
      model[n] = table->Insert({key(n), 0});
    table->LeaveStatus();
    checkAll(-2);
    // Duplicates let in without the key check still find a record of their key.
    TRvsTableOptions options = table->Options();
    // Include works on a copy, so options still holds the earlier set for restoring it below.
    table->SetOptions(TRvsTableOptions(options).Include(mtoSkipPKCheck));
    TRvsRecord* twin = table->Insert({key(250), 9});
    for (int64_t n : {int64_t(250), int64_t(247)}) {
      TRvsRecord* found = table->Find({key(n)});
      ASSERT_NE(found, nullptr);
      // Two records now have key 250 and either may be returned, so the key is compared and not
      // the record. 247 shows that its neighbour is still found.
      EXPECT_TRUE(found->GetDataN(QStringLiteral("ID")) == key(n));
    }
    // With the twin gone, the last check again demands the very record of the model for key 250.
    twin->Delete();
    table->SetOptions(options);
    checkAll(-3);
  }
}

// Views whose first order column is a text or a 64-bit integer, descending or not, with
// nulls, extreme values and texts that share their first eight characters, against the
// brute-force order over random keyed changes.
TEST(RvsViewsTest, FirstColumnPrefixesKeepTheOrder) {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("P"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("S"), dtString)->SetLength(12);
  table->Columns()->Add(QStringLiteral("N"), dtInt64);
  table->SetPrimaryKey(QStringLiteral("ID"));
  auto compareN = [](TRvsRecord* x, TRvsRecord* y) { return CompareInt(x, y, "N"); };
  // Nulls are settled here before the text comparison: a null comes after every text, the empty
  // one included, and two nulls are equal.
  auto compareS = [](TRvsRecord* x, TRvsRecord* y, bool nocase) {
    const bool nullX = x->GetIsNullN(QStringLiteral("S"));
    const bool nullY = y->GetIsNullN(QStringLiteral("S"));
    if (nullX || nullY)
      return (nullX ? 1 : 0) - (nullY ? 1 : 0);
    return CompareText(x, y, "S", nocase);
  };
  const std::vector<TOracle> oracles = {
      {"S desc,N",
       [&](TRvsRecord* x, TRvsRecord* y) {
         // Negating the whole comparison also turns the place of nulls, so they come first in "S
         // desc". N then breaks ties in its own ascending direction.
         const int c = -compareS(x, y, false);
         return c != 0 ? c : compareN(x, y);
       },
       nullptr},
      {"S nocase", [&](TRvsRecord* x, TRvsRecord* y) { return compareS(x, y, true); }, nullptr},
      {"N desc", [&](TRvsRecord* x, TRvsRecord* y) { return -compareN(x, y); }, nullptr},
      {"N,S",
       [&](TRvsRecord* x, TRvsRecord* y) {
         const int c = compareN(x, y);
         return c != 0 ? c : compareS(x, y, false);
       },
       nullptr},
  };
  std::vector<TRvsView*> views;
  std::vector<std::unique_ptr<TMirror>> mirrors;
  for (const TOracle& oracle : oracles) {
    views.push_back(table->Select(QString::fromLatin1(oracle.order)));
    mirrors.push_back(std::make_unique<TMirror>());
    mirrors.back()->SetView(views.back());
  }
  // Several texts agree in "abcdefgh" and differ only after it or in case. For them the first
  // eight characters do not settle the order, and the rest of the text has to be compared.
  const char* texts[] = {"",          "a",         "A",         "ab", "abcdefgh", "abcdefghi",
                         "abcdefghA", "ABCDEFGHz", "abcdefgh0", "zz", "Z"};
  std::mt19937 random(77);
  auto text = [&]() -> Variant {
    const unsigned pick = random() % 12;
    return pick == 11 ? Null() : Variant(QString::fromLatin1(texts[pick]));
  };
  auto number = [&]() -> Variant {
    // The two extremes must stay apart from null, which orders after even INT64_MAX. Two of six
    // draws fall to the default and give 0 to 4, so ties are common.
    switch (random() % 6) {
    case 0:
      return Null();
    case 1:
      return Variant(INT64_MAX);
    case 2:
      return Variant(INT64_MIN);
    case 3:
      return Variant(int64_t(-1));
    default:
      return Variant(int64_t(random() % 5));
    }
  };
  for (int step = 0; step < 1500; ++step) {
    const int id = int(random() % 120);
    if (random() % 6 == 0) {
      table->Delete({id});
    } else {
      // Half of the cells are passed as Variant(), which leaves an existing record's value
      // unchanged and gives a new record a null. So the first order column often stays while the
      // second one changes.
      table->Upsert({id, random() % 2 ? text() : Variant(), random() % 2 ? number() : Variant()});
    }
    if (step % 100 == 99)
      for (size_t v = 0; v < views.size(); ++v) {
        SCOPED_TRACE(oracles[v].order);
        ASSERT_EQ(Actual(views[v]), Expected(table.get(), oracles[v])) << "step " << step;
        ASSERT_EQ(mirrors[v]->rows, Actual(views[v])) << "step " << step;
        ASSERT_FALSE(mirrors[v]->broken);
      }
  }
  // Finds by value land on records of that value.
  for (size_t v = 0; v < views.size(); ++v)
    for (int i = 0; i < views[v]->Count(); i += 7) {
      TRvsRecord* row = views[v]->Records()->GetItem(i);
      const int at = views[v]->Find(row);
      ASSERT_GE(at, 0);
      // Several records can have equal order values, so the row found may belong to another
      // record; it only has to compare as equal.
      EXPECT_EQ(oracles[v].compare(views[v]->Records()->GetItem(at), row), 0);
    }
}

TEST(RvsViewsTest, StorageSearchOptions) {
  auto table = MakeTable();
  const int a[] = {1, 2, 2, 2, 3};
  for (int i = 0; i < 5; ++i)
    table->Insert({i, a[i], QStringLiteral("s"), 0});
  TRvsView* view = table->Select(QStringLiteral("A"));
  TRvsRecord* only = table->Find({4}); // the single A = 3
  // Both results start with values that no correct answer has, so a Locate that failed to write
  // them would be noticed.
  int index = -7;
  bool found = true;
  // loNoKeyRow leaves the given record out of the search. It is the only one with A = 3, so
  // nothing is found and the index is -1; with loNearest the index becomes 5, the end of the view.
  view->Locate(only, only->Original(), nullptr, -1, {loNoKeyRow}, index, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(index, -1);
  view->Locate(only, only->Original(), nullptr, -1, {loNoKeyRow, loNearest}, index, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(index, 5);
  // A is 2 in rows 1, 2 and 3, and this record stands in row 2. Leaving it out, loLastRow picks
  // the last of the others, row 3.
  TRvsRecord* middle = table->Find({2});
  view->Locate(middle, middle->Original(), nullptr, -1, {loNoKeyRow, loNearest, loLastRow}, index,
               found);
  EXPECT_TRUE(found);
  EXPECT_EQ(index, 3);
}

TEST(RvsViewsTest, ListStorageIndexGrowth) {
  // The storage is driven directly, without a view, so the table only supplies records.
  TRvsViewStorageList storage;
  TRvsTable table(QStringLiteral("L"));
  table.Columns()->Add(QStringLiteral("X"), dtInteger);
  std::vector<int> lengths;
  std::vector<TRvsRecord*> rows;
  rows.reserve(66);
  for (int i = 0; i < 66; ++i)
    rows.push_back(table.Insert({i}));
  for (int i = 0; i < 66; ++i) {
    storage.Append(rows[size_t(i)]);
    if (lengths.empty() || lengths.back() != storage.IndexLength())
      lengths.push_back(storage.IndexLength());
  }
  // The index grows in steps of 16, and the last step to 80 comes because 66 records do not fit in
  // 64. The loop after it checks that records are still found after the growth.
  EXPECT_EQ(lengths, (std::vector<int>{16, 32, 48, 64, 80}));
  for (int i = 0; i < 66; ++i)
    EXPECT_EQ(storage.Find(rows[size_t(i)]), i);
  // This is a move and not an exchange: record 0 goes to the end and those behind it each step
  // down by one, so record 1 is now at 0.
  storage.Switch(0, 65);
  EXPECT_EQ(storage.Find(rows[0]), 65);
  EXPECT_EQ(storage.Find(rows[1]), 0);
  // After the move, place 10 holds record 11. Deleting it lets record 12 step down from 11 to 10.
  storage.Delete(10);
  EXPECT_EQ(storage.Find(rows[12]), 10);
}

TEST(RvsViewsTest, DefaultViewAndAcceptFilters) {
  TRvsTable table(QStringLiteral("N"));
  table.Columns()->Add(QStringLiteral("X"), dtInteger);
  table.Insert({2});
  table.Insert({1});
  // Without a primary key the default view is one of its own in record order, created on request
  // and returned again on the next call. Its order and filter cannot be changed.
  TRvsView* natural = table.DefaultView();
  EXPECT_EQ(natural->Name().toStdString(), "DV_N");
  EXPECT_EQ(natural->Sorting(), omRowID);
  EXPECT_EQ(table.DefaultView(), natural);
  EXPECT_EQ(ErrorText([&] { natural->SetOrderBy(QStringLiteral("X")); }),
            "Cannot change options for default table view");
  EXPECT_EQ(ErrorText([&] { natural->SetFilter(QStringLiteral("X > 1")); }),
            "Cannot change options for default table view");

  auto accept = MakeInterface<TRvsAccept>();
  accept->OnAccept = [](TRvsView*, TRvsRecord* row, bool& result) { result = IntOf(row, "X") > 1; };
  accept->SetTable(&table);
  accept->SetEnabled(true);
  EXPECT_EQ(table.Filters().size(), 1u);
  // The filter belongs to the table and not to this view, yet the view made while it is enabled
  // contains just the record with X = 2. After disabling it, the refresh brings back the other
  // one.
  TRvsView* filtered = table.Select(QStringLiteral("X"));
  EXPECT_EQ(filtered->Count(), 1);
  accept->SetEnabled(false);
  EXPECT_TRUE(table.Filters().empty());
  filtered->Refresh();
  EXPECT_EQ(filtered->Count(), 2);
  {
    // The filter is moved to a table that dies while the filter is enabled. The table must take
    // itself out of the filter, so that Table() is null and the later SetEnabled(false) has no
    // dead table to reach.
    TRvsTable shortLived(QStringLiteral("S"));
    accept->SetTable(&shortLived);
    accept->SetEnabled(true);
  }
  EXPECT_EQ(accept->Table(), nullptr);
  accept->SetEnabled(false);

  // Deleting an order column switches the views ordered by it off.
  TRvsTable empty(QStringLiteral("E"));
  empty.Columns()->Add(QStringLiteral("K"), dtInteger);
  TRvsColumn* doomed = empty.Columns()->Add(QStringLiteral("Y"), dtInteger);
  TRvsView* byY = empty.Select(QStringLiteral("Y"));
  TRvsView* byK = empty.Select(QStringLiteral("K"));
  empty.Columns()->Remove(doomed);
  EXPECT_FALSE(byY->Actual());
  EXPECT_TRUE(byK->Actual());
}

// Large rebuilds sort in parallel; the result matches a sort of the table.
TEST(RvsViewsTest, ParallelRebuild) {
  auto table = MakeTable();
  TRvsView* view = table->Select(QStringLiteral("A,B desc"));
  std::mt19937 random(99);
  // All records are added under the massive status, so the view is built once over 40000 of them
  // instead of being updated 40000 times.
  table->EnterStatus(mtsMassive);
  // 500 values of A and 50 texts give at most 25000 pairs for 40000 records, so there must be
  // ties, and the row id has to decide them in the same way as in a plain sort.
  for (int i = 0; i < 40000; ++i)
    table->Insert({i, int(random() % 500), QStringLiteral("k%1").arg(random() % 50), 0});
  table->LeaveStatus();
  const TOracle oracle{"A,B desc",
                       [](TRvsRecord* x, TRvsRecord* y) {
                         const int c = CompareInt(x, y, "A");
                         return c != 0 ? c : -CompareText(x, y, "B", false);
                       },
                       nullptr};
  EXPECT_EQ(Actual(view), Expected(table.get(), oracle));
  // One value is given for an order of two columns, so the search goes by A alone.
  EXPECT_EQ(view->Find({250}, TRvsLocateOptions{loNearest}) >= 0, true);
}

TEST(RvsViewsTest, FailuresLeaveTheTableWhole) {
  auto table = MakeTable();
  // C must refuse nulls for the upsert below to fail. Null() is a value to store there, unlike
  // Variant(), which would leave C as it is.
  table->Columns()->GetName(QStringLiteral("C"))->SetAllowNull(false);
  table->Insert({1, 1, QStringLiteral("a"), 1});
  // An upsert whose post fails leaves the record as it was and not editing.
  EXPECT_EQ(ErrorText([&] {
              table->Upsert({1, 5, Variant(), Null()});
            }),
            "Column \"T.C\" cannot contain null");
  TRvsRecord* row = table->Find({1});
  // Upsert ends the edit it opened when its post fails, and A is 1 again. A Post called directly
  // leaves the edit open instead.
  EXPECT_EQ(row->RowState(), rsRegular);
  EXPECT_EQ(IntOf(row, "A"), 1);
  // A filter that does not compile frees the new view.
  const int views = table->Views()->Count();
  EXPECT_THROW(table->Select(QStringLiteral("A"), QStringLiteral("A >")), Exception);
  // The new view is taken out again when its filter text fails, so the number of views is the same
  // as before.
  EXPECT_EQ(table->Views()->Count(), views);
  // FindRow takes the key from another record's columns.
  TRvsTable keys(QStringLiteral("KEYS"));
  TRvsColumn* k = keys.Columns()->Add(QStringLiteral("K"), dtInteger);
  TRvsRecord* key = keys.Insert({1});
  // Only the value in K is used: the record belongs to another table with other columns, and its 1
  // is looked up as an ID here.
  EXPECT_EQ(table->PrimaryView()->FindRow(key, {k}), 0);
  // Reset drops views, records and columns.
  table->Reset();
  EXPECT_EQ(table->Views()->Count(), 0);
  EXPECT_EQ(table->PrimaryView(), nullptr);
  EXPECT_EQ(table->Columns()->Count(), 0);
  EXPECT_EQ(table->Records()->Count(), 0);
  EXPECT_EQ(table->Status(), mtsRegular);
}

// Views of several storage buckets, kept by keyed updates: with and without links, filtered
// and not, against the brute-force order.
TEST(RvsViewsTest, KeyedUpkeepOfLargeViews) {
  auto table = MakeTable();
  const std::vector<TOracle> oracles = {
      {"A", [](TRvsRecord* x, TRvsRecord* y) { return CompareInt(x, y, "A"); }, nullptr},
      {"C,A",
       [](TRvsRecord* x, TRvsRecord* y) {
         const int c = CompareInt(x, y, "C");
         return c != 0 ? c : CompareInt(x, y, "A");
       },
       nullptr},
      {"A desc", [](TRvsRecord* x, TRvsRecord* y) { return -CompareInt(x, y, "A"); },
       [](TRvsRecord* row) { return IntOf(row, "C") % 4 != 0; }},
  };
  std::mt19937 random(99);
  constexpr int kRows = 4000;
  // The records are loaded before the views exist, so each view is first built from the full table
  // and then kept by single changes.
  table->EnterStatus(mtsMassive);
  for (int i = 0; i < kRows; ++i)
    table->Insert({i, int(random() % 500), QStringLiteral("b"), int(random() % 50)});
  table->LeaveStatus();
  std::vector<TRvsView*> views;
  for (const TOracle& oracle : oracles) {
    TRvsAcceptRecordEvent accept;
    if (oracle.accept)
      accept = [f = oracle.accept](TRvsView*, TRvsRecord* row, bool& result) { result = f(row); };
    views.push_back(table->Select(QString::fromLatin1(oracle.order), QString(), accept));
  }
  // Only the second view has a link.
  TMirror mirror;
  // The other views have no link, so both ways of keeping a view, with events to send and without,
  // go through the same changes.
  mirror.SetView(views[1]);
  for (int step = 0; step < 1500; ++step) {
    const int id = int(random() % kRows);
    switch (step % 3) {
    case 0: // moves in "A" and "A desc"
      // Columns left off the end of the list keep their values, as do those given as Variant().
      table->Upsert({id, int(random() % 500)});
      break;
    case 1: // moves in "C,A", may leave or enter the filtered view
      table->Upsert({id, Variant(), Variant(), int(random() % 50)});
      break;
    default: // no order value changes
      table->Upsert({id, Variant(), QStringLiteral("x")});
      break;
    }
    if (step % 500 == 499)
      for (size_t v = 0; v < views.size(); ++v) {
        SCOPED_TRACE(oracles[v].order);
        ASSERT_EQ(Actual(views[v]), Expected(table.get(), oracles[v])) << "step " << step;
      }
  }
  EXPECT_EQ(mirror.rows, Actual(views[1]));
  EXPECT_FALSE(mirror.broken);
  for (int i = 0; i < 50; ++i) {
    const int id = int(random() % kRows);
    // The IDs 0 to 3999 are all still there, as the loop only changed existing records. A key
    // beyond them gives -1, or with loNearest 4000, one past the last row; a key below them gives
    // 0.
    const int index = table->PrimaryView()->Find({id});
    ASSERT_GE(index, 0);
    EXPECT_EQ(IntOf(table->PrimaryView()->Records()->GetItem(index), "ID"), id);
  }
  EXPECT_EQ(table->PrimaryView()->Find({kRows + 5}), -1);
  EXPECT_EQ(
      table->PrimaryView()->Find(std::vector<Variant>{kRows + 5}, TRvsLocateOptions{loNearest}),
      kRows);
  EXPECT_EQ(table->PrimaryView()->Find(std::vector<Variant>{-1}, TRvsLocateOptions{loNearest}), 0);
}

// Views keep their records' places in words of the records while there are words to go
// round, and in their own map after that; a word a dropped view used serves the next view.
// Every view, each with a link, follows keyed changes through views coming and going.
TEST(RvsViewsTest, ViewsComingAndGoingKeepTheirRecordsPlaces) {
  auto table = MakeTable();
  const TOracle byA{"A", [](TRvsRecord* x, TRvsRecord* y) { return CompareInt(x, y, "A"); },
                    nullptr};
  const TOracle byC{"C desc", [](TRvsRecord* x, TRvsRecord* y) { return -CompareInt(x, y, "C"); },
                    [](TRvsRecord* row) { return IntOf(row, "A") % 5 != 0; }};
  std::mt19937 random(7);
  constexpr int kRows = 3000;
  for (int i = 0; i < kRows; ++i)
    table->Insert({i, int(random() % 400), QStringLiteral("b"), int(random() % 60)});
  // The mirror is held by pointer because the vector moves its elements when it grows or when two
  // of them are erased, while the linked mirror has to stay at its address.
  struct TWatched {
    TRvsView* view;
    const TOracle* oracle;
    std::unique_ptr<TMirror> mirror;
  };
  std::vector<TWatched> watched;
  auto select = [&](const TOracle& oracle) {
    // An empty accept is passed on for an oracle without a filter, so the view takes every record.
    TRvsAcceptRecordEvent accept;
    if (oracle.accept)
      accept = [f = oracle.accept](TRvsView*, TRvsRecord* row, bool& result) { result = f(row); };
    TRvsView* view = table->Select(QString::fromLatin1(oracle.order), QString(), accept, true);
    watched.push_back({view, &oracle, std::make_unique<TMirror>()});
    watched.back().mirror->SetView(view);
  };
  auto churn = [&](int steps) {
    for (int step = 0; step < steps; ++step) {
      const int id = int(random() % kRows);
      if (step % 2 == 0)
        table->Upsert({id, int(random() % 400)});
      else
        table->Upsert({id, Variant(), Variant(), int(random() % 60)});
    }
    for (const TWatched& w : watched) {
      SCOPED_TRACE(w.oracle->order);
      ASSERT_EQ(Actual(w.view), Expected(table.get(), *w.oracle));
      ASSERT_EQ(w.mirror->rows, Actual(w.view));
      ASSERT_FALSE(w.mirror->broken);
      // The count is checked before the modulus, since a filtered view could be empty. IndexOf
      // must give back the row a record was read from, which tests the stored place of the record
      // rather than the order.
      for (int k = 0; k < 20 && w.view->Count() > 0; ++k) {
        const int at = int(random() % unsigned(w.view->Count()));
        ASSERT_EQ(w.view->IndexOf(w.view->Records()->GetItem(at)), at);
      }
    }
  };
  // With the primary view, six views are more than the records have words for.
  for (int i = 0; i < 6; ++i)
    select(i % 2 == 0 ? byA : byC);
  churn(600);
  // Two views go; those that come next take their words, which still hold the old places.
  for (int drop : {1, 2}) {
    // The index is looked up for each view, because deleting the first one shifts those behind it.
    // The mirror lets go of its view before the view is deleted.
    const int index = table->Views()->IndexOf(watched[size_t(drop)].view);
    ASSERT_GE(index, 0);
    watched[size_t(drop)].mirror->SetView(nullptr);
    table->Views()->DeleteAt(index);
  }
  // Removes entries 1 and 2, the two dropped views. One of each order is then added, so six views
  // are watched again and the new ones start among records that have been through many moves.
  watched.erase(watched.begin() + 1, watched.begin() + 3);
  select(byC);
  select(byA);
  churn(600);
  // Records that leave every view, and keyed changes of the rest (upserts of a gone key
  // bring it back).
  for (int i = 0; i < 300; ++i)
    if (TRvsRecord* row = table->Find({int(random() % unsigned(kRows))}))
      row->Delete();
  // An upsert that brings a key back fills only the ID and the one column it names, so nulls now
  // appear in A and C as well.
  churn(400);
}

// A first order level ahead of the order columns, kept in the stored prefixes (texts that tie
// once halved included), against the brute-force order over random keyed changes and changes
// of the records that come first.
TEST(RvsViewsTest, FirstOrderLevelAheadOfTheColumns) {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("P"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("S"), dtString)->SetLength(12);
  table->Columns()->Add(QStringLiteral("N"), dtInt64);
  table->SetPrimaryKey(QStringLiteral("ID"));
  // The IDs whose records come first. It is empty for the first 150 steps, so the level is a tie
  // everywhere until then.
  std::set<int> first;
  auto isFirst = [&](TRvsRecord* row) {
    return first.count(row->GetDataN(QStringLiteral("ID")).AsInteger()) > 0;
  };
  auto compareFirst = [&](TRvsRecord* x, TRvsRecord* y) {
    // A record in the set against one outside gives 0 - 1 = -1 and so comes earlier. The oracles
    // do not negate this part, even for descending orders: the level stays ahead whatever the
    // direction of the columns.
    return int(isFirst(y)) - int(isFirst(x));
  };
  auto compareS = [](TRvsRecord* x, TRvsRecord* y, bool nocase) {
    const bool nullX = x->GetIsNullN(QStringLiteral("S"));
    const bool nullY = y->GetIsNullN(QStringLiteral("S"));
    if (nullX || nullY)
      return (nullX ? 1 : 0) - (nullY ? 1 : 0);
    return CompareText(x, y, "S", nocase);
  };
  const std::vector<TOracle> oracles = {
      {"S",
       [&](TRvsRecord* x, TRvsRecord* y) {
         const int c = compareFirst(x, y);
         return c != 0 ? c : compareS(x, y, false);
       },
       nullptr},
      {"S nocase desc",
       [&](TRvsRecord* x, TRvsRecord* y) {
         const int c = compareFirst(x, y);
         return c != 0 ? c : -compareS(x, y, true);
       },
       nullptr},
      {"N desc,S",
       [&](TRvsRecord* x, TRvsRecord* y) {
         int c = compareFirst(x, y);
         if (c == 0)
           c = -CompareInt(x, y, "N");
         return c != 0 ? c : compareS(x, y, false);
       },
       nullptr},
  };
  std::vector<TRvsView*> views;
  std::vector<std::unique_ptr<TMirror>> mirrors;
  for (const TOracle& oracle : oracles) {
    views.push_back(table->Select(QString::fromLatin1(oracle.order)));
    // The views call the same function as the oracles. It looks into the set at each call, so a
    // change of the set changes the answer at once.
    views.back()->SetOrderFirst(isFirst);
    mirrors.push_back(std::make_unique<TMirror>());
    mirrors.back()->SetView(views.back());
  }
  // "abcdefgh" and "abcdefgi" differ in the lowest bit of the eighth rank only.
  const char* texts[] = {"", "a", "A", "abcdefgh", "abcdefgi", "abcdefghi", "ABCDEFGH", "zz", "Z"};
  std::mt19937 random(41);
  auto text = [&]() -> Variant {
    const unsigned pick = random() % 10;
    return pick == 9 ? Null() : Variant(QString::fromLatin1(texts[pick]));
  };
  auto number = [&]() -> Variant {
    switch (random() % 5) {
    case 0:
      return Null();
    case 1:
      return Variant(INT64_MAX);
    case 2:
      return Variant(INT64_MIN);
    default:
      return Variant(int64_t(random() % 4));
    }
  };
  for (int step = 0; step < 1200; ++step) {
    const int id = int(random() % 90);
    if (random() % 6 == 0)
      table->Delete({id});
    else
      table->Upsert({id, random() % 2 ? text() : Variant(), random() % 2 ? number() : Variant()});
    // This happens at steps 150, 450, 750 and 1050.
    if (step % 300 == 150) {
      // Other records come first: the views are built again.
      first.clear();
      for (int k = 0; k < 12; ++k)
        first.insert(int(random() % 90));
      // Changing the set is no change of the table, so the views hear nothing of it. Without the
      // refresh they would still stand in the order of the old set.
      for (TRvsView* view : views)
        view->Refresh();
    }
    if (step % 100 == 99)
      for (size_t v = 0; v < views.size(); ++v) {
        SCOPED_TRACE(oracles[v].order);
        ASSERT_EQ(Actual(views[v]), Expected(table.get(), oracles[v])) << "step " << step;
        ASSERT_EQ(mirrors[v]->rows, Actual(views[v])) << "step " << step;
        ASSERT_FALSE(mirrors[v]->broken);
      }
  }
  for (size_t v = 0; v < views.size(); ++v)
    for (int i = 0; i < views[v]->Count(); i += 5) {
      TRvsRecord* row = views[v]->Records()->GetItem(i);
      // Stricter than a match by value: the search for a record must give its own row, even among
      // others with equal order values.
      EXPECT_EQ(views[v]->Find(row), i);
    }
  // A comparison of the caller's own takes the level's place.
  views[0]->SetOnCompare([](TRvsRecord*, TRvsRecord*) { return 0; });
  // The comparison set above returns 0 for every pair, and setting it has removed the first level
  // from the view.
  EXPECT_FALSE(views[0]->OrderFirst());
  // With the set empty the oracle's first level is always a tie, so it stands for plain S order.
  // The view must match it, which shows that a 0 from the caller's comparison passes the decision
  // on to the order columns.
  first.clear();
  views[0]->Refresh();
  EXPECT_EQ(Actual(views[0]), Expected(table.get(), oracles[0]));
}
