/*
 * Checks the rules behind the main window's value sets, firm filter and board lists by calling
 * plain functions, with no window, session or exchange. The value-set tests build a local
 * TValueSets, let RegisterDefaultValueSets fill it, add lists through NeedList and then pass the
 * sets or one set to the function under test. The firm and board tests need no such setup and work
 * on strings, flags and string lists. No state is shared between tests, but inside a test the
 * steps often build on each other, so their order matters.
 */
#include "Core/ValueSets/zoBaseMainFormValueSets.h"

#include "Core/ValueSets/zoValueSets.h"

#include <gtest/gtest.h>

namespace {

TEST(MainValueSets, HidingCreatesExcludeListsPerBoardAndShowingNeedsAList) {
  TValueSets sets;
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  // Relies on the securities set being the first one registered; the later tests look it up by
  // vstSecs instead, which does not depend on the order.
  TValueSet* securities = sets.GetByIndex(0);
  ASSERT_NE(securities, nullptr);
  securities->NeedList(QStringLiteral("CETS"))->Include(QStringLiteral("EUR_RUB__TOM"));
  // CETS already has an include list, so hiding there means removing members; USD000UTSTOM was
  // never in it, and naming it must do no harm. SPEQ has no list yet, which is the case that
  // creates one.
  ExcludeSecurities(*securities,
                    {{"CETS", "EUR_RUB__TOM"}, {"CETS", "USD000UTSTOM"}, {"SPEQ", "USD000000TOD"}});
  // The include list of the first board loses its member; the second board gets a list that
  // hides one security and shows the others.
  const TValueList* cets = securities->GetList(QStringLiteral("CETS"));
  ASSERT_NE(cets, nullptr);
  EXPECT_FALSE(cets->ExcludeMode());
  EXPECT_FALSE(securities->Contains(QStringLiteral("CETS"), QStringLiteral("EUR_RUB__TOM")));
  const TValueList* speq = securities->GetList(QStringLiteral("SPEQ"));
  ASSERT_NE(speq, nullptr);
  EXPECT_TRUE(speq->ExcludeMode());
  EXPECT_FALSE(securities->Contains(QStringLiteral("SPEQ"), QStringLiteral("USD000000TOD")));
  // This code was never named to the set: it passes only because an exclude list lets through
  // whatever it does not hold.
  EXPECT_TRUE(securities->Contains(QStringLiteral("SPEQ"), QStringLiteral("EUR000000TOD")));

  EXPECT_TRUE(IncludeSecurity(*securities, {"SPEQ", "USD000000TOD"}));
  EXPECT_TRUE(securities->Contains(QStringLiteral("SPEQ"), QStringLiteral("USD000000TOD")));
  // The count is taken before the refused call to prove that a board without a list, FUTS here,
  // does not gain one as a side effect.
  const int lists = securities->ListCount();
  EXPECT_FALSE(IncludeSecurity(*securities, {"FUTS", "SiH7"}));
  EXPECT_EQ(securities->ListCount(), lists);
}

TEST(MainFirmFilter, TogglesFromRecordsAndShowsTheFirm) {
  TFirmFilterChange change = FilterByFirm(false, QString(), true, QStringLiteral("MB0001"));
  EXPECT_TRUE(change.Enabled);
  EXPECT_EQ(change.Firm, QStringLiteral("MB0001"));
  // The result of the first call is fed back in: asking for the firm already filtered by switches
  // the filter off, while a different firm, as in the next call, keeps it on and moves it.
  change = FilterByFirm(true, change.Firm, true, QStringLiteral("MB0001"));
  EXPECT_FALSE(change.Enabled);
  change = FilterByFirm(true, QStringLiteral("MB0001"), true, QStringLiteral("MC0002"));
  EXPECT_TRUE(change.Enabled);
  EXPECT_EQ(change.Firm, QStringLiteral("MC0002"));
  EXPECT_FALSE(FilterByFirm(true, QStringLiteral("MB0001"), false, QString()).Enabled);

  EXPECT_EQ(FilterByFirmCaption(QStringLiteral("Filter by Firm"), true, QStringLiteral("MB0001")),
            QStringLiteral("Filter by Firm MB0001"));
  EXPECT_EQ(FilterByFirmCaption(QStringLiteral("Filter by Firm"), false, QStringLiteral("MB0001")),
            QStringLiteral("Filter by Firm"));
  // Eight is the lower bound: 3 firms still give 8, while 12 firms give 12.
  EXPECT_EQ(FirmDropDownCount(3), 8);
  EXPECT_EQ(FirmDropDownCount(12), 12);
  // Either bit 0x2000 or bit 0x4000 is enough. 0x1FFF has all thirteen lower bits set and still
  // fails, so the 1 in 0x2001 plays no part.
  EXPECT_TRUE(FirmOwnsPositions(0x2001));
  EXPECT_TRUE(FirmOwnsPositions(0x4000));
  EXPECT_FALSE(FirmOwnsPositions(0x1FFF));
}

TEST(MainFirmFilter, FirmsReplacedAsWholeItems) {
  const struct {
    const char* List;
    const char* Old;
    const char* New;
    const char* Expected;
  } cases[] = {
      {"AB;ABC", "AB", "ABC", "AB;ABC"}, // the longer firm is there already
      {"X;ABC", "ABC", "AB", "X;AB"},     {"ABCD;XABC;ABC", "ABC", "Z", "ABCD;XABC;Z"},
      {"abc;Y", "ABC", "Q", "Q;Y"},   // the list is compared in upper case
      {"ABC;Y", "abc", "Q", "ABC;Y"}, // the firm as given
      {"ABC;Y;ABC", "ABC", "R", "R;Y;R"}, {"", "ABC", "R", ""},
      {"ABC", "ABC", "ABC", "ABC"},
  };
  // Items count only as a whole between semicolons: in ABCD;XABC;ABC just the last one becomes Z,
  // although the other two contain ABC. Repeated items are all replaced, so ABC;Y;ABC gives R;Y;R.
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceFirmItem(QString::fromUtf8(c.List), QString::fromUtf8(c.Old),
                              QString::fromUtf8(c.New)),
              QString::fromUtf8(c.Expected))
        << c.List << " " << c.Old << " -> " << c.New;
}

