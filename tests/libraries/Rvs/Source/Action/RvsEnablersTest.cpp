// Action enablers over a display window double: rules in order, sources, methods, record
// options, and matchers compiled once per table, dropped when the filters change and
// removed silently when their table goes.

#include "libraries/Rvs/Source/Action/RvsEnablers.h"

#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TGridLink : public TRvsViewLink {
 public:
  void HandleEvent(PRvsEvent) override {}
};

// A table window: its content is the context of an action named by the test, it shows a
// view with a current record and, when the test gives it one, a selection.
class FakeBrowser : public TComponent, public IRvsBrowser {
 public:
  explicit FakeBrowser(TComponent* owner = nullptr) : TComponent(owner) {}

  void CopyToClipboard(bool) override {}
  InterfacePtr<IRvsContext> GetContext() const override { return Context; }
  void SetContext(const InterfacePtr<IRvsContext>& context) override { Context = context; }
  void CopyParams(TRvsParams*) override {}
  void FillParams(TRvsParams*) override {}
  uint32_t GetMethods() const override { return Methods; }
  QString LayoutCode() const override { return QString(); }
  TRvsRecord* GetCurrent() const override { return Current; }
  TRvsView* GetDataSet() const override { return View; }
  TRvsGridBookmarks* GetSelection() const override { return Selection; }

  InterfacePtr<IRvsContext> Context;
  uint32_t Methods = 0;
  TRvsRecord* Current = nullptr;
  TRvsView* View = nullptr;
  TRvsGridBookmarks* Selection = nullptr;
};

// A display window that is no browser.
class FakeDisplay : public TComponent, public IRvsDisplay {
 public:
  explicit FakeDisplay(TComponent* owner = nullptr) : TComponent(owner) {}
  void CopyToClipboard(bool) override {}
  InterfacePtr<IRvsContext> GetContext() const override { return Context; }
  void SetContext(const InterfacePtr<IRvsContext>& context) override { Context = context; }
  void CopyParams(TRvsParams*) override {}
  void FillParams(TRvsParams*) override {}
  uint32_t GetMethods() const override { return 0; }
  QString LayoutCode() const override { return QString(); }
  InterfacePtr<IRvsContext> Context;
};

std::unique_ptr<TRvsTable> MakeOrders(const QString& name) {
  auto table = std::make_unique<TRvsTable>(name);
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("QTY"), dtInteger);
  table->SetPrimaryKey(QStringLiteral("ID"));
  for (int id = 0; id < 6; ++id)
    table->Insert({id, id * 10});
  return table;
}

InterfacePtr<IRvsContext> ContextOf(const QString& code) {
  TRvsSimpleAction opener;
  opener.SetName(code);
  return opener.Prepare();
}

TStringList Names(std::initializer_list<const char*> names) {
  TStringList list;
  for (const char* name : names)
    list.Add(QString::fromLatin1(name));
  return list;
}

class RvsEnablersTest : public ::testing::Test {
 protected:
  RvsEnablersTest() : fTable(MakeOrders(QStringLiteral("ORDERS"))) {
    fView = fTable->Select(QStringLiteral("ID"));
    fLink.SetView(fView);
    fBrowser.Context = ContextOf(QStringLiteral("Orders"));
    fBrowser.View = fView;
    fEnabler = new TRvsActionEnabler(&fBrowser);
    fAction.SetActivator(fEnabler);
  }

  TRvsRecord* Row(int position) const { return fView->Records()->GetItem(position); }

  // The action's Enabled and Enabler after an update.
  std::pair<bool, int> Update() {
    fAction.Update();
    return {fAction.Enabled(), fAction.Enabler()};
  }

  TRvsEnablerItem* AddRule(std::initializer_list<const char*> sources,
                           TActivatorOptions options = {}) {
    TRvsEnablerItem* item = fEnabler->Items()->Add();
    item->SetSources(Names(sources));
    item->SetOptions(options);
    return item;
  }

