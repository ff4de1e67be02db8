// The rules of the exchange's messages and the title marks as tables of cases.

#include "Core/MainForm/zoBaseMainFormMessages.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

namespace {

// The expected look lists three flags: sent by the current user, changed by the last refresh, and
// the mark for a part of a long message. The third needs long messages to be allowed and the row
// not to be focused; on the user's own row it also gives way when the sent colours bring a fore
// colour.
TEST(BCMessages, RowLook) {
  struct Case {
    const char* what;
    const char* fromUser;
    bool changed, part, focused, allowLong, sentForeColor;
    TBCMessageLook look;
  };
  // Trailing blanks in the sender do not count: "MU0001  " still matches the user "MU0001".
  const Case cases[] = {
      {"another user's", "MU0002", false, false, false, false, true, {false, false, false}},
      // Sent from another workstation of the same user: still sent.
      {"own, padded", "MU0001  ", false, false, false, false, true, {true, false, false}},
      {"changed by the last refresh",
       "MU0002",
       true,
       false,
       false,
       false,
       true,
       {false, true, false}},
      {"part of a long message", "MU0002", false, true, false, true, true, {false, false, true}},
      {"part, long messages not allowed",
       "MU0002",
       false,
       true,
       false,
       false,
       true,
       {false, false, false}},
      {"part, focused", "MU0002", false, true, true, true, true, {false, false, false}},
      {"own part, sent colours have a fore colour",
       "MU0001",
       false,
       true,
       false,
       true,
       true,
       {true, false, false}},
      {"own part, sent colours without a fore colour",
       "MU0001",
       false,
       true,
       false,
       true,
       false,
       {true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBCMessageRow row;
    row.FromUser = QString::fromLatin1(c.fromUser);
    row.ChangedByLastRefresh = c.changed;
    row.PartOfLongMessage = c.part;
    row.Focused = c.focused;
    // The whole look is compared, so a flag that is set when it should not be fails the case as
    // well.
    EXPECT_EQ(BCMessageLook(row, QStringLiteral("MU0001"), c.allowLong, c.sentForeColor), c.look);
  }
  // Without a user nothing is sent.
  TBCMessageRow empty;
  // The row's sender and the current user are both empty here, so a bare comparison would find
  // them equal and call the message sent.
  EXPECT_FALSE(BCMessageLook(empty, QString(), false, true).Sent);
}

TEST(BCMessages, EmptyExchangeCellsAndMessagesToAll) {
  // The column name is matched without regard to case, and a null or blank value hides the text.
  // The rule holds for TOEXCHANGE only among the columns tried: an empty TOUSER cell still shows
  // its text.
  EXPECT_TRUE(BCMessageCellHidesText(QStringLiteral("TOEXCHANGE"), Variant()));
  EXPECT_TRUE(BCMessageCellHidesText(QStringLiteral("toexchange"), Variant(QStringLiteral(" "))));
  EXPECT_FALSE(BCMessageCellHidesText(QStringLiteral("TOEXCHANGE"), Variant(QStringLiteral("Y"))));
  EXPECT_FALSE(BCMessageCellHidesText(QStringLiteral("TOUSER"), Variant()));

  TRvsTable table(QStringLiteral("BCMESSAGES"));
  table.Columns()->Add(QStringLiteral("ID"), dtInteger);
  table.Columns()->Add(QStringLiteral("TOUSER"), dtWideString)->SetLength(12);
  table.Columns()->Add(QStringLiteral("TOFIRM"), dtWideString)->SetLength(12);
  table.SetPrimaryKey(QStringLiteral("ID"));
  // A message goes to all only when both TOUSER and TOFIRM are empty; filling either one is enough
  // to make it addressed. The IDs differ because ID is the primary key.
  TRvsRecord* all = table.Insert({1, QString(), QString()});
  TRvsRecord* user = table.Insert({2, QStringLiteral("MU0002"), QString()});
  TRvsRecord* firm = table.Insert({3, QString(), QStringLiteral("MB0002")});
  EXPECT_TRUE(BCMessageToAll(all));
  EXPECT_FALSE(BCMessageToAll(user));
  EXPECT_FALSE(BCMessageToAll(firm));
  EXPECT_FALSE(BCMessageToAll(nullptr));
}

TEST(BCMessages, FailedTransactionLogRows) {
  TRvsTable log(QStringLiteral("SYS_TRANSLOG"));
  log.Columns()->Add(QStringLiteral("ID"), dtInteger);
  log.Columns()->Add(QStringLiteral("STATUS"), dtWideString)->SetLength(1);
  log.SetPrimaryKey(QStringLiteral("ID"));
  // Only the status "N" counts as failed. An empty status is not a failure, and neither is a null
  // record, so callers may pass the result of a lookup that found nothing.
  EXPECT_TRUE(TransLogRowFailed(log.Insert({1, QStringLiteral("N")})));
  EXPECT_FALSE(TransLogRowFailed(log.Insert({2, QStringLiteral("Y")})));
  EXPECT_FALSE(TransLogRowFailed(log.Insert({3, QString()})));
  EXPECT_FALSE(TransLogRowFailed(nullptr));
}

TEST(BCMessages, CaptionSuffix) {
  struct Case {
    bool open, testBuild, testSystem, demo, offline;
    const char* suffix;
  };
  // The production or test data mark needs an open session and a build that is not a test build;
  // testSystem then picks which of the two. The demo and offline marks do not depend on that
  // choice and follow it in this order, and the offline one appears even with the session closed.
  // Each mark brings its own leading space, so the suffix can be appended directly to a title.
  const Case cases[] = {
      {false, false, false, false, false, ""},
      {true, false, false, false, false, " [production]"},
      {true, false, true, false, false, " [test data]"},
      // A test build never carries the data mark.
      {true, true, true, false, false, ""},
      {true, false, false, true, true, " [production] [DEMO] [offline mode]"},
      {false, false, false, false, true, " [offline mode]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    TCaptionSuffixFacts facts;
    facts.SessionOpen = c.open;
    facts.TestBuild = c.testBuild;
    facts.TestSystem = c.testSystem;
    facts.Demo = c.demo;
    facts.Offline = c.offline;
    // Converting to std::string makes this a comparison of contents with the C string, and lets a
    // failure print both texts readably.
    EXPECT_EQ(CaptionSuffix(facts).toStdString(), c.suffix);
  }
}

} // namespace
