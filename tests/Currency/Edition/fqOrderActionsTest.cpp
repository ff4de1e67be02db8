// The order actions' rules and preparations without a main window: the enabling rules over
// window × selection × board methods × instrument × over-the-counter tables, the facts read
// from a table window over a real table, the order kind asked for, copying (MMORDER, MKTLIMIT,
// LIFETIME), order numbers as 64-bit integers and the withdrawal packet of at most 99 orders.

#include "Currency/fqOrderActions.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Input.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "tests/Currency/support/OrderBrowserFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tt_test::ContextOf;
using tt_test::FakeBrowser;
using tt_test::TGridLink;

// A window's facts: the code, one market security selected, ordinary orders allowed.
TOrderActionFacts Window(const char* code) {
  TOrderActionFacts facts;
  facts.Code = QString::fromLatin1(code);
  facts.Browser = true;
  facts.HasCurrent = true;
  // The security is found in the store and is the only one, the state in which most commands are
  // open. Each test then changes just the facts it is about, so a different answer can be traced
  // to that change.
  facts.Sources = TSecuritiesSource{ssFoundInRvs, ssSingleRec};
  facts.Methods = kOrderMethodsOrders;
  facts.InstrType = u'C';
  return facts;
}

TEST(OrderActionRules, WindowsSelectionsMethodsAndInstruments) {
  // Each change is made to a fresh set of facts from Window, never on top of another change, so
  // every row of the table differs from its kNone row in one respect.
  enum TChange {
    kNone,
    kNoMethods,
    kTransfersOnly,
    kSeveralRows,
    kWebSecurity,
    kOtc,
    kNoBrowser,
    kNoCurrent
  };
  struct Case {
    const char* Window;
    TChange Change;
    // Expected: Orderbook, OrderBuy, SecOrders, SecTrades, WdOrders, WdOrdersCondition,
    // WdOrdersAll, CopyOrder, WdOrdersPkt.
    const char* Enabled;
  };
  // Read each string by position: "101110000" for Secs opens the order book, security orders,
  // security trades and the withdrawal, and nothing else. With several orders selected,
  // "000001101" leaves the withdrawal by condition, the withdrawal of all and the packet, because
  // the others need a single row. Over-the-counter data closes the withdrawal by condition but not
  // the one by order. The order book keeps OrderBuy, SecOrders and SecTrades even without a
  // current row.
  const Case cases[] = {
      {"Secs", kNone, "101110000"},
      {"Secs", kNoMethods, "000100000"},
      {"Secs", kTransfersOnly, "000100000"},
      {"Secs", kSeveralRows, "000000000"},
      {"Secs", kWebSecurity, "000000000"},
      {"FoundSecurities", kNone, "101110000"},
      {"Orders", kNone, "100111110"},
      {"Orders", kSeveralRows, "000001101"},
      {"Orders", kNoMethods, "000111100"},
      {"Orders", kOtc, "100110110"},
      {"Orders", kNoBrowser, "100110100"},
      {"SecOrders", kNone, "100111110"},
      {"Trades", kNone, "100000000"},
      {"AllTrades", kNone, "100000000"},
      {"Orderbook", kNone, "011111000"},
      {"Orderbook", kOtc, "000110000"},
      {"Orderbook", kNoCurrent, "011100000"},
      {"AggTradesChart", kNone, "100000000"},
      {"AggTradesChart", kNoMethods, "000000000"},
      {"Negdeals", kNone, "000100000"},
      {"Positions", kNone, "000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Window) + " change " + std::to_string(c.Change));
    TOrderActionFacts f = Window(c.Window);
    // Focus is given in every case, so a 0 in the table never comes from missing focus; the focus
    // rule has its own test below.
    f.FocusInGrid = true;
    switch (c.Change) {
    case kNone:
      break;
    case kNoMethods:
      f.Methods = 0;
      break;
    case kTransfersOnly:
      f.Methods = kOrderMethodsTransfers;
      break;
    case kSeveralRows:
      // The row count and the source are separate facts and must agree: three rows selected also
      // means several securities. Changing only one would describe a window that cannot occur.
      f.Selected = 3;
      f.Sources = TSecuritiesSource{ssFoundInRvs, ssMultipleRec};
      break;
    case kWebSecurity:
      f.Sources = TSecuritiesSource{ssFoundInWeb, ssSingleRec};
      break;
    case kOtc:
      f.OverTheCounter = true;
      break;
    case kNoBrowser:
      f.Browser = false;
      break;
    case kNoCurrent:
      f.HasCurrent = false;
      // Without a current row there is no security either, so the source is emptied together with
      // the flag.
      f.Sources = TSecuritiesSource{};
      break;
    }
    // Only an active order can be withdrawn from an order window.
    if (QString::fromLatin1(c.Window).endsWith(u"Orders"))
      f.Status = QStringLiteral("O");
    // The order of the calls must follow the columns named in Case, because the results are joined
    // into one string by position. A failure then shows all nine answers of a window at once.
    const bool got[] = {OrderbookEnabled(f),   OrderBuyEnabled(f),  SecOrdersEnabled(f),
                        SecTradesEnabled(f),   WdOrdersEnabled(f),  WdOrdersConditionEnabled(f),
                        WdOrdersAllEnabled(f), CopyOrderEnabled(f), WdOrdersPktEnabled(f)};
    std::string text;
    for (bool b : got)
      text += b ? '1' : '0';
    EXPECT_EQ(text, c.Enabled);
  }
}

TEST(OrderActionRules, MarketMakerStatisticsWindowsCountAsSecurityWindows) {
  // The window code alone opens nothing; the MMStats flag is what makes it count as a securities
  // window. The board's methods still apply afterwards: with negotiated deals only, OrderBuy
  // closes again.
  TOrderActionFacts f = Window("MMStatsSecs");
  EXPECT_FALSE(OrderBuyEnabled(f));
  f.MMStats = true;
  EXPECT_TRUE(OrderbookEnabled(f));
  EXPECT_TRUE(OrderBuyEnabled(f));
  EXPECT_TRUE(SecOrdersEnabled(f));
  EXPECT_TRUE(OrderFromToolbarEnabled(f, false));
  f.Methods = kOrderMethodsNegdeals;
  EXPECT_FALSE(OrderBuyEnabled(f));
}

TEST(OrderActionRules, ToolbarEntriesFollowInstrumentAndBoards) {
  struct Case {
    const char* Window;
    QChar Instr;
    const char* Board;
    bool Ordinary;
    bool Swap;
  };
  // The two toolbar entries exclude each other: 'W' can open only the swap entry, 'C' and the
  // unknown '?' only the ordinary one. SPEC and CPCL close both in the order book, while RFSM
  // leaves the swap open. OTCF is refused by its board code, with the OverTheCounter fact left
  // unset.
  const Case cases[] = {
      {"Secs", u'C', "CETS", true, false},       {"Secs", u'W', "CETS", false, true},
      {"Secs", u'?', "CETS", true, false},       {"Orderbook", u'W', "SPEC", false, false},
      {"Orderbook", u'C', "CPCL", false, false}, {"Orderbook", u'W', "RFSM", false, true},
      {"Secs", u'C', "OTCF", false, false},      {"AuctStats", u'C', "CETS", true, false},
      {"Orders", u'C', "CETS", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Window) + " " + c.Board);
    TOrderActionFacts f = Window(c.Window);
    f.InstrType = c.Instr;
    f.Boards = QStringList{QString::fromLatin1(c.Board)};
    EXPECT_EQ(OrderFromToolbarEnabled(f, false), c.Ordinary);
    EXPECT_EQ(OrderFromToolbarEnabled(f, true), c.Swap);
  }
  TOrderActionFacts otc = Window("Secs");
  // The counterpart of the OTCF row: no board is given here, and the flag alone must close the
  // entry.
  otc.OverTheCounter = true;
  EXPECT_FALSE(OrderFromToolbarEnabled(otc, false));
}