  // A filter of one parameter QTY with `relation` and `value`.
  static void SetQtyFilter(TRvsEnablerItem* item, TRvsRelation relation, int value) {
    TRvsParams params;
    params.Add(QStringLiteral("QTY"), value)->SetRelation(relation);
    item->SetFilters(params);
  }

  std::unique_ptr<TRvsTable> fTable;
  TRvsView* fView = nullptr;
  TGridLink fLink;
  FakeBrowser fBrowser;
  TRvsActionEnabler* fEnabler = nullptr;
  TRvsContextAction fAction;
};

TEST_F(RvsEnablersTest, RulesInOrderAndTheEnablersLastWord) {
  // No rule: the action is disabled.
  EXPECT_EQ(Update(), std::make_pair(false, -1));

  // A rule for another window, then two that accept: the first of those names itself.
  AddRule({"Trades"});
  AddRule({"Quotes", "ORDERS"});
  AddRule({});
  EXPECT_EQ(Update(), std::make_pair(true, 1));

  // A rule without sources and without OnCheck accepts any action, in any window.
  fEnabler->Items()->Items(1)->SetSources(Names({"Quotes"}));
  EXPECT_EQ(Update(), std::make_pair(true, 2));

  // The rule's OnCheck decides last and sees the answer so far.
  std::vector<bool> seen;
  fEnabler->Items()->Items(2)->OnCheck = [&](void* sender, TRvsContextAction* action,
                                             bool& enable) {
    EXPECT_EQ(sender, fEnabler->Items()->Items(2));
    EXPECT_EQ(action, &fAction);
    seen.push_back(enable);
    enable = false;
  };
  EXPECT_EQ(Update(), std::make_pair(false, -1));
  EXPECT_EQ(seen, std::vector<bool>{true});

  // The enabler's OnCheck gets the answer of the rules and may turn it round; the index of
  // the rule is left as the rules set it.
  fEnabler->OnCheck = [&](void* sender, TRvsContextAction*, bool& enable) {
    EXPECT_EQ(sender, fEnabler);
    enable = !enable;
  };
  EXPECT_EQ(Update(), std::make_pair(true, -1));
  fEnabler->Items()->Items(2)->OnCheck = nullptr;
  EXPECT_EQ(Update(), std::make_pair(false, 2));
}

TEST_F(RvsEnablersTest, SourcesNeedADisplayUpTheOwnerChain) {
  AddRule({"orders"});
  EXPECT_EQ(Update(), std::make_pair(true, 0)) << "sources match without regard to case";

  // The display is looked for from the enabler's owner up: a plain component between
  // them is passed over.
  TComponent panel(&fBrowser);
  TRvsActionEnabler nested(&panel);
  nested.SetItems(*fEnabler->Items());
  TRvsContextAction other;
  other.SetActivator(&nested);
  other.Update();
  EXPECT_TRUE(other.Enabled());

  // Without a display anywhere up the chain no rule with sources applies.
  TComponent lonely;
  TRvsActionEnabler orphan(&lonely);
  orphan.SetItems(*fEnabler->Items());
  other.SetActivator(&orphan);
  other.Update();
  EXPECT_FALSE(other.Enabled());

  // A window without a context has no content to match.
  fBrowser.Context = nullptr;
  EXPECT_EQ(Update(), std::make_pair(false, -1));
}

TEST_F(RvsEnablersTest, MethodsShareABit) {
  TRvsEnablerItem* item = AddRule({"Orders"});
  item->SetMethods(0b0110);
  for (const auto& [methods, enabled] : std::vector<std::pair<uint32_t, bool>>{
           {0, false}, {0b1001, false}, {0b0100, true}, {0xFFFFFFFF, true}}) {
    SCOPED_TRACE(methods);
    fBrowser.Methods = methods;
    EXPECT_EQ(Update().first, enabled);
  }
}

