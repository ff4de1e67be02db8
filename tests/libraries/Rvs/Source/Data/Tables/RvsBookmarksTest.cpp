#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "TablesFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// A grid's link: the bookmarks only read its view.
class TGridLink : public TRvsViewLink {
 public:
  void HandleEvent(PRvsEvent) override {}
};

// ID (primary key) and V; V = (7 * ID) mod 10, so that ordering by V shuffles the rows.
std::unique_ptr<TRvsTable> MakeTable(int rows) {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("T"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("V"), dtInteger);
  table->SetPrimaryKey(QStringLiteral("ID"));
  for (int id = 0; id < rows; ++id)
    table->Insert({id, id * 7 % 10});
  return table;
}

// The IDs of the marked rows, by asking the view position by position.
std::set<int> MarkedIds(TRvsGridBookmarks& marks, TRvsView* view) {
  std::set<int> ids;
  for (int i = 0; i < view->Count(); ++i)
    if (marks.Contains(i))
      ids.insert(IntOf(view->Records()->GetItem(i), "ID"));
  return ids;
}

int PositionOf(TRvsView* view, int id) {
  for (int i = 0; i < view->Count(); ++i)
    if (IntOf(view->Records()->GetItem(i), "ID") == id)
      return i;
  return -1;
}

} // namespace

TEST(RvsBookmarks, PositionAndRecordForms) {
  auto table = MakeTable(10);
  TRvsView* view = table->Select(QStringLiteral("V"));
  TGridLink link;
  link.SetView(view);
  TRvsGridBookmarks marks(&link);

  // Positions outside the view do nothing.
  for (const int index : {-1, -100, 10, 11}) {
    SCOPED_TRACE(index);
    marks.Append(index);
    EXPECT_FALSE(marks.Contains(index));
    marks.Remove(index);
  }
  EXPECT_EQ(marks.Count(), 0);

  marks.Append(2);
  marks.Append(2);
  marks.Append(5);
  EXPECT_EQ(marks.Count(), 2);
  TRvsRecord* second = view->Records()->GetItem(2);
  EXPECT_TRUE(marks.Contains(second));
  EXPECT_TRUE(marks.Append(second)); // already marked
  EXPECT_EQ(marks.Count(), 2);
  EXPECT_FALSE(marks.Append(nullptr));
  EXPECT_FALSE(marks.Contains(nullptr));
  EXPECT_FALSE(marks.Remove(nullptr));

  TRvsRecord* last = view->Records()->GetItem(9);
  EXPECT_FALSE(marks.Contains(last));
  EXPECT_TRUE(marks.Append(last));
  EXPECT_TRUE(marks.Contains(9));
  EXPECT_EQ(marks.Count(), 3);
  std::set<TRvsRecord*> items;
  for (int i = 0; i < marks.Count(); ++i)
    items.insert(marks.Items(i));
  EXPECT_EQ(items, (std::set<TRvsRecord*>{second, view->Records()->GetItem(5), last}));

  marks.Remove(2);
  EXPECT_FALSE(marks.Contains(2));
  EXPECT_FALSE(marks.Remove(second));
  EXPECT_TRUE(marks.Remove(last));
  EXPECT_EQ(marks.Count(), 1);
  marks.Clear();
  EXPECT_EQ(marks.Count(), 0);
  EXPECT_FALSE(marks.Contains(5));
}

TEST(RvsBookmarks, MarksFollowTheirRecordsThroughAResort) {
  auto table = MakeTable(50);
  TRvsView* view = table->Select(QStringLiteral("V"));
  TGridLink link;
  link.SetView(view);
  TRvsGridBookmarks marks(&link);
  marks.Reserve(20);
  const std::set<int> chosen{0, 3, 17, 28, 49};
  for (const int id : chosen)
    marks.Append(PositionOf(view, id));
  ASSERT_EQ(MarkedIds(marks, view), chosen);

  for (const char* order : {"V desc", "ID desc", "V,ID desc", "ID"}) {
    SCOPED_TRACE(order);
    view->SetOrderBy(QString::fromLatin1(order));
    EXPECT_EQ(MarkedIds(marks, view), chosen);
    for (const int id : chosen)
      EXPECT_TRUE(marks.Contains(PositionOf(view, id)));
  }
  // Moving a marked record by an update keeps its mark too.
  TRvsRecord* row = table->Find({17});
  row->Edit();
  row->SetDataN(QStringLiteral("ID"), 1000);
  row->Post();
  EXPECT_TRUE(marks.Contains(view->Count() - 1));
  EXPECT_EQ(marks.Count(), 5);
}

