/*
 * Checks the item classes from which owner chains are built: plain lists, lists of named items and
 * groups of switchable items. An item reports to its owner, the list passes the event on, and
 * TRecorder at the root logs it or refuses it by throwing. Prepare events come before a change and
 * may stop it, while confirm events follow it. The tests follow ownership closely: an owning list
 * frees its items, but an item it refused stays with the caller.
 */
#include "libraries/Rvs/Source/Data/RvsItems.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "tests/support/ErrorText.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The root of an owner chain: records every announcement that reaches it.
class TRecorder : public TRvsItem {
 public:
  struct Entry {
    TRvsAction action;
    TRvsItem* sender;
    TRvsItem* target;
    int index;
  };
  void HandleEvent(const TNotification& event) override {
    log.push_back({event.Action, event.Sender, event.Target, event.Index});
    // The event is logged before it is refused, so the log also holds the refused attempt.
    if (refuse && event.Action == refuseAction)
      throw ERvsError(QStringLiteral("refused"));
  }
  std::vector<Entry> log;
  bool refuse = false;
  TRvsAction refuseAction = acPrepareInsert;
};

class TCountedName : public TRvsName {
 public:
  TCountedName(const QString& name, int* destroyed)
      : TRvsName(nullptr, name), fDestroyed(destroyed) {}
  // Counts destructor runs; a count above the number of items would reveal a double free.
  ~TCountedName() override { ++*fDestroyed; }

 private:
  int* fDestroyed;
};

using tt_test::ErrorText;

// Capacity goes up by 16 until it reaches 64, then by a quarter. The next step would be 64 + 16 =
// 80, which the maximum cuts to 70.
TEST(RvsListTest, GrowsBySixteenThenAQuarterUpToTheMaximum) {
  TRvsList list(nullptr, false);
  list.SetMaximumCapacity(70);
  std::vector<int> limits = {list.Limit()};
  // The list doesn't own its items, so they can live on the stack.
  TRvsItem items[70];
  for (auto& item : items) {
    list.Add(&item);
    // Records a capacity just when it changes, which leaves the growth steps.
    if (list.Limit() != limits.back())
      limits.push_back(list.Limit());
  }
  EXPECT_EQ(limits, (std::vector<int>{0, 16, 32, 48, 64, 70}));
  TRvsItem extra;
  EXPECT_EQ(ErrorText([&] { list.Add(&extra); }), "List size limit exceeded");
  // The refused item was not counted.
  EXPECT_EQ(list.Count(), 70);

  TRvsList unlimited(nullptr, false);
  for (int i = 0; i < 65; ++i)
    unlimited.Add(&items[i]);
  EXPECT_EQ(unlimited.Limit(), 80); // 64 + 64 div 4
}

TEST(RvsListTest, MaximumCapacityRules) {
  TRvsList list(nullptr, false);
  TRvsItem items[6];
  list.SetMaximumCapacity(5);
  for (int i = 0; i < 5; ++i)
    list.Add(&items[i]);
  EXPECT_EQ(ErrorText([&] { list.Add(&items[5]); }), "List size limit exceeded");
  EXPECT_EQ(list.Count(), 5);
  // The maximum can't drop below the capacity in use, and the former value of 5 stays.
  EXPECT_EQ(ErrorText([&] { list.SetMaximumCapacity(3); }), "Current capacity exceeds Maximum");
  EXPECT_EQ(list.MaximumCapacity(), 5);
  // Zero lifts the limit, so a sixth item fits.
  list.SetMaximumCapacity(0);
  list.Add(&items[5]);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(ErrorText([&] { list.GetItem(6); }), "List index out of bounds (6)");
  EXPECT_EQ(ErrorText([&] { list.InsertAt(8, &items[0]); }), "List index out of bounds (8)");
  // The first item goes to the end and the others move down one place.
  list.MoveItem(0, 5);
  EXPECT_EQ(list[5], &items[0]);
  EXPECT_EQ(list[0], &items[1]);
}

