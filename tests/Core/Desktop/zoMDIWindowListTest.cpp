// The "Go To Window" list over a real desktop model: sheets of the selector and their
// colours, the caption filter, the three-state sort, the incremental search and windows
// closed while the list is open.

#include "Core/Desktop/zoMDIWindowList.h"

#include "MDIFixture.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

TBaseChildClass gListed = FakeClass(QStringLiteral("Listed"), TChildBehaviour{cbNoInstanceIndex});

class WindowList : public ::testing::Test {
 protected:
  void SetUp() override {
    Bind(gListed);
    fManager = MakeManager(fHost);
    fManager->Empty();
    fBoard = fManager->ActiveBoard();
    fBoard->Item(0)->SetCaption(QStringLiteral("[AlwaysOnTop]"));
    fFirst = fBoard->Item(1);
    fFirst->SetCaption(QStringLiteral("Trading"));
  }
  void TearDown() override { fManager.reset(); }

  TMDIFrame* Open(const QString& caption, TMDILayer* sheet) {
    TBaseChild* window = fManager->AppendChild(&gListed, {}, {}, true);
    EXPECT_NE(window, nullptr);
    window->Display();
    TMDIFrame* frame = window->Frame();
    if (sheet != frame->Layer())
      frame->SetLayer(sheet);
    window->SetCaption(caption);
    return frame;
  }
  // The displayed captions, in display order.
  static QStringList Shown(const TWindowList& list) {
    QStringList captions;
    for (int row : list.Displayed())
      captions << list.Text(row, 0);
    return captions;
  }

  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  TMDIBoard* fBoard = nullptr;
  TMDILayer* fFirst = nullptr;
};

TEST_F(WindowList, OneUserSheetHasNoEntryForAllSheets) {
  Open(QStringLiteral("Orders"), fFirst);
  TWindowList list(*fManager);
  list.Prepare(fFirst);
  ASSERT_EQ(list.SheetEntries().size(), 1U);
  EXPECT_EQ(list.SheetEntries()[0].Layer, fFirst);
  EXPECT_TRUE(list.ShowsAllSheets());
  EXPECT_EQ(Shown(list), QStringList{QStringLiteral("Orders")});
}

