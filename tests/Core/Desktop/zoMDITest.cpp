// The desktop manager's boards and sheets: boards per market, activation and visibility,
// sheet limits and names, deleted sheets and the sheet bar kept in step.

#include "MDIFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Includes index 0, so the on-top sheet's caption comes first in the result.
QStringList Captions(const TMDIBoard* board) {
  QStringList captions;
  for (int i = 0; i < board->Count(); ++i)
    captions << board->Item(i)->Caption();
  return captions;
}

// Written in lower case on purpose: the tests also pass it in upper case to see where case
// matters.
const QString kID1 = QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}");

} // namespace

// A prefix is a number followed by " - ", with a space on both sides. Marks before the number
// stay, so "*3 - Trades" gives "*Trades". "12 Orders" has no dash, "- Orders" no number and "7
// -Orders" no space after the dash, so they stay whole.
TEST(MDIManagerText, StripInstancePrefix) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"2 - Orders", "Orders"},    {"*3 - Trades", "*Trades"}, {"[1 - Quotes", "[Quotes"},
      {"12 Orders", "12 Orders"},  {"- Orders", "- Orders"},   {"Orders", "Orders"},
      {" {10 - Deals", " {Deals"}, {"7 -Orders", "7 -Orders"}, {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    QString caption = QString::fromUtf8(c.in);
    // Edits the string in place, hence the local copy.
    StripInstancePrefix(caption);
    EXPECT_EQ(caption, QString::fromUtf8(c.out));
  }
}