TEST(MainValueSets, ChangesAskForFlagsAndNotices) {
  TValueSets sets;
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  sets.ClearModified();
  // Each set carries its own modified flag besides the container's, so both levels are cleared to
  // start from an empty list of kinds.
  for (int i = 0; i < sets.Count(); ++i)
    sets.GetByIndex(i)->ClearModified();
  EXPECT_TRUE(ValueSetsChanged(sets, true).Kinds.empty());

  // Only the firms: announced to the windows, no refresh of the facade's flags.
  sets.GetSet(vstFirms)->NeedList(QString())->Include(QStringLiteral("MB0001"));
  sets.SetModified();
  TValueSetsChange change = ValueSetsChanged(sets, true);
  EXPECT_EQ(change.Kinds, std::vector<int>{int(vstFirms)});
  EXPECT_FALSE(change.RefreshFlags);
  EXPECT_TRUE(change.NotifyWindows);
  EXPECT_FALSE(ValueSetsChanged(sets, false).NotifyWindows);

  // The firms are still marked, because ValueSetsChanged reports the flags without clearing them;
  // with the securities added, two kinds come back and the refresh is now asked for.
  sets.GetSet(vstSecs)->NeedList(QStringLiteral("CETS"))->Include(QStringLiteral("X"));
  change = ValueSetsChanged(sets, false);
  EXPECT_TRUE(change.RefreshFlags);
  EXPECT_EQ(change.Kinds.size(), 2U);
}