TEST(OrderActionRules, EditChainNeedsAnActiveOrderAndTheReopeningDialog) {
  TOrderActionFacts f = Window("Orders");
  f.Status = QStringLiteral("O");
  // The second argument says whether the reopening dialog is available, and editing needs it as
  // well as status O. Copying is looser: a matched order (M) can be copied, but only one at a
  // time, so two selected rows close it.
  EXPECT_TRUE(EditOrderEnabled(f, true));
  EXPECT_FALSE(EditOrderEnabled(f, false));
  f.Status = QStringLiteral("M");
  EXPECT_FALSE(EditOrderEnabled(f, true));
  EXPECT_TRUE(CopyOrderEnabled(f));
  f.Selected = 2;
  EXPECT_FALSE(CopyOrderEnabled(f));
}

TEST(OrderActionRules, BookLevelWithOwnOrdersAndFocus) {
  TOrderActionFacts f = Window("Orderbook");
  // Own orders on the level and focus in the grid are both required. The three steps cover each
  // one missing and both present.
  f.HasMyOrders = true;
  EXPECT_FALSE(WdOrdersOBEnabled(f));
  f.FocusInGrid = true;
  EXPECT_TRUE(WdOrdersOBEnabled(f));
  f.HasMyOrders = false;
  EXPECT_FALSE(WdOrdersOBEnabled(f));
}

