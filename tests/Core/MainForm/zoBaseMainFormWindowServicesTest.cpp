// The rules of the main window's services over its desktop: which execute actions apply to
// the active window, and the parameters of each run of a multiple execution.

#include "Core/MainForm/zoBaseMainFormWindowServices.h"

#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

namespace {

QString Q(const char* text) {
  return QString::fromLatin1(text);
}

TEST(MainFormWindowServices, ExecuteActionAppliesToTheWindowsOfItsItems) {
  TComponent owner;
  auto* orders = new TRvsBrowseAction(&owner);
  orders->SetName(Q("Orders"));
  auto* trades = new TRvsBrowseAction(&owner);
  trades->SetName(Q("Trades"));
  auto* execute = new TRvsExecuteAction(&owner);
  execute->Browsers()->Add(orders);
  execute->Browsers()->Add(trades, TRvsActionOptions{aoRequireRecord});

  struct TCase {
    const char* code;
    int selected;
    bool applies;
  } const cases[] = {
      {"Orders", 0, true},  {"orders", 3, true}, {"Trades", 1, true}, {"Trades", 0, false},
      {"Trades", 2, false}, {"Secs", 1, false},  {"", 1, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ExecuteActionApplies(execute, Q(c.code), c.selected), c.applies)
        << c.code << " " << c.selected;
  EXPECT_FALSE(ExecuteActionApplies(nullptr, Q("Orders"), 1));
  // An item whose action has gone names no window.
  delete orders;
  EXPECT_FALSE(ExecuteActionApplies(execute, Q("Orders"), 1));
}

TEST(MainFormWindowServices, EachRunTakesItsRecordsValuesAndTheExtraParameters) {
  TRvsTable table(Q("TRADETIME"));
  table.Columns()->Add(Q("EVENTID"), dtInteger);
  table.Columns()->Add(Q("SECCODE"), dtString)->SetLength(12);
  TRvsRecord* first = table.Insert({Variant(7), Variant(Q("USD"))});
  TRvsRecord* second = table.Insert({Variant(9), Variant(Q("EUR"))});

  TRvsParams context;
  context.Add(Q("EVENTID"), Variant());
  context.Add(Q("SECCODE"), Variant(Q("stale")));
  context.Add(Q("MODE"), Variant(Q("A")));
  TRvsParams extra;
  extra.Add(Q("MODE"), Variant(Q("B")));
  extra.Add(Q("TIME"), Variant(Q("10:30:00")));

  TRvsParams run;
  MultipleRunParams(&context, first, &extra, run);
  EXPECT_EQ(run.Get(Q("EVENTID")).AsInt64(), 7);
  EXPECT_EQ(run.Get(Q("SECCODE")).AsString().trimmed(), Q("USD"));
  EXPECT_EQ(run.Get(Q("MODE")).AsString(), Q("B"));
  EXPECT_EQ(run.Get(Q("TIME")).AsString(), Q("10:30:00"));
  EXPECT_EQ(run.Count(), 4);

  // The next run starts from the context again, not from the last run.
  MultipleRunParams(&context, second, nullptr, run);
  EXPECT_EQ(run.Get(Q("EVENTID")).AsInt64(), 9);
  EXPECT_EQ(run.Get(Q("MODE")).AsString(), Q("A"));
  EXPECT_EQ(run.Find(Q("TIME")), nullptr);
  // Nothing of the context changed.
  EXPECT_TRUE(context.Get(Q("EVENTID")).IsNull() || context.Get(Q("EVENTID")).IsEmpty());
}

} // namespace