TEST_F(RvsEnablersTest, RecordOptionsAgainstCurrentRecordAndSelection) {
  TRvsGridBookmarks marks(&fLink);
  enum Selection { kAbsent, kEmpty, kOnlyCurrent, kCurrentAndOther, kOtherOnly };
  struct Case {
    TActivatorOptions options;
    bool current;
    Selection selection;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {{aoCurrentRecord}, false, kAbsent, false},
      {{aoCurrentRecord}, true, kAbsent, true},
      {{aoCurrentRecord}, true, kOtherOnly, true},
      {{aoSingleRecord}, false, kEmpty, false},
      {{aoSingleRecord}, true, kAbsent, true},
      {{aoSingleRecord}, true, kEmpty, true},
      {{aoSingleRecord}, true, kOnlyCurrent, true},
      {{aoSingleRecord}, true, kCurrentAndOther, false},
      {{aoSingleRecord}, true, kOtherOnly, false},
      {{aoMultiRecords}, false, kOnlyCurrent, false},
      {{aoMultiRecords}, true, kAbsent, true},
      {{aoMultiRecords}, true, kEmpty, true},
      {{aoMultiRecords}, true, kCurrentAndOther, true},
      {{aoMultiRecords}, true, kOtherOnly, false},
  };
  AddRule({"Orders"});
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    fEnabler->Items()->Items(0)->SetOptions(c.options);
    fBrowser.Current = c.current ? Row(2) : nullptr;
    marks.Clear();
    if (c.selection == kOnlyCurrent || c.selection == kCurrentAndOther)
      marks.Append(2);
    if (c.selection == kCurrentAndOther || c.selection == kOtherOnly)
      marks.Append(4);
    fBrowser.Selection = c.selection == kAbsent ? nullptr : &marks;
    EXPECT_EQ(Update().first, c.enabled);
  }

  // Record options need a browser: a plain display window never has a record.
  FakeDisplay display;
  display.Context = ContextOf(QStringLiteral("Orders"));
  TRvsActionEnabler enabler(&display);
  enabler.SetItems(*fEnabler->Items());
  enabler.Items()->Items(0)->SetOptions({});
  TRvsContextAction action;
  action.SetActivator(&enabler);
  action.Update();
  EXPECT_TRUE(action.Enabled());
  enabler.Items()->Items(0)->SetOptions({aoCurrentRecord});
  action.Update();
  EXPECT_FALSE(action.Enabled());
}

TEST_F(RvsEnablersTest, FiltersTestTheCurrentOrEverySelectedRecord) {
  TRvsGridBookmarks marks(&fLink);
  TRvsEnablerItem* item = AddRule({"Orders"});
  SetQtyFilter(item, prGE, 20); // rows 2 to 5
  fBrowser.Current = Row(3);
  EXPECT_TRUE(Update().first);
  fBrowser.Current = Row(1);
  EXPECT_FALSE(Update().first);
  fBrowser.Current = nullptr;
  EXPECT_FALSE(Update().first) << "no record to test";

  // Without aoMultiRecords the selection is not tested, only the current record.
  fBrowser.Selection = &marks;
  marks.Append(0);
  marks.Append(3);
  fBrowser.Current = Row(3);
  EXPECT_TRUE(Update().first);

  // With it every selected record must match.
  item->SetOptions({aoMultiRecords});
  EXPECT_FALSE(Update().first);
  marks.Remove(0);
  marks.Append(5);
  EXPECT_TRUE(Update().first);
  // A mark whose record has left the table is never read; the others still decide.
  marks.Append(0);
  ASSERT_EQ(marks.Count(), 3);
  ASSERT_TRUE(fTable->Delete({0}));
  ASSERT_EQ(fView->Count(), 5);
  ASSERT_EQ(marks.Count(), 3) << "the mark of the deleted record stays until Update";
  EXPECT_TRUE(Update().first);
  marks.Clear();
  EXPECT_TRUE(Update().first) << "an empty selection tests the current record";

  // Disabled filter parameters test nothing.
  item->Filters()->Items(0)->SetEnabled(false);
  fBrowser.Current = Row(0);
  EXPECT_TRUE(Update().first);
}