TEST(OrderActionFacts, ReadFromATableWindow) {
  TRvsTable table(QStringLiteral("ORDERS"));
  table.Columns()->Add(QStringLiteral("ORDERNO"), dtInt64);
  table.Columns()->Add(QStringLiteral("STATUS"), dtChars)->SetLength(1);
  table.Columns()->Add(QStringLiteral("MYORDERS"), dtChars)->SetLength(8);
  // The key gives the rows a fixed order, so item 0 of the view is order 5, active and with own
  // orders, and item 1 is order 6, matched and with an empty MYORDERS cell.
  table.SetPrimaryKey(QStringLiteral("ORDERNO"));
  table.Insert({Variant(int64_t(5)), Variant(QStringLiteral("O")), Variant(QStringLiteral("1"))});
  table.Insert({Variant(int64_t(6)), Variant(QStringLiteral("M")), Variant()});
  TRvsView* view = table.Select(QStringLiteral("ORDERNO"));
  TGridLink link;
  link.SetView(view);
  // The bookmarks work through the link and the browser points to both the view and the bookmarks,
  // so the objects are declared in order of dependence and destroyed in reverse.
  TRvsGridBookmarks marks(&link);
  FakeBrowser browser;
  browser.Context = ContextOf("SecOrders");
  browser.Methods = 3;
  browser.View = view;
  browser.Selection = &marks;

  TActiveWindow window;
  // A window record with nothing set must give empty facts instead of reading through its null
  // pointers. Once the browser is set but has no current row, the code is known while the source
  // stays empty.
  EXPECT_TRUE(OrderActionFacts(window).Code.isEmpty());
  window.Display = &browser;
  window.Browser = &browser;
  TOrderActionFacts f = OrderActionFacts(window);
  EXPECT_EQ(f.Code, QStringLiteral("SecOrders"));
  EXPECT_FALSE(f.HasCurrent);
  EXPECT_TRUE(f.Sources.Empty());

  // The current row and the selection are independent: Current supplies the status and own orders,
  // the bookmarks supply the count. Both are set here, as a click on a row would do.
  browser.Current = view->Records()->GetItem(0);
  marks.Append(view->Records()->GetItem(0));
  // The facts are a snapshot, so they are read again after every change to the browser; the
  // earlier f would keep its old values.
  f = OrderActionFacts(window);
  EXPECT_EQ(f.Status, QStringLiteral("O"));
  EXPECT_TRUE(f.HasMyOrders);
  EXPECT_EQ(f.Selected, 1);
  EXPECT_TRUE(SingleStoreSecurity(f));
  EXPECT_TRUE(WdOrdersEnabled(f));
  EXPECT_FALSE(WdOrdersPktEnabled(f));

  browser.Current = view->Records()->GetItem(1);
  // Appending adds to the selection, so two rows are now marked. The single withdrawal closes and
  // the packet opens, although the current row is matched: the packet rule goes by the selection
  // and not by the status of the current row.
  marks.Append(view->Records()->GetItem(1));
  f = OrderActionFacts(window);
  EXPECT_EQ(f.Status, QStringLiteral("M"));
  EXPECT_FALSE(f.HasMyOrders);
  EXPECT_EQ(f.Selected, 2);
  EXPECT_FALSE(WdOrdersEnabled(f));
  EXPECT_TRUE(WdOrdersPktEnabled(f));
  EXPECT_FALSE(f.HasTranInfo);
}