TEST(RvsListTest, OwningListAnnouncesOwnsAndFrees) {
  TRecorder root;
  int destroyed = 0;
  // The list is owned by the root, so its announcements and those of its items end up in the log.
  auto* list = new TRvsNameList(&root, true);
  auto* a = new TCountedName(QStringLiteral("a"), &destroyed);
  auto* b = new TCountedName(QStringLiteral("b"), &destroyed);
  auto* c = new TCountedName(QStringLiteral("c"), &destroyed);
  list->Add(a);
  list->Add(b);
  list->Add(c);
  EXPECT_EQ(a->Owner(), list);
  // Three insertions, each with a prepare and a confirm.
  ASSERT_EQ(root.log.size(), 6u);
  EXPECT_EQ(root.log[0].action, acPrepareInsert);
  EXPECT_EQ(root.log[1].action, acConfirmInsert);
  EXPECT_EQ(root.log[1].target, a);

  // Freeing an item in the list removes it, announcing the delete, and frees it once.
  root.log.clear();
  // The item is still in the list here; its destructor has to take it out, or the list would keep
  // a dangling pointer.
  delete b;
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(list->Count(), 2);
  ASSERT_EQ(root.log.size(), 3u);
  EXPECT_EQ(root.log[0].action, acPrepareDelete);
  // The announced index is the position b had before it left.
  EXPECT_EQ(root.log[0].index, 1);
  EXPECT_EQ(root.log[1].action, acConfirmDelete);
  EXPECT_EQ(root.log[2].action, acObjectDestroy);

  auto* d = new TCountedName(QStringLiteral("d"), &destroyed);
  list->Add(d);
  root.log.clear();
  list->RemoveAll();
  // b was counted before; a, c and d follow now.
  EXPECT_EQ(destroyed, 4);
  // Picks out the delete events, since freed items announce their destruction as well.
  std::vector<std::pair<TRvsAction, int>> deletes;
  for (const auto& e : root.log)
    if (e.action == acPrepareDelete || e.action == acConfirmDelete)
      deletes.push_back({e.action, e.index});
  // Items leave from last to first, so the announced indexes 2, 1, 0 are each valid at that
  // moment.
  const std::vector<std::pair<TRvsAction, int>> expected = {
      {acPrepareDelete, 2}, {acConfirmDelete, 2}, {acPrepareDelete, 1},
      {acConfirmDelete, 1}, {acPrepareDelete, 0}, {acConfirmDelete, 0}};
  EXPECT_EQ(deletes, expected);
  // RemoveAll gives back the capacity too.
  EXPECT_EQ(list->Limit(), 0);
  delete list;
}

TEST(RvsListTest, RefusedInsertLeavesTheListUnchanged) {
  TRecorder root;
  TRvsNameList list(&root, true);
  int destroyed = 0;
  auto* a = new TCountedName(QStringLiteral("a"), &destroyed);
  // The recorder now throws at acPrepareInsert, before the list has taken the item.
  root.refuse = true;
  EXPECT_EQ(ErrorText([&] { list.Add(a); }), "refused");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(a->Owner(), nullptr);
  root.refuse = false;
  // The list never became the owner, so the test has to free the item.
  delete a;
}

TEST(RvsNameListTest, NamesAreUniqueIgnoringCase) {
  TRvsNameList list(nullptr, true);
  list.Add(new TRvsName(nullptr, QStringLiteral("X")));
  list.Add(new TRvsName(nullptr, QStringLiteral("x_0")));
  // X is taken, and X_0 collides with x_0 because case is ignored, so the first free suffix is 1.
  EXPECT_EQ(list.UniqueName(QStringLiteral("X")), QStringLiteral("X_1"));
  EXPECT_EQ(list.UniqueName(QStringLiteral("Y")), QStringLiteral("Y"));
  // A refused insert leaves the item with the caller.
  TRvsName duplicate(nullptr, QStringLiteral("x"));
  // The duplicate is on the stack: had the owning list kept it, the list would later delete an
  // object that was not allocated with new.
  EXPECT_EQ(ErrorText([&] { list.Add(&duplicate); }), "Duplicate item name \"x\"");
  EXPECT_EQ(duplicate.Owner(), nullptr);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Find(QStringLiteral("X_0")), list[1]);
  EXPECT_EQ(ErrorText([&] { list.ItemByName(QStringLiteral("Z")); }), "Item named \"Z\" not found");

  auto* second = static_cast<TRvsName*>(list[1]);
  EXPECT_EQ(ErrorText([&] { second->SetName(QStringLiteral("x")); }), "Duplicate item name \"x\"");
  // A failed rename leaves the old name.
  EXPECT_EQ(second->Name(), QStringLiteral("x_0"));
  second->SetName(QStringLiteral("Alpha"));
  EXPECT_EQ(second->Name(), QStringLiteral("Alpha"));
}

TEST(RvsNameListTest, SortsByNameIgnoringCase) {
  TRvsNameList list(nullptr, true);
  for (const char* name : {"delta", "Bravo", "alpha", "Echo", "charlie"})
    list.Add(new TRvsName(nullptr, QString::fromUtf8(name)));
  list.Sort();
  QStringList names;
  for (int i = 0; i < list.Count(); ++i)
    names << list.Item(i)->Name();
  // Order by character code would put the capitals Bravo and Echo first.
  EXPECT_EQ(names, (QStringList{"alpha", "Bravo", "charlie", "delta", "Echo"}));
}

