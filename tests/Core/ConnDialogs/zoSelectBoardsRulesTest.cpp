/*
 * Checks the model behind choosing markets and boards, together with the board groups, the key
 * expiry warning and the rotation of warning texts. A TBoardGroupManager is filled with groups
 * first and handed to a TSelectBoardsModel along with markets and boards; Show then builds the
 * lists, and market selections decide which boards appear under which headers. Listed flattens the
 * result into short texts, so that order, headers and selection are compared at once. Selection
 * vectors are positional, so they must match the list as it stands at that moment.
 */
#include "Core/ConnDialogs/zoSelectBoardsRules.h"

#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace {

// A missing name (nullopt) is different from an empty one: the market is then shown by its id.
// Status "A" is the listed state, and the closed market below passes "S".
TBoardMarket Market(const char* id, std::optional<QString> name, const char* status = "A") {
  return {QString::fromLatin1(id), std::move(name), QString::fromLatin1(status)};
}
TBoardRow Board(const char* id, const QString& name, const char* market) {
  return {QString::fromLatin1(id), name, QString::fromLatin1(market)};
}

// The board list as "[header]" and "board" texts, a "*" after each selected item.
QStringList Listed(const TSelectBoardsModel& model) {
  QStringList items;
  for (const TBoardListItem& item : model.BoardItems())
    items << (item.IsHeader() ? QStringLiteral("[%1]").arg(item.Text) : item.Text) +
                 (item.Selected ? QStringLiteral("*") : QString());
  return items;
}

// Sized by the markets the model lists, not by those passed in, so it is called after Show: in the
// grouping test five go in and three are listed.
std::vector<bool> All(const TSelectBoardsModel& model, bool value) {
  return std::vector<bool>(model.Markets().size(), value);
}

} // namespace