TEST(OrderActionFacts, BoardsOverTheCounterAndInstrumentFromTheStore) {
  TRvsStore store(QStringLiteral("KQ"));
  TRvsTable* secs = store.Tables()->Add(QStringLiteral("SECURITIES"));
  TRvsTable* orders = store.Tables()->Add(QStringLiteral("ORDERS"));
  for (TRvsTable* table : {secs, orders}) {
    table->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    table->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
  }
  secs->Columns()->Add(QStringLiteral("INSTRTYPE"), dtChars)->SetLength(1);
  // The instrument type is looked up by board and code together. That matters for the OTCF order:
  // its code exists in SECURITIES, but only under CETS, so it must not borrow that type.
  secs->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
  secs->Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM")),
                Variant(QStringLiteral("C"))});
  secs->Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USDRUB_SWAP")),
                Variant(QStringLiteral("W"))});
  orders->Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USDRUB_SWAP"))});
  orders->Insert({Variant(QStringLiteral("OTCF")), Variant(QStringLiteral("USD000UTSTOM"))});
  orders->Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM"))});
  TRvsView* view = orders->DefaultView();
  TGridLink link;
  link.SetView(view);
  TRvsGridBookmarks marks(&link);
  FakeBrowser browser;
  browser.Context = ContextOf("Orders");
  browser.View = view;
  browser.Selection = &marks;
  TRvsRecord* swapRow = orders->Records()->Records(0);
  TRvsRecord* otcRow = orders->Records()->Records(1);
  TRvsRecord* ordinaryRow = orders->Records()->Records(2);

  // No active browser is a normal state and gives a record whose Browser is null.
  EXPECT_EQ(ActiveWindowOf(nullptr, secs).Browser, nullptr);
  browser.Current = swapRow;
  TActiveWindow window = ActiveWindowOf(&browser, secs);
  EXPECT_EQ(window.Browser, &browser);
  EXPECT_EQ(window.InstrType, u'W');
  EXPECT_EQ(window.Boards, QStringList{QStringLiteral("CETS")});
  EXPECT_FALSE(window.OverTheCounter);

  // The current row is ordinary and the OTCF row is only selected with it. The type comes from the
  // current row ('C'), the boards from all selected rows (two of them), and one over-the-counter
  // row among them is enough to set the flag, which closes the withdrawal by condition.
  browser.Current = ordinaryRow;
  marks.Append(ordinaryRow);
  marks.Append(otcRow);
  window = ActiveWindowOf(&browser, secs);
  EXPECT_EQ(window.InstrType, u'C');
  EXPECT_EQ(window.Boards.size(), 2);
  EXPECT_TRUE(window.OverTheCounter);
  EXPECT_FALSE(WdOrdersConditionEnabled(OrderActionFacts(window)));

  // A security the store does not hold has no known type.
  browser.Current = otcRow;
  // With the selection cleared, the board has to come from the current row, so the flag stays set.
  // Passing no securities table gives '?', not an error.
  marks.Clear();
  window = ActiveWindowOf(&browser, nullptr);
  EXPECT_EQ(window.InstrType, u'?');
  EXPECT_TRUE(window.OverTheCounter);

  // A command run by its short cut (Del in a securities window) sees it in the window's facts.
  EXPECT_FALSE(window.HandlingShortCut);
  {
    // The scope object marks the short cut for as long as it lives, so the inner block decides
    // when the flag goes back; the last check proves that it does. The flag is set even when no
    // browser is active.
    const THandlingShortCutScope fromKey;
    EXPECT_TRUE(ActiveWindowOf(&browser, secs).HandlingShortCut);
    EXPECT_TRUE(ActiveWindowOf(nullptr, secs).HandlingShortCut);
  }
  EXPECT_FALSE(ActiveWindowOf(&browser, secs).HandlingShortCut);
}