TEST(MainValueSets, FinderAndSearchFiltersOnlyWhileReadOnly) {
  TValueSets sets;
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  TValueSet* securities = sets.GetSet(vstSecs);
  securities->NeedList(QStringLiteral("CETS"))->Include(QStringLiteral("USD000UTSTOM"));
  securities->AddToWholeList(QStringLiteral("USD000UTSTOM"));
  const QString tom = QStringLiteral("USD000UTSTOM");
  const QString tod = QStringLiteral("USD000000TOD");
  // The finder's check takes no board, only the code, whereas the search check below also takes
  // the board. That is why the same TOD code is refused on CETS, which has a list without it, and
  // accepted on SPEQ, which has none.
  EXPECT_TRUE(AcceptFinderRecord(true, securities, tom));
  EXPECT_FALSE(AcceptFinderRecord(true, securities, tod));
  EXPECT_TRUE(AcceptFinderRecord(false, securities, tod));
  EXPECT_TRUE(AcceptFinderRecord(true, nullptr, tod));
  EXPECT_FALSE(AcceptSearchRecord(true, securities, QStringLiteral("CETS"), tod));
  EXPECT_TRUE(AcceptSearchRecord(true, securities, QStringLiteral("CETS"), tom));
  EXPECT_TRUE(AcceptSearchRecord(true, securities, QStringLiteral("SPEQ"), tod));
  EXPECT_TRUE(AcceptSearchRecord(true, nullptr, QStringLiteral("CETS"), tod));
  EXPECT_TRUE(AcceptSearchRecord(false, securities, QStringLiteral("CETS"), tod));
}

TEST(MainValueSets, UnknownBoardsDroppedExceptFromFileSets) {
  TValueSets sets;
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  TValueSet* securities = sets.GetSet(vstSecs);
  securities->NeedList(QStringLiteral("CETS"))->Include(QStringLiteral("A"));
  securities->NeedList(QStringLiteral("GONE"))->Include(QStringLiteral("B"));
  securities->NeedList(QStringLiteral("OLD"))->Include(QStringLiteral("C"));
  TExternalValueSet* external = nullptr;
  // Takes whichever file-backed set comes first, so the test does not depend on a particular kind.
  for (int i = 0; i < sets.Count() && !external; ++i)
    external = dynamic_cast<TExternalValueSet*>(sets.GetByIndex(i));
  ASSERT_NE(external, nullptr);
  external->NeedList(QStringLiteral("GONE"))->Include(QStringLiteral("X"));
  // Only CETS counts as known. The two dropped lists are GONE and OLD of the securities; the file
  // set's own GONE list is neither removed nor counted.
  const int dropped =
      DropUnknownBoards(sets, [](const QString& board) { return board == QStringLiteral("CETS"); });
  EXPECT_EQ(dropped, 2);
  EXPECT_NE(securities->GetList(QStringLiteral("CETS")), nullptr);
  EXPECT_EQ(securities->GetList(QStringLiteral("GONE")), nullptr);
  EXPECT_EQ(securities->GetList(QStringLiteral("OLD")), nullptr);
  EXPECT_NE(external->GetList(QStringLiteral("GONE")), nullptr);
}

// The result is -1 when boards were only added, 1 as soon as an old board is missing, and 0 when
// nothing changed. A loss outweighs an addition: going from A,B to A,C gives 1 and leaves C
// unreported.
TEST(MainBoards, BoardListsCompared) {
  const struct {
    QStringList Old;
    QStringList New;
    int Result;
    QStringList Added;
  } cases[] = {
      {{"A", "B"}, {"A", "B", "C"}, -1, {"C"}},
      {{"A", "B"}, {"A"}, 1, {}},
      {{"A", "B"}, {"A", "C"}, 1, {}},
      {{"A", "B"}, {"A", "B"}, 0, {}},
      {{}, {"A"}, -1, {"A"}},
      {{}, {}, 0, {}},
  };
  for (const auto& c : cases) {
    // The output list starts with a leftover entry so that a comparison which merely appends, or
    // returns early without clearing it, fails.
    QStringList added{"stale"};
    EXPECT_EQ(CompareBoardLists(c.Old, c.New, added), c.Result) << c.Old.join(u',').toStdString();
    EXPECT_EQ(added, c.Added) << c.Old.join(u',').toStdString();
  }
}

} // namespace