TEST(MDIManagerText, SheetNameRules) {
  // Each run of spaces, no-break spaces included, becomes one plain space. The ends are not
  // trimmed, so one space stays on either side.
  EXPECT_EQ(NormalizeSheetName(QStringLiteral("  My \u00a0 Sheet ")), QStringLiteral(" My Sheet "));
  TFakeHost host;
  auto manager = MakeManager(host);
  manager->Empty();
  TZOBoard* board = manager->Board(0);
  TMDILayer* mine = board->Append(QStringLiteral("My  Sheet"), 0);
  struct Case {
    QString name;
    bool unique;
  };
  const Case cases[] = {
      {QStringLiteral("my sheet"), false},
      {QStringLiteral("MY\u00a0SHEET"), false},
      {QStringLiteral("My Sheet"), false},
      {QStringLiteral("MySheet"), true},
      {QStringLiteral("my sheet "), true},
      // The on-top sheet counts too.
      {QStringLiteral("[ on top of all sheets ]"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // Names are compared without case and with runs of spaces reduced to one. "my sheet " counts
    // as unique because its trailing space stays, and "MySheet" because a run is never reduced to
    // nothing.
    EXPECT_EQ(IsSheetNameUnique(board, nullptr, c.name), c.unique);
  }
  // The sheet passed in is left out of the comparison, so it may keep its own name in another
  // spelling.
  EXPECT_TRUE(IsSheetNameUnique(board, mine, QStringLiteral("my sheet")));

  board->Append(QStringLiteral("Orders"), 0);
  board->Append(QStringLiteral("Orders (1)"), 0);
  // "Orders" and "Orders (1)" are taken, so the number goes on to 2. A free name such as "Trades"
  // comes back unchanged.
  EXPECT_EQ(MakeUniqueSheetName(board, nullptr, QStringLiteral("Orders")),
            QStringLiteral("Orders (2)"));
  EXPECT_EQ(MakeUniqueSheetName(board, nullptr, QStringLiteral("Trades")),
            QStringLiteral("Trades"));
}

TEST(MDIManagerBoards, OneBoardPerSupportedMarket) {
  TFakeHost host;
  {
    // The scope must be in place before MakeManager(), because the manager gets its boards from
    // the markets supported at that time.
    TMarketsScope markets(MarketBit(mktCurrency));
    auto manager = MakeManager(host);
    ASSERT_EQ(manager->Count(), 1);
    EXPECT_EQ(manager->Board(0)->Market(), mktCurrency);
    // With one board every market finds it.
    EXPECT_EQ(manager->FindBoard(mktClearing), manager->Board(0));
  }
  {
    TMarketsScope markets(MarketBit(mktClearing) | MarketBit(mktCurrency));
    auto manager = MakeManager(host);
    ASSERT_EQ(manager->Count(), 2);
    EXPECT_EQ(manager->Board(0)->Market(), mktCurrency);
    // Board order does not follow the order in which the mask is written: currency is board 0
    // although clearing is named first.
    EXPECT_EQ(manager->Board(1)->Market(), mktClearing);
    EXPECT_EQ(manager->FindBoard(mktClearing), manager->Board(1));
    // mktAnything matches no board of its own and gives the first one.
    EXPECT_EQ(manager->FindBoard(mktAnything), manager->Board(0));
    // Set on the manager, the colour reaches its boards: board 1 is checked as well as the manager
    // itself.
    manager->SetColor(0xFF102030);
    EXPECT_EQ(manager->Board(1)->Color(), 0xFF102030u);
    EXPECT_EQ(manager->Color(), 0xFF102030u);
    EXPECT_EQ(manager->Board(0)->Item(0)->Caption(), QStringLiteral("[ On top of all sheets ]"));
  }
}

TEST(MDIManagerBoards, NoBoardIsAnAssertion) {
  TFakeHost host;
  auto manager = MakeManager(host);
  // The manager has one board here, so freeing it leaves ActiveBoard() with nothing to return. It
  // throws rather than giving null.
  manager->FreeBoard(manager->Item(0));
  EXPECT_THROW(manager->ActiveBoard(), EAssertionFailed);
}

TEST(MDIManagerBoards, SwitchToMarketKeepsHiddenBoardsAway) {
  TMarketsScope markets(MarketBit(mktClearing) | MarketBit(mktCurrency));
  TFakeHost host;
  auto manager = MakeManager(host);
  bool clearingVisible = true;
  // The handler writes visible for the clearing market alone, so the currency board keeps the
  // value passed in. clearingVisible is captured by reference: changing it below counts from the
  // next time the manager asks.
  manager->OnGetBoardVisible = [&](TRvsMarketType market, bool& visible) {
    if (market == mktClearing)
      visible = clearingVisible;
  };
  manager->Empty();
  EXPECT_EQ(manager->CurrentBoard(), 0);
  clearingVisible = false;
  // The wanted board is hidden, so the switch does nothing and board 0 stays current.
  manager->SwitchToMarket(mktClearing);
  EXPECT_EQ(manager->CurrentBoard(), 0);
  clearingVisible = true;
  manager->SwitchToMarket(mktClearing);
  EXPECT_EQ(manager->CurrentBoard(), 1);
  // Stays on board 1: for a switch mktAnything means no change, whereas FindBoard() answers it
  // with the first board.
  manager->SwitchToMarket(mktAnything);
  EXPECT_EQ(manager->CurrentBoard(), 1);
  // A hidden board asked for gives the first visible one.
  clearingVisible = false;
  manager->ActivateBoard(1);
  EXPECT_EQ(manager->CurrentBoard(), 0);
  EXPECT_EQ(manager->ActiveBoard(), manager->Board(0));
}

TEST(MDIManagerBoards, SheetLimitAndItsMessage) {
  TFakeHost host;
  auto manager = MakeManager(host);
  TZOBoard* board = manager->Board(0);
  // The on-top sheet is part of Count(), so the limit of 101 means 100 user sheets. At 100 there
  // is room for one more.
  while (board->Count() < 100)
    board->Append(QStringLiteral("S%1").arg(board->Count()), 0);
  EXPECT_TRUE(board->CanAdd(true));
  board->Append(QStringLiteral("last"), 0);
  ASSERT_EQ(board->Count(), 101);
  // With false the refusal is silent; no answer has been scripted yet. With true, below, the
  // message is shown.
  EXPECT_FALSE(board->CanAdd(false));
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, QStringLiteral("No more sheets allowed"));
  EXPECT_FALSE(board->CanAdd(true));
  // No answer left over proves that the message really appeared.
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST(MDIManagerBoards, DeletedSheetsAreRecordedAndForgotten) {
  TFakeHost host;
  auto manager = MakeManager(host);
  manager->Empty();
  TZOBoard* board = manager->Board(0);
  // A sheet appended with an ID has AutoID() false and is recorded when deleted. The one below,
  // appended without an ID, leaves no record.
  TMDILayer* given = board->Append(QStringLiteral("Given"), 0, kID1);
  TMDILayer* generated = board->Append(QStringLiteral("Generated"), 0);
  EXPECT_FALSE(given->AutoID());
  manager->DeleteLayer(generated);
  EXPECT_EQ(manager->DeletedLayers().Count(), 0);
  manager->DeleteLayer(given);
  EXPECT_TRUE(manager->IsLayerDeleted(kID1));
  // The lookup is exact in case, yet appending a sheet with the upper-case ID still removes the
  // lower-case record.
  EXPECT_FALSE(manager->IsLayerDeleted(kID1.toUpper()));
  board->Append(QStringLiteral("Again"), 0, kID1.toUpper());
  EXPECT_FALSE(manager->IsLayerDeleted(kID1));
}

TEST(MDIManagerBoards, DeletingTheLastUserSheetLeavesADefaultOne) {
  TFakeHost host;
  auto manager = MakeManager(host);
  manager->Empty();
  TZOBoard* board = manager->Board(0);
  ASSERT_EQ(board->Count(), 2);
  // Renamed so that a "Default" caption afterwards can only come from a new sheet, not from the
  // old one surviving.
  board->Item(1)->SetCaption(QStringLiteral("Mine"));
  manager->DeleteLayer(board->Item(1));
  EXPECT_EQ(Captions(board),
            QStringList({QStringLiteral("[ On top of all sheets ]"), QStringLiteral("Default")}));
  EXPECT_EQ(board->Active(), 1);
  EXPECT_EQ(manager->Status(), mdiRegular);
  // One pair, on then off: the host is busy during the deletion and is released at its end.
  EXPECT_EQ(host.BusyLog, QList<bool>({true, false}));
}

TEST(MDIManagerBoards, SheetBarFollowsBoardsAndSheets) {
  TMarketsScope markets(MarketBit(mktClearing) | MarketBit(mktCurrency));
  TFakeHost host;
  auto manager = MakeManager(host);
  manager->Empty();
  // Drops what the setup logged, so the lists below hold just the calls made after this point.
  host.Bar.Log.clear();
  TZOBoard* currency = manager->Board(0);
  TMDILayer* second = currency->Append(QStringLiteral("Second"), 0);
  second->SetCaption(QStringLiteral("Second!"));
  currency->SetActive(2);
  EXPECT_EQ(host.Bar.Log,
            QStringList({QStringLiteral("add:Second"), QStringLiteral("refresh:Second!"),
                         QStringLiteral("press:Second!")}));
  // Sheets of a board not shown leave the bar alone.
  host.Bar.Log.clear();
  manager->Board(1)->Append(QStringLiteral("Elsewhere"), 0);
  EXPECT_TRUE(host.Bar.Log.isEmpty());

  // The old board's buttons go from last to first, then the new board's are added in sheet order.
  // The on-top sheets have no button. UpdateLayers() below rebuilds the shown board in the same
  // way.
  manager->SwitchToMarket(mktClearing);
  EXPECT_EQ(host.Bar.Log,
            QStringList({QStringLiteral("remove:Second!"), QStringLiteral("remove:Default"),
                         QStringLiteral("add:Default"), QStringLiteral("add:Elsewhere")}));
  EXPECT_FALSE(currency->Panel()->Visible());
  EXPECT_TRUE(manager->Board(1)->Panel()->Visible());

  host.Bar.Log.clear();
  manager->UpdateLayers();
  EXPECT_EQ(host.Bar.Log,
            QStringList({QStringLiteral("remove:Elsewhere"), QStringLiteral("remove:Default"),
                         QStringLiteral("add:Default"), QStringLiteral("add:Elsewhere")}));

  host.Bar.Log.clear();
  manager->DeleteLayer(manager->Board(1)->Item(2));
  // Hints are not rewritten while a sheet is being deleted.
  EXPECT_FALSE(host.Bar.Log.contains(QStringLiteral("hints")));
  EXPECT_TRUE(host.Bar.Log.contains(QStringLiteral("remove:Elsewhere")));
  host.Bar.Log.clear();
  // Deleting through the board, not through the manager's DeleteLayer(), does rewrite the hints.
  manager->Board(1)->Delete(1);
  EXPECT_TRUE(host.Bar.Log.contains(QStringLiteral("hints")));
}

TEST(MDIManagerBoards, ClearEmptiesEveryBoard) {
  TFakeHost host;
  auto manager = MakeManager(host);
  manager->Empty();
  TZOBoard* board = manager->Board(0);
  board->Append(QStringLiteral("Given"), 0, kID1);
  // Item(2) is the sheet with the given ID, behind the on-top and the default sheet. Deleting it
  // leaves a record, so the zero count after Clear() means something.
  manager->DeleteLayer(board->Item(2));
  ASSERT_TRUE(manager->IsLayerDeleted(kID1));
  manager->Clear();
  // Unlike Empty(), Clear() leaves no user sheet, just the on-top one, and no board is current.
  EXPECT_EQ(board->Count(), 1);
  EXPECT_EQ(manager->Active(), -1);
  EXPECT_EQ(manager->CurrentBoard(), -1);
  EXPECT_EQ(manager->DeletedLayers().Count(), 0);
  EXPECT_EQ(manager->Status(), mdiRegular);
}

TEST(MDIManagerBoards, OwnerMustBeAHost) {
  try {
    // A null owner implements no interface, so the constructor throws. If it did not, FAIL() would
    // end the test.
    TMDIManager manager(nullptr);
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Owner MUST implement IMDIManagerHost"));
  }
}

TEST(MDIManagerText, KeyedTexts) {
  // A key without a text gives the fallback passed in, so a caller still has something to show.
  EXPECT_EQ(TranslateMDIConst(QStringLiteral("NoSuchKey"), QStringLiteral("fallback")),
            QStringLiteral("fallback"));
  EXPECT_EQ(SheetNameExistsText(), QStringLiteral("Sheet with the name specified already exists"));
  EXPECT_EQ(DefaultSheetName(), QStringLiteral("Default"));
}