TEST(OrderEntry, KindAndEmptyDialog) {
  // The action name decides: the swap entries ask for 'W', the ordinary menu and toolbar entries
  // for 'C'. Buy and sell ask for '?', which leaves the kind to the window.
  EXPECT_EQ(RequestedOrderKind(QStringLiteral("OrderSwapMenu")), u'W');
  EXPECT_EQ(RequestedOrderKind(QStringLiteral("OrderSwapToolbar")), u'W');
  EXPECT_EQ(RequestedOrderKind(QStringLiteral("OrderFromMenu")), u'C');
  EXPECT_EQ(RequestedOrderKind(QStringLiteral("OrderFromToolbar")), u'C');
  EXPECT_EQ(RequestedOrderKind(QStringLiteral("OrderBuy")), u'?');
  EXPECT_EQ(RequestedOrderKind(QStringLiteral("OrderSell")), u'?');
  struct Case {
    QChar Requested;
    bool SecurityWindow;
    QChar WindowType;
    QChar Kind;
    bool Clear;
  };
  // In a securities window '?' takes the window's type and keeps its parameters. A request for the
  // other kind, such as 'W' over a 'C' security, wins but clears them, since they belong to a
  // different instrument type. Outside a securities window the parameters are cleared in every
  // case and '?' stays unresolved, even if a type is known.
  const Case cases[] = {
      {u'?', true, u'W', u'W', false}, {u'?', true, u'C', u'C', false},
      {u'W', true, u'C', u'W', true},  {u'C', true, u'W', u'C', true},
      {u'C', true, u'C', u'C', false}, {u'W', true, u'W', u'W', false},
      {u'C', false, u'C', u'C', true}, {u'?', false, u'W', u'?', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString(c.Requested).toStdString() + (c.SecurityWindow ? " sec " : " other ") +
                 QString(c.WindowType).toStdString());
    const TOrderEntry entry = OrderEntry(c.Requested, c.SecurityWindow, c.WindowType);
    EXPECT_EQ(entry.Kind, c.Kind);
    EXPECT_EQ(entry.ClearParams, c.Clear);
  }
}

// Builds a date-time as whole days plus the fraction of a day: 10:00 is 36000 / 86400, about
// 0.4167. Day 0 gives a bare time without a date.
TDateTime At(int day, int hour, int minute, int second, int msec = 0) {
  return TDateTime(day + (hour * 3600.0 + minute * 60.0 + second + msec / 1000.0) / 86400.0);
}

TEST(CopyOrderParams, MarketMakerMarketLimitAndLifetime) {
  const Variant kAbsent;
  struct Case {
    Variant MMOrder, MktLimit, OrderTime, Lifetime;
    const char* ExpectedMM;  // "-" for no parameter
    const char* ExpectedMkt; // "-" for no parameter
    int ExpectedLifetime;    // -1 for no parameter
  };
  const int today = 46000;
  // LIFETIME arrives as a time and leaves as seconds after the order's time: 10:00 to 10:30 gives
  // 1800. An equal or earlier time removes the parameter, as a missing order time does. In the
  // third case 10:00:00.9 and 10:00:05.1 on the next day give 5, because milliseconds are dropped
  // before subtracting; 4.2 rounded or cut would give 4. MMORDER Y becomes M and N is removed,
  // while MKTLIMIT C becomes M and L stays.
  const Case cases[] = {
      {Variant(QStringLiteral("Y")), Variant(QStringLiteral("C")), Variant(At(today, 10, 0, 0)),
       Variant(At(today, 10, 30, 0)), "M", "M", 1800},
      {Variant(QStringLiteral("N")), Variant(QStringLiteral("L")), Variant(At(today, 10, 0, 0)),
       Variant(At(today, 9, 59, 0)), "-", "L", -1},
      // Milliseconds and dates are ignored: only the times of day count.
      {kAbsent, kAbsent, Variant(At(today, 10, 0, 0, 900)), Variant(At(today + 1, 10, 0, 5, 100)),
       "-", "-", 5},
      {kAbsent, kAbsent, Variant(At(today, 10, 0, 0)), Variant(At(today, 10, 0, 0)), "-", "-", -1},
      // A bare time of day carries no lifetime over.
      {kAbsent, kAbsent, Variant(At(today, 10, 0, 0)), Variant(At(0, 11, 0, 0)), "-", "-", -1},
      {kAbsent, kAbsent, Variant(At(today, 10, 0, 0)), Variant(QString()), "-", "-", -1},
      {kAbsent, kAbsent, kAbsent, Variant(At(today, 11, 0, 0)), "-", "-", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ExpectedLifetime);
    TRvsParams params;
    // MMORDER and LIFETIME are added even when empty, the other two only when they have a value.
    // The function thus meets both an empty parameter and a missing one.
    params.Add(QStringLiteral("MMORDER"), c.MMOrder);
    if (!c.MktLimit.IsEmpty())
      params.Add(QStringLiteral("MKTLIMIT"), c.MktLimit);
    if (!c.OrderTime.IsEmpty())
      params.Add(QStringLiteral("ORDERTIME"), c.OrderTime);
    params.Add(QStringLiteral("LIFETIME"), c.Lifetime);
    CopyOrderParams(params);
    const TRvsParam* mm = params.Find(QStringLiteral("MMORDER"));
    // A missing parameter is shown as "-", so that it cannot be confused with one whose value is
    // an empty text.
    EXPECT_EQ(mm ? VarToStr(mm->Value()) : QStringLiteral("-"), QString::fromLatin1(c.ExpectedMM));
    const TRvsParam* mkt = params.Find(QStringLiteral("MKTLIMIT"));
    EXPECT_EQ(mkt ? VarToStr(mkt->Value()) : QStringLiteral("-"),
              QString::fromLatin1(c.ExpectedMkt));
    const TRvsParam* lifetime = params.Find(QStringLiteral("LIFETIME"));
    EXPECT_EQ(lifetime ? lifetime->Value().AsInteger() : -1, c.ExpectedLifetime);
    // The order time serves the calculation only. If it is still among the parameters, it must not
    // be visible.
    if (const TRvsParam* orderTime = params.Find(QStringLiteral("ORDERTIME"))) {
      EXPECT_FALSE(orderTime->Visible());
    }
  }
}