// Cyrillic names compare ignoring case too, in look-up, uniqueness and order alike.
TEST(RvsNameListTest, CyrillicNamesIgnoreCase) {
  TRvsNameList list(nullptr, true);
  for (const char* name : {"в", "Б", "а", "Ёлка", "Цена"})
    list.Add(new TRvsName(nullptr, QString::fromUtf8(name)));
  EXPECT_EQ(list.IndexOfName(QStringLiteral("ЦЕНА")), 4);
  EXPECT_EQ(list.IndexOfName(QStringLiteral("цЕна")), 4);
  EXPECT_EQ(list.IndexOfName(QStringLiteral("ёлка")), 3);
  EXPECT_EQ(list.IndexOfName(QStringLiteral("Цены")), -1);
  // The suffix goes on the requested spelling, not on that of the existing item.
  EXPECT_EQ(list.UniqueName(QStringLiteral("ЦЕНА")), QStringLiteral("ЦЕНА_0"));
  TRvsName duplicate(nullptr, QStringLiteral("цена"));
  EXPECT_EQ(ErrorText([&] { list.Add(&duplicate); }), "Duplicate item name \"цена\"");
  EXPECT_EQ(list.Count(), 5);
  list.Sort();
  QStringList names;
  for (int i = 0; i < list.Count(); ++i)
    names << list.Item(i)->Name();
  // By character code Ё comes before all other letters used here and ё after them; its place
  // between в and Ц shows alphabetical order.
  EXPECT_EQ(names, (QStringList{"а", "Б", "в", "Ёлка", "Цена"}));
}

TEST(RvsListTest, Enumerators) {
  TRvsList list(nullptr, false);
  auto reverse = list.GetEnumerator(ledReverse);
  // On an empty list the first step already fails.
  EXPECT_FALSE(reverse->MoveNext());
  TRvsItem one, two;
  list.Add(&one);
  // Takes a fresh enumerator, as the list has changed since the first one was made.
  reverse = list.GetEnumerator(ledReverse);
  ASSERT_TRUE(reverse->MoveNext());
  EXPECT_EQ(reverse->Current(), &one);
  EXPECT_FALSE(reverse->MoveNext());
  list.Add(&two);
  std::vector<TRvsItem*> seen;
  for (auto e = list.GetEnumerator(ledForward); e->MoveNext();)
    seen.push_back(e->Current());
  EXPECT_EQ(seen, (std::vector<TRvsItem*>{&one, &two}));
}

class TSwitch : public TRvsActiveItem {
 public:
  explicit TSwitch(const QString& name) : TRvsActiveItem(nullptr, name) {}
  // Deactivates here because a virtual call made from a base class destructor would no longer
  // reach the Deactivate below.
  ~TSwitch() override { SetActive(false); }
  std::string trace;
  bool failActivate = false;

 protected:
  void Activate() override {
    // Notes the attempt before it may fail, so a failed activation leaves an A too.
    trace += "A";
    if (failActivate)
      throw ERvsError(QStringLiteral("cannot"));
  }
  void Deactivate() override { trace += "D"; }
};

// An item is actual when both it and its group are active. The trace gets an A or a D when that
// combined state changes, not at each SetActive.
TEST(RvsActiveListTest, ItemsFollowTheirGroup) {
  TRecorder root;
  TRvsActiveList group(&root, nullptr, true);
  auto* item = new TSwitch(QStringLiteral("v"));
  group.Add(item);
  EXPECT_EQ(item->Group(), &group);
  EXPECT_FALSE(item->Actual());
  item->SetActive(true);
  EXPECT_TRUE(item->Actual());
  EXPECT_EQ(item->trace, "A");

  // In an inactive group, Active does not make the item actual and nothing is announced.
  group.SetActive(false);
  // Switching off the group deactivated the item, though its own flag was still set.
  EXPECT_EQ(item->trace, "AD");
  item->SetActive(false);
  root.log.clear();
  item->SetActive(true);
  EXPECT_FALSE(item->Actual());
  for (const auto& e : root.log)
    EXPECT_NE(e.action, acStatusChanged);
  group.SetActive(true);
  EXPECT_TRUE(item->Actual());
  // Just one A was added: the item's changes while the group was off called neither hook.
  EXPECT_EQ(item->trace, "ADA");
  item->Refresh();
  // Refresh of an actual item deactivates and activates it again, adding DA.
  EXPECT_EQ(item->trace, "ADADA");

  // An activation that fails leaves the item switched off.
  item->SetActive(false);
  item->failActivate = true;
  EXPECT_EQ(ErrorText([&] { item->SetActive(true); }), "cannot");
  EXPECT_FALSE(item->Actual());
  item->failActivate = false;

  // Deleting from the group deactivates and detaches it.
  item->SetActive(true);
  item->trace.clear();
  group.Remove(item); // frees it
  // The item is freed by now, so its trace can't be read any more; the group is checked instead.
  EXPECT_EQ(group.Count(), 0);
}

} // namespace