TEST_F(RvsEnablersTest, MatchersBuiltOncePerTableAndDroppedWhenFiltersChange) {
  TRvsEnablerItem* item = AddRule({"Orders"});
  SetQtyFilter(item, prGE, 20);
  fBrowser.Current = Row(3);
  EXPECT_EQ(item->Matchers()->Count(), 0) << "matchers are made on demand";
  Update();
  ASSERT_EQ(item->Matchers()->Count(), 1);
  TCustomFilter* first = item->Matchers()->Items(0);
  EXPECT_EQ(first->Table(), fTable.get());
  Update();
  Update();
  ASSERT_EQ(item->Matchers()->Count(), 1);
  EXPECT_EQ(item->Matchers()->Items(0), first) << "the compiled matcher is kept";

  // A second table gets its own matcher beside the first.
  auto trades = MakeOrders(QStringLiteral("TRADES"));
  TRvsView* tradesView = trades->Select(QStringLiteral("ID"));
  fBrowser.View = tradesView;
  fBrowser.Current = tradesView->Records()->GetItem(1);
  EXPECT_FALSE(Update().first);
  ASSERT_EQ(item->Matchers()->Count(), 2);
  EXPECT_EQ(item->Matchers()->Find(trades.get())->Table(), trades.get());

  // Changing a value of the filters drops every matcher; the next check compiles afresh
  // and follows the new value.
  item->Filters()->Items(0)->SetValue(5);
  EXPECT_EQ(item->Matchers()->Count(), 0);
  EXPECT_TRUE(Update().first);
  EXPECT_EQ(item->Matchers()->Count(), 1);
  // So does assigning the whole list.
  SetQtyFilter(item, prGE, 50);
  EXPECT_EQ(item->Matchers()->Count(), 0);
  EXPECT_FALSE(Update().first);
  fBrowser.View = fView;
  fBrowser.Current = Row(5);
  EXPECT_TRUE(Update().first);
  EXPECT_EQ(item->Matchers()->Count(), 2);
}

TEST_F(RvsEnablersTest, ATableThatGoesLeavesEveryRuleSilently) {
  TRvsEnablerItem* a = AddRule({"Orders"});
  TRvsEnablerItem* b = AddRule({"Orders"});
  SetQtyFilter(a, prGE, 100); // rejects, so b is checked too
  SetQtyFilter(b, prGE, 0);

  auto trades = MakeOrders(QStringLiteral("TRADES"));
  TRvsView* tradesView = trades->Select(QStringLiteral("ID"));
  for (TRvsView* view : {fView, tradesView}) {
    fBrowser.View = view;
    fBrowser.Current = view->Records()->GetItem(1);
    EXPECT_EQ(Update(), std::make_pair(true, 1));
  }
  ASSERT_EQ(a->Matchers()->Count(), 2);
  ASSERT_EQ(b->Matchers()->Count(), 2);

  fBrowser.View = fView;
  fBrowser.Current = Row(1);
  trades.reset();
  ASSERT_EQ(a->Matchers()->Count(), 1);
  ASSERT_EQ(b->Matchers()->Count(), 1);
  EXPECT_EQ(a->Matchers()->Tables(0), fTable.get());
  EXPECT_EQ(b->Matchers()->Tables(0), fTable.get());
  EXPECT_EQ(Update(), std::make_pair(true, 1));

  // An enabler that goes first withdraws from the table it still follows; the table's
  // later destruction then reaches nothing of it (the sanitizers watch that).
  fAction.SetActivator(nullptr);
  delete fEnabler;
  fEnabler = nullptr;
  fLink.SetView(nullptr);
  fTable.reset();
}