TEST(OrderNumber, SixtyFourBitIntegers) {
  // 9000000000 is above the largest unsigned 32-bit value, 4294967295, so any narrower step on the
  // way would change it. Blanks around the digits are ignored, but the whole text must be a
  // number: "12A" gives 0 and not 12. An empty value gives 0 too, so 0 means that there is no
  // number.
  EXPECT_EQ(OrderNumber(Variant(QStringLiteral("9000000000"))), int64_t(9000000000));
  EXPECT_EQ(OrderNumber(Variant(int64_t(12345678901))), int64_t(12345678901));
  EXPECT_EQ(OrderNumber(Variant(42)), 42);
  EXPECT_EQ(OrderNumber(Variant(QStringLiteral(" 17 "))), 17);
  EXPECT_EQ(OrderNumber(Variant(QStringLiteral("12A"))), 0);
  EXPECT_EQ(OrderNumber(Variant()), 0);
}

class WdOrdersPacketTest : public ::testing::Test {
 protected:
  // Builds a new table and collects its rows. The fixture owns the table and fRows only points
  // into it, so rows from an earlier Fill must not be used after the next one.
  void Fill(int count, bool withStatus, bool withNumber) {
    fTable = std::make_unique<TRvsTable>(QStringLiteral("ORDERS"));
    fTable->Columns()->Add(QStringLiteral("ID"), dtInteger);
    if (withNumber)
      fTable->Columns()->Add(QStringLiteral("ORDERNO"), dtChars)->SetLength(20);
    if (withStatus)
      fTable->Columns()->Add(QStringLiteral("STATUS"), dtChars)->SetLength(1);
    for (int i = 0; i < count; ++i) {
      // Numbers of different lengths, so that text order would differ from number order.
      std::vector<Variant> values{Variant(i)};
      if (withNumber)
        values.push_back(Variant(QString::number(int64_t(9999999990) + (count - i) * 7)));
      if (withStatus)
        values.push_back(Variant(i % 10 == 9 ? QStringLiteral("M") : QStringLiteral("O")));
      fTable->Insert(values);
    }
    fRows.clear();
    for (int i = 0; i < fTable->Records()->Count(); ++i)
      fRows.push_back(fTable->Records()->Records(i));
  }
  std::unique_ptr<TRvsTable> fTable;
  std::vector<TRvsRecord*> fRows;
};

TEST_F(WdOrdersPacketTest, ActiveOrdersLowestNumbersFirstAtMostNinetyNine) {
  struct Case {
    int Rows;
    int Active;
    size_t Used;
  };
  // Every tenth row is matched, not active.
  for (const Case& c : {Case{110, 99, 99}, Case{112, 101, 99}, Case{2, 2, 2}, Case{10, 9, 9}}) {
    SCOPED_TRACE(c.Rows);
    Fill(c.Rows, true, true);
    const TWdOrdersPacket packet = WdOrdersPacket(fRows);
    EXPECT_EQ(packet.Active, c.Active);
    ASSERT_EQ(packet.Numbers.size(), c.Used);
    // The expected list is built separately from the cells, sorted as integers and then cut, so
    // the 112-row case must drop the two highest numbers. Cutting before sorting would keep the
    // wrong ones.
    std::vector<int64_t> expected;
    for (TRvsRecord* row : fRows)
      if (VarToStr(row->GetDataN(QStringLiteral("STATUS"))) == u"O")
        expected.push_back(VarToStr(row->GetDataN(QStringLiteral("ORDERNO"))).toLongLong());
    std::sort(expected.begin(), expected.end());
    expected.resize(c.Used);
    EXPECT_EQ(packet.Numbers, expected);
  }
}