TEST_F(WindowList, SheetsFilterSortAndSearch) {
  TMDILayer* second = fBoard->Append(QStringLiteral("Night"), 2);
  fBoard->SetActive(1);
  Open(QStringLiteral("Orders"), fFirst);
  Open(QStringLiteral("3 - Trades"), fFirst);
  Open(QStringLiteral("Orderbook"), fFirst);
  Open(QStringLiteral("Deals"), second);
  Open(QStringLiteral("Quotes"), fBoard->Item(0));
  TWindowList list(*fManager);
  list.Prepare(fFirst);

  // The selector: all sheets first, then the user sheets; on a first listing the entry
  // without a sheet has the on-top colour, the active sheet the default, others grey.
  ASSERT_EQ(list.SheetEntries().size(), 3U);
  EXPECT_EQ(list.SheetEntries()[0].Caption, QStringLiteral("[ Show all sheets ]"));
  EXPECT_EQ(list.SheetEntries()[0].Color, kWindowListOnTopColor);
  EXPECT_EQ(list.SheetEntries()[1].Color, kWindowListDefaultColor);
  EXPECT_EQ(list.SheetEntries()[2].Color, kWindowListOtherSheetColor);
  EXPECT_EQ(list.ShownEntry(), 0);
  // Listing order: the on-top sheet first, then the sheets in order; prefixes stripped.
  EXPECT_EQ(Shown(list), QStringList({"Quotes", "Orders", "Trades", "Orderbook", "Deals"}));

  // Sheet names: the on-top sheet by its keyed name; colours by sheet.
  const int quotes = list.Displayed()[0];
  const int deals = list.Displayed()[4];
  EXPECT_EQ(list.Text(quotes, 1), QStringLiteral("[ On top of all sheets ]"));
  EXPECT_EQ(list.Text(deals, 1), QStringLiteral("Night"));
  EXPECT_EQ(list.TextColor(quotes, 1, false), kWindowListOnTopColor);
  EXPECT_EQ(list.TextColor(deals, 1, false), kWindowListOtherSheetColor);
  EXPECT_EQ(list.TextColor(deals, 0, false), kWindowListTextColor);
  EXPECT_EQ(list.TextColor(list.Displayed()[1], 1, false), kWindowListTextColor);
  EXPECT_EQ(list.TextColor(deals, 1, true), kWindowListDefaultColor);

  // Filter: case folded, the selection kept through the filter.
  TMDIFrame* trades = list.Rows()[size_t(list.Displayed()[2])].Frame;
  list.SetSelected(trades);
  list.SetCaptionFilter(QStringLiteral("ORD"));
  EXPECT_EQ(Shown(list), QStringList({"Orders", "Orderbook"}));
  list.SetCaptionFilter(QString());
  EXPECT_EQ(Shown(list).size(), 5);
  EXPECT_EQ(list.Selected(), trades);

  // One sheet: the on-top windows and that sheet's; "all sheets" again.
  list.ChooseEntry(2);
  EXPECT_FALSE(list.ShowsAllSheets());
  EXPECT_EQ(Shown(list), QStringList({"Quotes", "Deals"}));
  EXPECT_EQ(list.Selected(), nullptr) << "the selected window is not listed";
  list.ChooseEntry(0);
  EXPECT_EQ(Shown(list).size(), 5);

  // Three clicks on one header: ascending, descending, listing order.
  list.HeaderClick(0);
  EXPECT_EQ(Shown(list), QStringList({"Deals", "Orderbook", "Orders", "Quotes", "Trades"}));
  list.HeaderClick(0);
  EXPECT_EQ(Shown(list), QStringList({"Trades", "Quotes", "Orders", "Orderbook", "Deals"}));
  list.HeaderClick(0);
  EXPECT_EQ(list.SortColumn(), -1);
  EXPECT_EQ(Shown(list), QStringList({"Quotes", "Orders", "Trades", "Orderbook", "Deals"}));

  // Incremental search over the displayed rows, whatever the case.
  struct Case {
    const char* typed;
    const char* found; // null: nothing
  };
  const Case cases[] = {{"orderb", "Orderbook"}, {"O", "Orders"}, {"", nullptr}, {"x", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const int row = list.IncrementalSearch(QString::fromLatin1(c.typed));
    EXPECT_EQ(row < 0 ? QString() : list.Text(row, 0), QString::fromLatin1(c.found));
  }
}

TEST_F(WindowList, ClosedWindowsAndSheetsDropTheirRows) {
  TMDILayer* second = fBoard->Append(QStringLiteral("Night"), 2);
  TMDIFrame* orders = Open(QStringLiteral("Orders"), fFirst);
  Open(QStringLiteral("Trades"), fFirst);
  Open(QStringLiteral("Deals"), second);
  TWindowList list(*fManager);
  int changes = 0;
  list.OnChanged = [&] { ++changes; };
  list.Prepare(fFirst);
  list.SetSelected(orders);
  changes = 0;
  orders->Free();
  EXPECT_EQ(Shown(list), QStringList({"Trades", "Deals"}));
  EXPECT_EQ(list.Selected(), nullptr);
  EXPECT_GT(changes, 0);
  // A sheet going takes its rows and its selector entry; the shown sheet going shows all.
  list.ChooseEntry(2);
  EXPECT_EQ(Shown(list), QStringList{QStringLiteral("Deals")});
  fManager->DeleteLayer(second);
  EXPECT_TRUE(list.ShowsAllSheets());
  EXPECT_EQ(Shown(list), QStringList{QStringLiteral("Trades")});
  for (const TWindowList::TSheetEntry& entry : list.SheetEntries())
    EXPECT_NE(entry.Layer, second);
  for (const TWindowList::TRow& row : list.Rows())
    EXPECT_FALSE(list.Text(int(&row - list.Rows().data()), 1).isEmpty());
}

} // namespace