TEST(BoardGroups, GroupBoardsUnderHeadersByMarketGroupAndName) {
  const std::vector<TBoardMarket> markets = {
      Market("FX", QStringLiteral("Currency")), Market("EQ", QStringLiteral("Equities")),
      Market("BD", std::nullopt), Market("OFF", QStringLiteral("Closed"), "S"),
      Market("NOB", QStringLiteral("Empty"))};
  // The names probe the sort order. "swap deals" comes before "System trades" only if case is
  // ignored, "Negotiated (not listed)" goes behind both in spite of its N, and the board without a
  // name ends up under a repeated header after all the markets.
  const std::vector<TBoardRow> boards = {
      Board("CETS", QStringLiteral("System trades"), "FX"),
      Board("SWAP", QStringLiteral("swap deals"), "FX"),
      Board("CNGD", QStringLiteral("Negotiated (not listed)"), "FX"),
      Board("AAAA", QStringLiteral("Auction"), "FX"),
      Board("EQBR", QStringLiteral("Main board"), "EQ"),
      Board("BOND", QStringLiteral("Bonds"), "BD"),
      Board("ZERO", QString(), "FX"),
      Board("OFFB", QStringLiteral("Off"), "OFF"),
  };
  struct Case {
    const char* name;
    std::function<void(TBoardGroupManager&)> groups;
    QStringList listed;
  };
  const Case cases[] = {
      {"no groups: one header per market by name, markets by name, null name as id",
       {},
       {"[BD]", "Bonds", "[Currency]", "Auction", "swap deals", "System trades",
        "Negotiated (not listed)", "[Equities]", "Main board", "[Currency]", ""}},
      {"default plus keyword group",
       [](TBoardGroupManager& g) {
         // A group with no caption is the market's default and is headed by the market's name. The
         // id is in lower case here, while the market is "FX", so ids are matched without regard
         // to case.
         g.RegisterBoardGroup(QString(), QStringLiteral("fx"), {}, bgIgnoreKeywords);
         // One matching word is enough: "swap deals" has no "forward". It goes to this group
         // although the default one was registered earlier, so the default only gets what no
         // keyword group takes.
         g.RegisterBoardGroup(QStringLiteral("Swaps"), QStringLiteral("FX"),
                              {QStringLiteral("swap"), QStringLiteral("forward")}, bgAnyKeyword);
       },
       {"[BD]", "Bonds", "[Currency]", "Auction", "System trades", "Negotiated (not listed)",
        "[Swaps]", "swap deals", "[Equities]", "Main board", "[Currency]", ""}},
      {"keyword group only: the rest under Other (market)",
       [](TBoardGroupManager& g) {
         // "SWAP" also finds the lower-case "swap deals". FX has groups but no default one, so its
         // remaining boards fall under "Other (Currency)", the nameless board included.
         g.RegisterBoardGroup(QStringLiteral("Swaps"), QStringLiteral("FX"),
                              {QStringLiteral("SWAP")}, bgAllKeywords);
       },
       {"[BD]", "Bonds", "[Swaps]", "swap deals", "[Other (Currency)]", "Auction", "System trades",
        "Negotiated (not listed)", "[Equities]", "Main board", "[Other (Currency)]", ""}},
      {"none-keywords group takes what lacks the words",
       [](TBoardGroupManager& g) {
         // "swap deals" contains the first word and "Negotiated (not listed)" the second, so both
         // are turned away. The empty name contains neither and therefore counts as Plain, though
         // its header still comes last.
         g.RegisterBoardGroup(QStringLiteral("Plain"), QStringLiteral("FX"),
                              {QStringLiteral("SWAP"), QStringLiteral("NOT LISTED")},
                              bgNoneKeywords);
       },
       {"[BD]", "Bonds", "[Plain]", "Auction", "System trades", "[Other (Currency)]", "swap deals",
        "Negotiated (not listed)", "[Equities]", "Main board", "[Plain]", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new manager for each case, so that groups registered by one row do not reach the next.
    TBoardGroupManager groups;
    // The first row has no function, and calling an empty std::function would throw.
    if (c.groups)
      c.groups(groups);
    TSelectBoardsModel model(markets, boards, groups);
    model.Show({});
    // Closed markets and markets without boards are not listed.
    ASSERT_EQ(model.Markets().size(), 3u);
    // With several markets none is preselected, and without a chosen market there are no boards to
    // pick from.
    EXPECT_FALSE(model.BoardListEnabled());
    model.SetMarketSelection(All(model, true));
    EXPECT_EQ(Listed(model), c.listed);
  }
}

TEST(BoardGroups, RegistrationRulesAndTheNineteenGroupLimit) {
  TBoardGroupManager groups;
  // With bgIgnoreKeywords the caption and the keywords are dropped, which makes this the default
  // group of FX.
  groups.RegisterBoardGroup(QStringLiteral("ignored"), QStringLiteral("FX"), {QStringLiteral("x")},
                            bgIgnoreKeywords);
  EXPECT_TRUE(groups.Items(0).IsDefault());
  EXPECT_TRUE(groups.Items(0).Caption().isEmpty());
  EXPECT_TRUE(groups.Items(0).Keywords().isEmpty());
  groups.RegisterBoardGroup(QStringLiteral("Any"), QStringLiteral("FX"), {}, bgAnyKeyword);
  // Gets index 2, after the default (0) and "Any" (1). FindGroup returns 2 for "x" although the
  // default would take it too, so a keyword group wins over an earlier default.
  groups.RegisterBoardGroup(QStringLiteral("All"), QStringLiteral("FX"), {}, bgAllKeywords);
  // With no keywords: "any" takes nothing, "all" everything.
  EXPECT_EQ(groups.FindGroup(QStringLiteral("fx"), QStringLiteral("x")), 2);
  EXPECT_EQ(groups.FindGroup(QStringLiteral("EQ"), QStringLiteral("x")),
            TBoardGroupManager::kNoGroup);
  EXPECT_TRUE(groups.HasMarket(QStringLiteral("Fx")));
  EXPECT_FALSE(groups.HasMarket(QStringLiteral("EQ")));
  // Three groups exist, so sixteen more are added. They are identical, which shows that repeated
  // captions and markets are accepted.
  while (groups.Count() < 19)
    groups.RegisterBoardGroup(QStringLiteral("g"), QStringLiteral("EQ"), {}, bgAnyKeyword);
  // The limit is checked before anything is stored: the call raises the error and the count stays
  // at 19.
  EXPECT_EQ(tt_test::ErrorText([&] {
              groups.RegisterBoardGroup(QStringLiteral("20th"), QStringLiteral("EQ"), {},
                                        bgAnyKeyword);
            }),
            "Can't define more then 19 board groups");
  EXPECT_EQ(groups.Count(), 19);
}

TEST(BoardSelection, StoredSelectionSingleMarketAndSelectAll) {
  const std::vector<TBoardMarket> markets = {Market("FX", QStringLiteral("Currency")),
                                             Market("EQ", QStringLiteral("Equities"))};
  const std::vector<TBoardRow> boards = {Board("CETS", QStringLiteral("Trades"), "FX"),
                                         Board("CNGD", QStringLiteral("Deals"), "FX"),
                                         Board("EQBR", QStringLiteral("Main"), "EQ")};
  // Left empty for all three blocks, so every market has exactly one header, named after the
  // market.
  TBoardGroupManager groups;
  {
    SCOPED_TRACE("two markets, nothing stored: nothing selected, OK disabled");
    TSelectBoardsModel model(markets, boards, groups);
    model.Show({});
    EXPECT_EQ(model.MarketSelection(), (std::vector<bool>{false, false}));
    EXPECT_FALSE(model.OkEnabled());
    EXPECT_EQ(model.Summary(QStringLiteral("Boards selected: %d of %d")),
              "Boards selected: 0 of 3");
  }
  {
    SCOPED_TRACE("a stored selection selects its markets and boards; a gone board is dropped");
    TSelectBoardsModel model(markets, boards, groups);
    model.SetSelectedBoards(
        {QStringLiteral("GONE"), QStringLiteral("CNGD"), QStringLiteral("CETS")});
    model.Show({});
    EXPECT_EQ(model.MarketSelection(), (std::vector<bool>{true, false}));
    EXPECT_EQ(Listed(model), (QStringList{"[Currency]*", "Deals*", "Trades*"}));
    // The ids come back in the order CETS, CNGD, neither as stored nor as displayed, where "Deals"
    // (CNGD) precedes "Trades" (CETS).
    EXPECT_EQ(model.SelectedBoards(), (QStringList{"CETS", "CNGD"}));
    // One board off: its header no longer counts as fully chosen after a rebuild.
    model.SetBoardSelection({false, true, false});
    // The vector just passed covers headers as well: position 0 is "[Currency]", 1 is "Deals" and
    // 2 is "Trades", so only CNGD stays selected.
    EXPECT_EQ(model.SelectedBoards(), (QStringList{"CNGD"}));
    model.SetMarketSelection({true, true});
    // Adding a second market keeps the choice made in the first, and the new market's board
    // arrives unselected.
    EXPECT_EQ(Listed(model), (QStringList{"[Currency]", "Deals*", "Trades", "[Equities]", "Main"}));
    // Deselecting a market takes its boards out of the selection.
    model.SetMarketSelection({false, true});
    EXPECT_TRUE(model.SelectedBoards().isEmpty());
    // A market is still selected here; OK depends on boards, not on markets.
    EXPECT_FALSE(model.OkEnabled());
    // Ctrl+A in the market list: every market and board; headers are never counted.
    model.SelectAllMarkets();
    EXPECT_EQ(model.SelectedBoards(), (QStringList{"CETS", "CNGD", "EQBR"}));
    EXPECT_EQ(model.SelectedBoardCount(), 3);
    // The bracketed pair is a singular and a plural form, and a count of three picks the second.
    EXPECT_EQ(model.Summary(QStringLiteral("%[Board;Boards] selected: %d of %d")),
              "Boards selected: 3 of 3");
  }
  {
    SCOPED_TRACE("a single market comes with every board selected");
    // EQBR is still passed in although its market is not. It appears neither in the list nor in
    // the selection, but NeededRows counts it: three boards, no groups and the two markets named
    // by the boards make 5.
    TSelectBoardsModel model({markets[0]}, boards, groups);
    model.Show({});
    EXPECT_EQ(Listed(model), (QStringList{"[Currency]*", "Deals*", "Trades*"}));
    EXPECT_TRUE(model.OkEnabled());
    model.SetBoardSelection({false, false, false});
    model.SelectAllBoards();
    EXPECT_EQ(model.SelectedBoards(), (QStringList{"CETS", "CNGD"}));
    // Every board, every group and every market with boards needs a row.
    EXPECT_EQ(model.NeededRows(), 3 + 0 + 2);
  }
}

TEST(BoardSelection, ManyMarketsSortAfterEachOtherAndNotAsOther) {
  // More than 19 listed markets: each keeps its own header, in name order.
  std::vector<TBoardMarket> markets;
  std::vector<TBoardRow> boards;
  for (int i = 0; i < 25; ++i) {
    // Padding to two digits makes name order equal to number order; otherwise "Market 10" would
    // sort before "Market 2".
    const QByteArray id = QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
    markets.push_back(
        Market(id.constData(), QStringLiteral("Market %1").arg(i, 2, 10, QLatin1Char('0'))));
    boards.push_back(Board(("B" + id).constData(), QStringLiteral("Board"), id.constData()));
  }
  TBoardGroupManager groups;
  TSelectBoardsModel model(markets, boards, groups);
  model.Show({});
  model.SelectAllMarkets();
  // 25 headers and 25 boards. Each market takes two items, so the header of market n is at index
  // 2n: 40 for Market 20 and 48 for Market 24. It is an ASSERT because the next lines index into
  // the list.
  ASSERT_EQ(model.BoardItems().size(), 50u);
  EXPECT_EQ(model.BoardItems()[40].Text, "Market 20");
  EXPECT_EQ(model.BoardItems()[48].Text, "Market 24");
}

TEST(BoardSelection, KeyExpiryAndWarningRotation) {
  constexpr int64_t kNow = 1'800'000'000;
  constexpr int64_t kDay = 86400;
  struct Case {
    const char* name;
    int64_t validTo;
    bool due;
  };
  // The warning begins below 15 whole days: 14.5 days counts as 14 and is due, exactly 15 is not.
  // A zero date means no expiry and must not be taken for one long past.
  const Case cases[] = {{"no expiry date", 0, false},
                        {"15 whole days left", kNow + 15 * kDay, false},
                        {"14 days and a half left", kNow + 14 * kDay + kDay / 2, true},
                        {"14 days left", kNow + 14 * kDay, true},
                        {"expired", kNow - 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeyExpiryDue(c.validTo, kNow), c.due);
  }
  TWarningRotation warnings;
  EXPECT_TRUE(warnings.Next().isEmpty());
  // Add returns true for the first warning and false for the next one, so a caller can tell when
  // the rotation has just got its first text.
  EXPECT_TRUE(warnings.Add(QStringLiteral("one")));
  EXPECT_EQ(warnings.Next(), "one");
  EXPECT_EQ(warnings.Next(), "one");
  EXPECT_FALSE(warnings.Add(QStringLiteral("two")));
  // A text added later takes its turn right after the one shown last, and then the rotation wraps
  // round to "one".
  EXPECT_EQ(warnings.Next(), "two");
  EXPECT_EQ(warnings.Next(), "one");
  EXPECT_EQ(warnings.Next(), "two");
}