TEST_F(WdOrdersPacketTest, WithoutStatusEveryRowWithoutNumbersNone) {
  Fill(5, false, true);
  EXPECT_EQ(WdOrdersPacket(fRows).Active, 5);
  // Activity is judged by STATUS alone, so five rows without an ORDERNO column still count as
  // active, though the packet has no number to send. A caller has to look at Numbers as well as
  // Active.
  Fill(5, true, false);
  const TWdOrdersPacket packet = WdOrdersPacket(fRows);
  EXPECT_EQ(packet.Active, 5);
  EXPECT_TRUE(packet.Numbers.empty());
  EXPECT_EQ(WdOrdersPacket({}).Active, 0);
}

// 8-bit cells are read in place and trimmed as the value's text is (blanks, controls and the
// no-break space, at both ends), so that they count and number rows as wide cells do.
TEST(WdOrdersPacketCells, EightBitCellsTrimAsWideCellsDo) {
  struct Case {
    const char* status;
    const char* number;
  };
  // Four rows are active once trimmed, and their numbers are 17, 18, 19 and 21. The literal before
  // 19 is split because a hex escape takes in all the hex digits after it, and \xA019 would be a
  // single oversized escape.
  const Case cases[] = {{"O", "17"},
                        {" O\t", "\t18 "},
                        {"O\xA0", "\xA0"
                                  "19"},
                        {"M", "20"},
                        {"O\r\n", "21\n"},
                        {"\tM", "22"}};
  // The wide type runs through the same rows as the two 8-bit ones, so a difference in trimming
  // shows as a failure for one type only.
  for (const TRvsDataType type : {dtChars, dtString, dtWideString}) {
    SCOPED_TRACE(int(type));
    TRvsTable table(QStringLiteral("ORDERS"));
    table.Columns()->Add(QStringLiteral("ORDERNO"), type)->SetLength(20);
    // Three characters are just enough for the longest status, O followed by a carriage return and
    // a line feed; a shorter column could not hold the blanks under test.
    table.Columns()->Add(QStringLiteral("STATUS"), type)->SetLength(3);
    std::vector<TRvsRecord*> rows;
    for (const Case& c : cases)
      rows.push_back(table.Insert({QString::fromLatin1(c.number), QString::fromLatin1(c.status)}));
    const TWdOrdersPacket packet = WdOrdersPacket(rows);
    EXPECT_EQ(packet.Active, 4);
    // The extra parentheses keep the commas of the list from being taken as separators between
    // macro arguments.
    EXPECT_EQ(packet.Numbers, (std::vector<int64_t>{17, 18, 19, 21}));
  }
}

TEST(WdOrdersOBParams, FocusedLevelAndUser) {
  TRvsTable book(QStringLiteral("ORDERBOOK"));
  for (const char* name : {"SECBOARD", "SECCODE", "BUYSELL", "PRICE"})
    book.Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(12);
  book.Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM")),
               Variant(QStringLiteral("S")), Variant(QStringLiteral("92.5"))});
  TRvsParams params;
  // Board level, side and price come from the focused row, the user from the argument. The
  // condition is always "=" here, so the withdrawal is limited to orders at exactly this price,
  // not at this price or better.
  WdOrdersOBParams(book.Records()->Records(0), QStringLiteral("MU0001"), params);
  EXPECT_EQ(VarToStr(params.Get(QStringLiteral("SECCODE"))), QStringLiteral("USD000UTSTOM"));
  EXPECT_EQ(VarToStr(params.Get(QStringLiteral("BUYSELL"))), QStringLiteral("S"));
  EXPECT_EQ(VarToStr(params.Get(QStringLiteral("PRICE"))), QStringLiteral("92.5"));
  EXPECT_EQ(VarToStr(params.Get(QStringLiteral("CONDITION"))), QStringLiteral("="));
  EXPECT_EQ(VarToStr(params.Get(QStringLiteral("TRADERID"))), QStringLiteral("MU0001"));
}

} // namespace