// The registrations a matcher list makes, seen through a sexton of the test's own, which
// buries like an enabler: the list's matchers of the table go silently.
class CountingSexton : public IRvsSexton {
 public:
  void TableDestroying(TRvsTable* table) override {
    Buried.push_back(table->Name());
    for (int m = List ? List->Count() - 1 : -1; m >= 0; --m)
      if (List->Tables(m) == table)
        List->Remove(m, true);
  }
  std::vector<QString> Buried;
  TRvsMatcherList* List = nullptr;
};

TEST(RvsMatcherList, OneRegistrationPerMatcherWithdrawnUnlessSilent) {
  auto sexton = MakeInterface<CountingSexton>();
  TRvsParams params;
  params.Add(QStringLiteral("QTY"), 10)->SetRelation(prGT);
  {
    auto table = MakeOrders(QStringLiteral("A"));
    TRvsMatcherList list;
    list.SetSexton(sexton);
    sexton->List = &list;
    TCustomFilter* first = list.Append(table.get(), &params);
    list.Append(table.get(), &params);
    EXPECT_EQ(list.Find(table.get()), first);
    EXPECT_EQ(list.Find(nullptr), nullptr);
    EXPECT_TRUE(first->Active());
    list.Remove(1, false);
    table.reset();
    EXPECT_EQ(sexton->Buried, std::vector<QString>{"A"}) << "one registration left";
    EXPECT_EQ(list.Count(), 0);
  }
  sexton->Buried.clear();
  {
    auto table = MakeOrders(QStringLiteral("B"));
    TRvsMatcherList list;
    list.SetSexton(sexton);
    sexton->List = &list;
    list.Append(table.get(), &params);
    list.Append(table.get(), &params);
    list.Remove(0, true);
    list.Clear();
    table.reset();
    EXPECT_EQ(sexton->Buried, std::vector<QString>{"B"}) << "the silent removal kept its own";
  }
  sexton->Buried.clear();
  {
    // A parameter the table cannot hold: nothing is added, nothing registered.
    auto table = MakeOrders(QStringLiteral("C"));
    TRvsMatcherList list;
    list.SetSexton(sexton);
    sexton->List = &list;
    TRvsParams bad;
    bad.Add(QStringLiteral("QTY"), QStringLiteral("many"));
    EXPECT_ANY_THROW(list.Append(table.get(), &bad));
    EXPECT_EQ(list.Count(), 0);
    table.reset();
    EXPECT_TRUE(sexton->Buried.empty());
  }
  sexton->List = nullptr;
}

TEST(RvsEnablerItem, DisplayNameAndAssign) {
  TRvsActionEnabler enabler;
  TRvsEnablerItem* item = enabler.Items()->Add();
  EXPECT_EQ(item->DisplayName(), QStringLiteral("TRvsEnablerItem"));
  item->SetSources(Names({"Orders", "Trades"}));
  EXPECT_EQ(item->DisplayName(), QStringLiteral("Orders,Trades"));

  item->SetMethods(5);
  item->SetOptions({aoSingleRecord});
  TRvsParams params;
  params.Add(QStringLiteral("QTY"), 1);
  item->SetFilters(params);
  int calls = 0;
  item->OnCheck = [&](void*, TRvsContextAction*, bool&) { ++calls; };

  TRvsActionEnabler copy;
  copy.SetItems(*enabler.Items());
  TRvsEnablerItem* other = copy.Items()->Items(0);
  EXPECT_EQ(other->Methods(), 5u);
  EXPECT_EQ(other->Options(), TActivatorOptions{aoSingleRecord});
  EXPECT_EQ(other->Sources()->Count(), 2);
  ASSERT_EQ(other->Filters()->Count(), 1);
  EXPECT_EQ(other->Filters()->Items(0)->Name(), QStringLiteral("QTY"));
  bool accepted = true;
  other->OnCheck(other, nullptr, accepted);
  EXPECT_EQ(calls, 1);
}

} // namespace