TEST(RvsBookmarks, UpdateDropsOnlyRecordsTheViewNoLongerHolds) {
  auto table = MakeTable(20);
  // Only rows with V below 8 are in the view.
  TRvsView* view =
      table->Select(QStringLiteral("V"), QString(),
                    [](TRvsView*, TRvsRecord* row, bool& accept) { accept = IntOf(row, "V") < 8; });
  TGridLink link;
  link.SetView(view);
  TRvsGridBookmarks marks(&link);
  for (const int id : {1, 2, 3, 5, 6})
    marks.Append(PositionOf(view, id));
  ASSERT_EQ(marks.Count(), 5);

  marks.Update(); // nothing changed
  EXPECT_EQ(marks.Count(), 5);

  // Deleted from the table: the mark stays until Update, which must not read the freed
  // record (the sanitizer build checks that).
  ASSERT_TRUE(table->Delete({3}));
  EXPECT_EQ(marks.Count(), 5);
  marks.Update();
  EXPECT_EQ(marks.Count(), 4);
  EXPECT_EQ(MarkedIds(marks, view), (std::set<int>{1, 2, 5, 6}));

  // Filtered out of the view by an update (V 9 for ID 6), and a delete besides.
  TRvsRecord* row = table->Find({6});
  row->Edit();
  row->SetDataN(QStringLiteral("V"), 9);
  row->Post();
  ASSERT_TRUE(table->Delete({1}));
  EXPECT_EQ(marks.Count(), 4);
  EXPECT_TRUE(marks.Contains(row)); // out of the view, still marked until Update
  marks.Update();
  EXPECT_EQ(marks.Count(), 2);
  EXPECT_FALSE(marks.Contains(row));
  EXPECT_EQ(MarkedIds(marks, view), (std::set<int>{2, 5}));
}

TEST(RvsBookmarks, WithoutAnActualViewNothingIsMarkedAndUpdateClears) {
  auto table = MakeTable(5);
  TRvsView* view = table->Select(QStringLiteral("V"));
  TGridLink link;
  TRvsGridBookmarks marks(&link);
  marks.Append(0);
  EXPECT_FALSE(marks.Contains(0));
  EXPECT_EQ(marks.Count(), 0);
  // Records can still be marked by hand; Update without a view drops them all.
  marks.Append(table->Find({1}));
  marks.Append(table->Find({2}));
  EXPECT_EQ(marks.Count(), 2);
  marks.Update();
  EXPECT_EQ(marks.Count(), 0);

  link.SetView(view);
  marks.Append(1);
  marks.Append(2);
  view->SetActive(false);
  ASSERT_FALSE(view->Actual());
  EXPECT_FALSE(marks.Contains(1));
  marks.Append(3);
  marks.Remove(1);
  EXPECT_EQ(marks.Count(), 2);
  marks.Update();
  EXPECT_EQ(marks.Count(), 0);

  TRvsGridBookmarks unlinked(nullptr);
  unlinked.Append(0);
  unlinked.Update();
  EXPECT_EQ(unlinked.Count(), 0);
}

TEST(RvsBookmarks, AreReferenceCounted) {
  auto table = MakeTable(3);
  TGridLink link;
  link.SetView(table->Select(QStringLiteral("V")));
  InterfacePtr<ITarvoBookmarks> marks(new TRvsGridBookmarks(&link));
  marks->Append(1);
  marks->Append(1);
  EXPECT_TRUE(marks->Contains(1));
  EXPECT_EQ(marks->Count(), 1);
  marks->Clear();
  EXPECT_EQ(marks->Count(), 0);
}
