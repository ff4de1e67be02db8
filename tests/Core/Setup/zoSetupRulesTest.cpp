// The setup dialog's rules: the conversions of the track bar, the refresh and highlight
// edits, the access rules, the offered languages, the moves of the title constants and the
// event list's copies.

#include "Core/Setup/zoSetupRules.h"

#include <gtest/gtest.h>

namespace {

// The track bar runs against the stored value: the further the position, the lower the blending.
// The numbers fit 255 * (50 - position) / 50, so 10 gives 204 and 40 gives 51. Backwards, 111
// gives 28.2 and is cut to 28. One position is worth two percent.
TEST(SetupRules, BlendingTrackBar) {
  EXPECT_EQ(PositionToBlending(10), 204);
  EXPECT_EQ(PositionToBlending(40), 51);
  EXPECT_EQ(BlendingToPosition(111), 28);
  EXPECT_EQ(BlendingPercentText(28), QStringLiteral("56 %"));
}

TEST(SetupRules, RefreshAndHighlightEdits) {
  struct Case {
    const char* text;
    // No value means that the text is left alone while the user types.
    std::optional<double> typing;
    double leaving;
  };
  // The limits are 0.2 and 60. While typing, a number such as 0.1 or 75 is corrected at once, but
  // "0" is left, as it may be the start of "0.5". Leaving the edit settles the rest: "0" becomes
  // 0.2, and text that is no number becomes 1.0.
  const Case cases[] = {{"0.1", 0.2, 0.2},          {"75", 60, 60},
                        {"", std::nullopt, 1.0},    {"abc", std::nullopt, 1.0},
                        {"2.5", std::nullopt, 2.5}, {"0", std::nullopt, 0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RefreshWhileTyping(QString::fromLatin1(c.text)), c.typing);
    EXPECT_DOUBLE_EQ(RefreshOnLeave(QString::fromLatin1(c.text)), c.leaving);
  }
  // A negative life time turns to 0 at once. An empty edit also ends as 0 here, unlike the refresh
  // edit, which falls back to 1.0.
  EXPECT_EQ(LifeTimeWhileTyping(QStringLiteral("-4")), 0);
  EXPECT_EQ(LifeTimeWhileTyping(QStringLiteral("3")), std::nullopt);
  EXPECT_EQ(LifeTimeOnLeave(QStringLiteral("3")), 3);
  EXPECT_EQ(LifeTimeOnLeave(QString()), 0);
}

TEST(SetupRules, AccessOfTheEntryOptions) {
  struct Case {
    bool t, a, d;
    bool trans, entry;
  };
  // The confirmation and synchronous options follow t alone. The entry options need t and, for an
  // administrator (d), also a: the fourth row has t and d without a, so only they are locked.
  const Case cases[] = {
      {false, false, false, false, false}, {false, true, true, false, false},
      {true, false, false, true, true},    {true, false, true, true, false},
      {true, true, true, true, true},      {true, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << c.a << c.d);
    TSetupAccessFacts facts;
    facts.ShowUserOptions = true;
    facts.TransactionsAllowed = c.t;
    facts.AdminMightTrade = c.a;
    facts.IsAdministrator = c.d;
    const TSetupAccess access = SetupAccess(facts);
    EXPECT_EQ(access.SyncTrans, c.trans);
    EXPECT_EQ(access.ConfirmTrans, c.trans);
    EXPECT_EQ(access.EntryOptions, c.entry);
    EXPECT_TRUE(access.ClassicMenu);
  }
  TSetupAccessFacts classic;
  classic.ShowUserOptions = true;
  classic.ClassicTableMenu = true;
  EXPECT_FALSE(SetupAccess(classic).ClassicMenu);
  // Without a user nothing is open but the table menu.
  classic.ShowUserOptions = false;
  // Trading is allowed here, so only the missing user can be what closes SyncTrans.
  classic.TransactionsAllowed = true;
  EXPECT_FALSE(SetupAccess(classic).SyncTrans);
  // ClassicTableMenu is still set, but it closes the menu option only when there is a user.
  EXPECT_TRUE(SetupAccess(classic).ClassicMenu);
}

TEST(SetupRules, OnlySupportedLanguagesAreOffered) {
  EXPECT_EQ(OfferedLanguages(
                {QStringLiteral("English"), QStringLiteral("Ukrainian"), QStringLiteral("Russian")},
                kSupportedLanguages),
            (QStringList{QStringLiteral("English"), QStringLiteral("Russian")}));
}

// Joins the one-letter keys, so an order can be compared as one string.
QString Order(TAppTitleConstants& constants) {
  QString keys;
  for (int i = 0; i < constants.Count(); ++i)
    keys += constants.Item(i).Key;
  return keys;
}

TEST(SetupRules, TitleConstantsMoveAsABlock) {
  // The move changes the list in place, so each direction starts from a fresh one.
  const auto five = [] {
    TAppTitleConstants constants;
    for (const char* key : {"0", "1", "2", "3", "4"})
      constants.Add(QLatin1String(key), true);
    return constants;
  };
  const std::vector<int> selected{1, 2};
  TAppTitleConstants down = five();
  // The move returns the new rows of the selected constants, which the caller needs to select them
  // again. Down, 3 passes in front of 1 and 2; up, 0 passes behind them.
  EXPECT_EQ(MoveTitleConstants(down, selected, TitleConstDownTarget(selected)),
            (std::vector<int>{2, 3}));
  EXPECT_EQ(Order(down), QStringLiteral("03124"));
  TAppTitleConstants up = five();
  EXPECT_EQ(MoveTitleConstants(up, selected, TitleConstUpTarget(selected)),
            (std::vector<int>{0, 1}));
  EXPECT_EQ(Order(up), QStringLiteral("12034"));
  // A gapped selection at the top can still close up; a block at the top cannot.
  EXPECT_TRUE(TitleConstUpEnabled({0, 2}));
  EXPECT_FALSE(TitleConstUpEnabled({0, 1}));
  // The same at the bottom of five rows: row 2 can still move to 3, while 3 and 4 are already
  // last. An empty selection has nothing to move.
  EXPECT_TRUE(TitleConstDownEnabled({2, 4}, 5));
  EXPECT_FALSE(TitleConstDownEnabled({3, 4}, 5));
  EXPECT_FALSE(TitleConstDownEnabled({}, 5));
}

TEST(SetupRules, TheEventListEditsCopiesOfTheVisibleEvents) {
  TSignalItemList events;
  // The list owns the item; the plain pointer is kept to watch the original while its copy is
  // edited.
  TSignalItemSettings* shown = events.Add(std::make_unique<TSignalItemSettings>(
      QStringLiteral("SignalDeals"), QStringLiteral("Deals"), QString(), true));
  TSignalItemSettings* hidden = events.Add(std::make_unique<TSignalItemSettings>(
      QStringLiteral("SignalHidden"), QStringLiteral("Hidden"), QString()));
  hidden->Visible = false;
  TEventList list;
  list.Load(events);
  // Load passes over the invisible event, so index 0 is the first visible one.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetEvent(0)->Caption(), QStringLiteral("Deals"));
  list.GetEvent(0)->Enabled = false;
  list.GetEvent(0)->Remind = true;
  list.GetEvent(0)->Interval = 1200;
  EXPECT_TRUE(shown->Enabled) << "a copy, until saved";
  // Save takes no list, as the copies are written back to the items they were loaded from. Those
  // items must therefore still exist at this point, and pointers to them stay valid.
  list.Save();
  EXPECT_FALSE(shown->Enabled);
  EXPECT_TRUE(shown->Remind);
  EXPECT_EQ(shown->Interval, 1200);
  EXPECT_EQ(shown->Name(), QStringLiteral("SignalDeals"));
}

} // namespace
