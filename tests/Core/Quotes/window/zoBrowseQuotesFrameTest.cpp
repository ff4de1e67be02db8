// The quotes window on an offscreen desktop over the order book of USD000UTSTOM on CETS as
// the local exchange fills it through the session facade: the book's levels in the grid, a
// refresh after an order placed through the session, and a click on a level giving the exact
// price and side a transaction would take.

#include "tests/Core/Quotes/window/QuotesWindowFixture.h"

#include "Core/Quotes/zoQuotesCells.h"
#include "tests/Core/Quotes/QuotesBook.h"

#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace quotes_test;

namespace {

TEST_F(QuotesWindow, ShowsTheBookFollowsARefreshAndAClickGivesTheExactQuote) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseQuotes* window = Open();
  ASSERT_NE(window, nullptr);
  const TQuotesTable& quotes = window->QuotesTable();
  // An order-book table opens in the classic layout; the grid shows the quotes, not the
  // source rows.
  EXPECT_EQ(window->ModeIndex(), qmClassic);
  ASSERT_NE(quotes.Quotes(), nullptr);
  EXPECT_TRUE(window->QuotesReady());
  EXPECT_EQ(window->Grid->View()->Table(), quotes.Quotes());
  ASSERT_NE(quotes.Security(), nullptr);
  EXPECT_EQ(Trimmed(quotes.Security(), "SECCODE"), "USD000UTSTOM");
  // The resting orders: bids 92.35 x 25 and 92.40 x 15, asks 92.60 x 10 and 92.65 x 20.
  EXPECT_EQ(window->Grid->View()->Count(), 4);
  EXPECT_EQ(quotes.BuySellSeparator(), 2);
  EXPECT_DOUBLE_EQ(quotes.BestPriceB(), 92.40);
  EXPECT_DOUBLE_EQ(quotes.BestPriceS(), 92.60);

  // An own bid at 92.50 placed through the session: the window follows the refresh.
  PlaceBid(92.5, 3);
  ASSERT_TRUE(PumpUntil([&] { return quotes.HasPriceB() && quotes.BestPriceB() == 92.5; }))
      << (fFailures.empty() ? "" : fFailures.front().toStdString());
  EXPECT_GE(window->Grid->View()->Count(), 5);
  EXPECT_EQ(window->Grid->View()->Count(), quotes.Quotes()->Records()->Count());

  // A click on the best offer's quantity: the record a transaction takes is the source row of
  // that offer, its price the exact decimal the server sent.
  fScreen.show();
  window->show();
  window->resize(700, 400);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fScreen));
  QTest::qWait(20);
  const TPoint cell = CellOfLevel(window, "QUANTITYS", 92.60);
  ASSERT_GE(cell.X, 0);
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  // The quantity column lies right of the first screen: the first row's cell scrolls it in.
  grid.MoveFocusTo(TPoint{cell.X, 0}, true, 0);
  QTest::qWait(20);
  const TRect bounds = grid.GetActualCellBounds(cell);
  QTest::mouseClick(window->Grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint((bounds.Left + bounds.Right) / 2, (bounds.Top + bounds.Bottom) / 2));
  ASSERT_EQ(grid.Current().Y, cell.Y)
      << bounds.Left << "," << bounds.Top << " " << window->Grid->viewport()->width() << "x"
      << window->Grid->viewport()->height();
  ASSERT_EQ(grid.Current().X, cell.X);
  TRvsRecord* current = window->GetCurrent();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->Table(), fStore->FindTable(QStringLiteral("EXT_ORDERBOOK")));
  EXPECT_EQ(Trimmed(current, "BUYSELL"), "S");
  EXPECT_EQ(CompareFixed(TFixed(current->GetDataN(QStringLiteral("PRICE"))),
                         StrToFixed(QStringLiteral("92.60"))),
            0);
  EXPECT_EQ(Trimmed(current, "QUANTITY"), "10");

  // The best bid's quantity is the own order's row.
  const TPoint bid = CellOfLevel(window, "QUANTITYB", 92.5);
  ASSERT_GE(bid.X, 0);
  grid.MoveFocusTo(bid, true, 0);
  ASSERT_NE(window->GetCurrent(), nullptr);
  EXPECT_EQ(Trimmed(window->GetCurrent(), "BUYSELL"), "B");
  EXPECT_EQ(Trimmed(window->GetCurrent(), "QUANTITY"), "3");
}

// The picture: the line under the last buy level runs across the row in a colour halfway
// between the grid's lines and its background, and no other row has one; the best bid that just
// rose carries the rising arrow left of its price.
TEST_F(QuotesWindow, PaintsTheSeparatorLineAndTheArrowOfAMovedBestPrice) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseQuotes* window = Open();
  ASSERT_NE(window, nullptr);
  const TQuotesTable& quotes = window->QuotesTable();
  fScreen.show();
  window->show();
  window->resize(700, 400);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fScreen));
  PlaceBid(92.45, 2);
  ASSERT_TRUE(PumpUntil([&] { return quotes.BestPriceB() == 92.45 && quotes.BestChangeB() > 0; }));
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  const TPoint best = CellOfLevel(window, "PRICE", 92.45);
  ASSERT_GE(best.X, 0);
  ASSERT_FALSE(quotes.RangesCrossed());
  ASSERT_EQ(best.Y + 1, quotes.BuySellSeparator());
  grid.MoveFocusTo(TPoint{best.X, 0}, true, 0);
  window->Grid->viewport()->update();
  QTest::qWait(30);
  const QImage shot = window->Grid->viewport()->grab().toImage();
  const TRect cell = grid.GetActualCellBounds(best);
  const int x = (cell.Left + cell.Right) / 2;
  const bool rowLines = (grid.Options() & GridOptionBit(vgoRowLines)) != 0;
  const int lineY = rowLines ? cell.Bottom : cell.Bottom - 1;
  // The line's colour lies halfway between the grid's line colour and its background.
  const QColor lines = QColor::fromRgba(window->Grid->GridStyle().LineColor);
  const QColor back = QColor::fromRgba(grid.Color());
  const QColor separator((lines.red() + back.red()) / 2, (lines.green() + back.green()) / 2,
                         (lines.blue() + back.blue()) / 2);
  ASSERT_NE(separator, lines);
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1;
  };
  EXPECT_TRUE(near(shot.pixelColor(x, lineY), separator))
      << x << "," << lineY << " " << shot.pixelColor(x, lineY).name().toStdString() << " not "
      << separator.name().toStdString();
  const TRect above = grid.GetActualCellBounds(TPoint{best.X, best.Y - 1});
  EXPECT_FALSE(near(shot.pixelColor(x, rowLines ? above.Bottom : above.Bottom - 1), separator));
  // The arrow lives until the next rebuild: without it the cell's picture differs only in
  // the arrow's square at the left of the price text.
  EXPECT_EQ(BestPriceArrow(quotes, quotes.QuotesPrice(), best.Y), 1);
  window->UpdateQuotes(true);
  ASSERT_EQ(quotes.BestChangeB(), 0);
  ASSERT_EQ(BestPriceArrow(quotes, quotes.QuotesPrice(), best.Y), -1);
  window->Grid->viewport()->update();
  QTest::qWait(30);
  const QImage plain = window->Grid->viewport()->grab().toImage();
  int changed = 0;
  int leftmost = cell.Right;
  int rightmost = -1;
  for (int px = cell.Left; px < cell.Right; ++px)
    for (int py = cell.Top; py < cell.Bottom; ++py)
      if (shot.pixelColor(px, py) != plain.pixelColor(px, py)) {
        ++changed;
        leftmost = std::min(leftmost, px);
        rightmost = std::max(rightmost, px);
      }
  EXPECT_GT(changed, 0);
  // An 8 pixel picture left of the text "92.45".
  EXPECT_LT(rightmost - leftmost, 8) << leftmost << ".." << rightmost;
  EXPECT_LT(rightmost, cell.Right - 20)
      << leftmost << ".." << rightmost << " of " << cell.Left << ".." << cell.Right;
}

// The columns take the widths of what they show, not of their data types (twenty digits for a
// price and for a quantity put the sell side out of sight), so the classic book fits 880
// pixels; a narrower window scrolls sideways to the last sell column. The caption counts the
// rows shown and follows a rebuild.
TEST_F(QuotesWindow, SizesColumnsForTheirTextsScrollsSidewaysAndCountsTheRowsShown) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseQuotes* window = Open();
  ASSERT_NE(window, nullptr);
  const TQuotesTable& quotes = window->QuotesTable();
  ASSERT_TRUE(ShowFramed(window, 900, 300));
  PlaceBid(92.45, 2);
  ASSERT_TRUE(PumpUntil([&] { return quotes.BestPriceB() == 92.45; }));
  QTest::qWait(20);
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  const int rows = quotes.Quotes()->Records()->Count();
  ASSERT_EQ(rows, 5);
  EXPECT_TRUE(window->Caption().startsWith(QStringLiteral("5 - ")))
      << window->Caption().toStdString();
  ASSERT_EQ(grid.ColCount(), 9);
  for (int col = 0; col < grid.ColCount(); ++col) {
    TRvsGridColumn* column = grid.ColumnByCell(col);
    ASSERT_NE(column, nullptr);
    const int width = column->ActualWidth();
    EXPECT_GE(width, grid.Measurer().TextWidth(column->ActualCaption()))
        << column->Mapping().toStdString();
    for (int row = 0; row < rows; ++row)
      EXPECT_GE(width, grid.Measurer().TextWidth(grid.GetCellText({col, row})) + 8)
          << column->Mapping().toStdString() << " row " << row;
  }
  const int viewport = window->Grid->viewport()->width();
  EXPECT_LE(grid.ColumnAxis().Extent, viewport);
  EXPECT_FALSE(window->Grid->horizontalScrollBar()->isVisible());

  // Narrower than its columns: the bar scrolls the last sell column fully into view.
  window->Frame()->SetBounds(TRect{0, 0, 400, 280});
  QTest::qWait(20);
  QScrollBar* bar = window->Grid->horizontalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), grid.ColumnAxis().Extent - window->Grid->viewport()->width());
  bar->setValue(bar->maximum());
  QTest::qWait(20);
  const TRect last = grid.GetActualCellBounds(TPoint{grid.ColCount() - 1, 0});
  EXPECT_LE(last.Right, window->Grid->viewport()->width());
  EXPECT_GT(last.Left, 0);

  // A new level: the caption follows the rebuild.
  PlaceBid(92.30, 2);
  ASSERT_TRUE(PumpUntil([&] { return quotes.Quotes()->Records()->Count() == 6; }));
  EXPECT_TRUE(window->Caption().startsWith(QStringLiteral("6 - ")))
      << window->Caption().toStdString();
}

// The number of additional sort keys the context asks for: 0..4, anything else refused.
TEST(QuotesWindowSortAdds, TakesZeroToFourAndRefusesTheRest) {
  struct Case {
    const char* text; // null: no parameter
    int count;        // -1: refused
  };
  const Case cases[] = {{nullptr, 0}, {"0", 0},   {"2", 2},   {" 4 ", 4},
                        {"5", -1},    {"-1", -1}, {"two", -1}};
  for (const Case& c : cases) {
    TRvsParams params;
    if (c.text != nullptr)
      params.Add(QStringLiteral("$SortAdds"), Variant(QString::fromLatin1(c.text)));
    if (c.count >= 0) {
      EXPECT_EQ(TfrBrowseQuotes::SortAddsOf(&params), c.count) << (c.text ? c.text : "none");
      continue;
    }
    try {
      TfrBrowseQuotes::SortAddsOf(&params);
      ADD_FAILURE() << c.text << " taken";
    } catch (const EAssertionFailed& error) {
      EXPECT_EQ(error.Message(), QStringLiteral("Wrong $SordAdds value!"));
    }
  }
}

// The layout keeps only the options that differ from their defaults, and the mode; a stored
// mode and options come back into a fresh window, which lays out the book in that mode.
TEST_F(QuotesWindow, StoresOnlyOptionsThatDifferAndTheModeInTheLayout) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseQuotes* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ModeIndex(), qmClassic);
  // Fresh windows of the same action.
  auto* action = dynamic_cast<TRvsBrowseAction*>(fOwner.FindComponent(QStringLiteral("actQuotes")));
  ASSERT_NE(action, nullptr);
  const auto openFresh = [&] {
    auto* fresh = dynamic_cast<TfrBrowseQuotes*>(
        fManager->AppendChild(&TfrBrowseQuotes::ClassInfo(), action->Prepare(), TXmlNode(), true));
    if (fresh == nullptr)
      return fresh;
    TRvsParams* params = fresh->BrowseContext()->GetParams();
    params->Put(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
    params->Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
    fresh->Display();
    return fresh;
  };
  TXmlDocument plain(QStringLiteral("Table"));
  window->SaveLayout(plain.DocumentElement(), lmTemplate);
  for (const char* name : {"Reverse", "InView", "Hilight", "KeepDepth"})
    EXPECT_TRUE(plain.DocumentElement().Child(QString::fromLatin1(name)).IsNull()) << name;
  EXPECT_EQ(plain.DocumentElement().Child(QStringLiteral("Mode")).Text(), QStringLiteral("Z-Mode"));

  struct Case {
    bool reverse, inView, hilight, keepDepth;
  };
  const Case cases[] = {{true, true, true, false},
                        {false, false, true, false},
                        {false, true, false, true},
                        {true, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.reverse) + std::to_string(c.inView) + std::to_string(c.hilight) +
                 std::to_string(c.keepDepth));
    window->SetReverse(c.reverse);
    window->SetBestInView(c.inView);
    window->SetAreaHilight(c.hilight);
    window->SetKeepDepth(c.keepDepth);
    TXmlDocument stored(QStringLiteral("Table"));
    window->SaveLayout(stored.DocumentElement(), lmTemplate);
    const TXmlNode root = stored.DocumentElement();
    EXPECT_EQ(root.Child(QStringLiteral("Reverse")).IsNull(), !c.reverse);
    EXPECT_EQ(root.Child(QStringLiteral("InView")).IsNull(), c.inView);
    EXPECT_EQ(root.Child(QStringLiteral("Hilight")).IsNull(), c.hilight);
    EXPECT_EQ(root.Child(QStringLiteral("KeepDepth")).IsNull(), !c.keepDepth);
    TfrBrowseQuotes* fresh = openFresh();
    ASSERT_NE(fresh, nullptr);
    fresh->LoadLayout(root, lmTemplate);
    EXPECT_EQ(fresh->Reverse(), c.reverse);
    EXPECT_EQ(fresh->BestInView(), c.inView);
    EXPECT_EQ(fresh->AreaHilight(), c.hilight);
    EXPECT_EQ(fresh->KeepDepth(), c.keepDepth);
    // Kept to the depth of 10 per side, the classic book has a row per filler.
    if (c.keepDepth) {
      EXPECT_EQ(fresh->QuotesTable().Quotes()->Records()->Count(), 20);
    }
  }

  // The display-mode submenu switches the layout and the stored mode; the simple mode, which
  // has no text, is stored as an empty "Mode" since the table opens classic by default.
  QMenu* menu = window->DisplayModeMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->menuAction()->isVisible());
  ASSERT_EQ(menu->actions().size(), 3);
  struct Item {
    int index;
    TQuotesMode mode;
    const char* text;
    int rows;
  };
  const Item items[] = {
      {1, qmAlternative, "H-Mode", 2}, {2, qmSimple, "", 4}, {0, qmClassic, "Z-Mode", 4}};
  window->SetKeepDepth(false);
  for (const Item& item : items) {
    SCOPED_TRACE(item.text);
    menu->actions().at(item.index)->trigger();
    EXPECT_EQ(window->ModeIndex(), item.mode);
    EXPECT_TRUE(menu->actions().at(item.index)->isChecked());
    EXPECT_EQ(window->QuotesTable().Quotes()->Records()->Count(), item.rows);
    EXPECT_EQ(window->Grid->View(), window->QuotesTable().Quotes()->DefaultView());
    // The new layout's columns fit their texts and the caption counts its rows at once.
    EXPECT_TRUE(window->Caption().startsWith(QString::number(item.rows) + QStringLiteral(" - ")))
        << window->Caption().toStdString();
    TCustomRvsGrid& grid = window->Grid->DataGrid();
    for (int col = 0; col < grid.ColCount(); ++col)
      for (int row = 0; row < item.rows; ++row)
        EXPECT_GE(grid.ColumnByCell(col)->ActualWidth(),
                  grid.Measurer().TextWidth(grid.GetCellText({col, row})) + 8)
            << grid.ColumnByCell(col)->Mapping().toStdString() << " row " << row;
    TXmlDocument stored(QStringLiteral("Table"));
    window->SaveLayout(stored.DocumentElement(), lmTemplate);
    const TXmlNode mode = stored.DocumentElement().Child(QStringLiteral("Mode"));
    ASSERT_FALSE(mode.IsNull());
    EXPECT_EQ(mode.Text(), QString::fromLatin1(item.text));
    TfrBrowseQuotes* fresh = openFresh();
    ASSERT_NE(fresh, nullptr);
    fresh->LoadLayout(stored.DocumentElement(), lmTemplate);
    EXPECT_EQ(fresh->ModeIndex(), item.mode);
  }
}

// With the best quotes kept in view, a rebuild and a resize scroll the row between the sides
// to the middle of a grid too short for the book; without it the grid stays where it is.
// Enter starts nothing from the book.
TEST_F(QuotesWindow, KeepsTheBestQuotesInViewAndSwallowsEnter) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseQuotes* window = Open();
  ASSERT_NE(window, nullptr);
  const TQuotesTable& quotes = window->QuotesTable();
  fScreen.resize(900, 300);
  window->Frame()->SetBounds(TRect{0, 0, 600, 170});
  fScreen.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fScreen));
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  // Ten levels a side: twenty rows, the best two in the middle.
  window->SetKeepDepth(true);
  window->UpdateQuotes(true);
  QTest::qWait(20);
  ASSERT_EQ(quotes.Quotes()->Records()->Count(), 20);
  const auto bestShown = [&] {
    const TRect row = grid.GetActualRowBounds(quotes.BestIndex());
    const int height = window->Grid->viewport()->height();
    return row.Top >= grid.RowAxis().Lead && row.Bottom <= height;
  };
  EXPECT_GT(grid.Model().ViewportPosition().Y, 0);
  EXPECT_TRUE(bestShown()) << quotes.BestIndex();

  grid.Model().SetViewportPosition(TPoint{0, 0});
  window->Frame()->SetBounds(TRect{0, 0, 600, 160});
  QTest::qWait(20);
  EXPECT_TRUE(bestShown());

  window->SetBestInView(false);
  grid.Model().SetViewportPosition(TPoint{0, 0});
  window->UpdateQuotes(true);
  QTest::qWait(20);
  EXPECT_EQ(grid.Model().ViewportPosition().Y, 0);

  int started = 0;
  window->OnDefaultAction = [&started](bool) { ++started; };
  window->Grid->setFocus();
  QTest::keyClick(window->Grid, Qt::Key_Return);
  QTest::keyClick(window->Grid->viewport(), Qt::Key_Enter);
  EXPECT_EQ(started, 0);
  QTest::mouseDClick(window->Grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
  EXPECT_EQ(started, 1);
}

} // namespace

// Prices show the decimals the security trades in ("DECIMALS" 4), not the two of the price
// column's type: two levels a tick apart read apart in every price column.
TEST_F(QuotesWindow, PricesShowTheDecimalsOfTheSecurity) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseQuotes* window = Open();
  ASSERT_NE(window, nullptr);
  const TQuotesTable& quotes = window->QuotesTable();
  PlaceBid(92.5275, 1);
  PlaceBid(92.53, 1);
  ASSERT_TRUE(PumpUntil([&] {
    return quotes.BestPriceB() == 92.53 && quotes.Quotes()->Records()->Count() == 6;
  })) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  EXPECT_EQ(quotes.PriceDecimals(), 4);
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  for (const char* name : {"PRICE", "PRICEB"}) {
    const TPoint lower = CellOfLevel(window, name, 92.5275);
    const TPoint upper = CellOfLevel(window, name, 92.53);
    ASSERT_GE(lower.X, 0) << name;
    ASSERT_GE(upper.X, 0) << name;
    EXPECT_EQ(grid.GetCellText(lower), QStringLiteral("92.5275")) << name;
    EXPECT_EQ(grid.GetCellText(upper), QStringLiteral("92.5300")) << name;
  }
  const TPoint offer = CellOfLevel(window, "PRICES", 92.60);
  ASSERT_GE(offer.X, 0);
  EXPECT_EQ(grid.GetCellText(offer), QStringLiteral("92.6000"));
}

// The classic book reads buy side, central price, sell side from left to right; a layout's
// columns keep their order within a side but cannot leave it, and a layout naming none of
// the quotes columns (one of another mode) shows them all.
TEST_F(QuotesWindow, TheCentralPriceStandsBetweenTheSides) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  const auto mappings = [](TfrBrowseQuotes* window) {
    QStringList names;
    TCustomRvsGrid& grid = window->Grid->DataGrid();
    for (int col = 0; col < grid.ColCount(); ++col)
      names << grid.ColumnByCell(col)->Mapping();
    return names.join(u',').toStdString();
  };
  TfrBrowseQuotes* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->ModeIndex(), qmClassic);
  EXPECT_EQ(mappings(window), "SECBOARDB,SECCODEB,PRICEB,QUANTITYB,PRICE,QUANTITYS,PRICES,"
                              "SECCODES,SECBOARDS");

  // A column dragged out of its group goes back into it; one moved within its group stays.
  struct Move {
    const char* column;
    int to;
    const char* shown;
  };
  const Move moves[] = {
      {"QUANTITYS", 1,
       "SECBOARDB,SECCODEB,PRICEB,QUANTITYB,PRICE,QUANTITYS,PRICES,SECCODES,"
       "SECBOARDS"},
      {"PRICE", 0,
       "SECBOARDB,SECCODEB,PRICEB,QUANTITYB,PRICE,QUANTITYS,PRICES,SECCODES,"
       "SECBOARDS"},
      {"QUANTITYB", 0,
       "QUANTITYB,SECBOARDB,SECCODEB,PRICEB,PRICE,QUANTITYS,PRICES,SECCODES,"
       "SECBOARDS"},
      {"PRICEB", 8,
       "QUANTITYB,SECBOARDB,SECCODEB,PRICEB,PRICE,QUANTITYS,PRICES,SECCODES,"
       "SECBOARDS"},
  };
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  for (const Move& move : moves) {
    SCOPED_TRACE(move.column);
    TRvsGridColumn* column = grid.Columns().Find(QString::fromLatin1(move.column));
    ASSERT_NE(column, nullptr);
    column->SetIndex(move.to);
    ASSERT_TRUE(grid.OnColumnMoved);
    grid.OnColumnMoved(grid, move.to);
    EXPECT_EQ(mappings(window), move.shown);
  }

  struct Case {
    std::vector<const char*> layout;
    const char* shown;
  };
  const Case cases[] = {
      {{"PRICE", "QUANTITYS", "QUANTITYB", "PRICEB"}, "QUANTITYB,PRICEB,PRICE,QUANTITYS"},
      {{"QUANTITYS", "PRICE", "SECCODEB"}, "SECCODEB,PRICE,QUANTITYS"},
      {{"BUYSELL", "QUANTITY"},
       "SECBOARDB,SECCODEB,PRICEB,QUANTITYB,PRICE,QUANTITYS,PRICES,"
       "SECCODES,SECBOARDS"},
  };
  auto* action = dynamic_cast<TRvsBrowseAction*>(fOwner.FindComponent(QStringLiteral("actQuotes")));
  ASSERT_NE(action, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TXmlDocument layout(QStringLiteral("Table"));
    layout.DocumentElement().NeedChild(QStringLiteral("Mode")).SetText(QStringLiteral("Z-Mode"));
    TXmlNode columns = layout.DocumentElement().NeedChild(QStringLiteral("Columns"));
    for (const char* name : c.layout)
      columns.AppendChild(QStringLiteral("Column"))
          .SetAttribute(QStringLiteral("Name"), QString::fromLatin1(name));
    auto* fresh = dynamic_cast<TfrBrowseQuotes*>(
        fManager->AppendChild(&TfrBrowseQuotes::ClassInfo(), action->Prepare(), TXmlNode(), true));
    ASSERT_NE(fresh, nullptr);
    TRvsParams* params = fresh->BrowseContext()->GetParams();
    params->Put(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
    params->Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
    fresh->LoadLayout(layout.DocumentElement(), lmTemplate);
    fresh->Display();
    EXPECT_EQ(mappings(fresh), c.shown);
  }
}

// The content menu draws in bold the buy and sell actions that would trade against the quote
// under the current cell: on an offer the buy action, on a bid the sell action; an action not
// marked as a buy or sell action, and every action off a quote, stay as they are.
TEST_F(QuotesWindow, TheActionAgainstTheQuoteUnderTheCursorIsBold) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  const auto sideAction = [this](const char* name, const char* side) {
    auto* action = new TRvsContextAction(&fOwner);
    action->SetName(QString::fromLatin1(name));
    action->SetCaption(QString::fromLatin1(name));
    TRvsParams params;
    params.Add(QStringLiteral("BUYSELL"), Variant(QString::fromLatin1(side)));
    action->SetParams(params);
    return action;
  };
  TRvsContextAction* buy = sideAction("actBuy", "B");
  TRvsContextAction* sell = sideAction("actSell", "S");
  TRvsContextAction* other = sideAction("actOther", "B");
  auto* group = new TRvsActionGroup(&fOwner);
  group->Items()->Add(other, TRvsActionOptions{aoDefault});
  group->Items()->Add(buy, TRvsActionOptions{aoBuySell});
  group->Items()->Add(sell, TRvsActionOptions{aoBuySell});
  auto* action = new TRvsBrowseAction(&fOwner);
  action->SetName(QStringLiteral("actQuotesTrading"));
  action->SetCaption(QStringLiteral("Quotes"));
  action->SetStore(QStringLiteral("KQ"));
  action->SetTable(QStringLiteral("EXT_ORDERBOOK"));
  action->SetOptions({boNoLoadTable});
  action->SetActions(group);
  auto* window = dynamic_cast<TfrBrowseQuotes*>(
      fManager->AppendChild(&TfrBrowseQuotes::ClassInfo(), action->Prepare(), TXmlNode(), true));
  ASSERT_NE(window, nullptr);
  TRvsParams* params = window->BrowseContext()->GetParams();
  params->Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params->Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  window->Display();
  const auto boldOf = [window](const char* name) {
    for (QAction* item : window->ContentMenu->actions())
      if (item->text() == QString::fromLatin1(name))
        return item->font().bold() ? 1 : 0;
    return -1;
  };
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  struct Case {
    const char* column;
    double price;
    int buyBold, sellBold;
  };
  const Case cases[] = {
      {"QUANTITYS", 92.60, 1, 0}, // an offer: buy against it
      {"QUANTITYB", 92.40, 0, 1}, // a bid: sell against it
      {"PRICE", 92.40, 0, 1},     // the central price of a buy level
      {"QUANTITYS", 92.40, 0, 0}, // the empty sell side of a buy level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.price));
    const TPoint cell = CellOfLevel(window, c.column, c.price);
    ASSERT_GE(cell.X, 0);
    grid.MoveFocusTo(cell, true, 0);
    emit window->ContentMenu->aboutToShow();
    EXPECT_EQ(boldOf("actBuy"), c.buyBold);
    EXPECT_EQ(boldOf("actSell"), c.sellBold);
    // Not a buy or sell action: the default action's own bold, whatever the quote.
    EXPECT_EQ(boldOf("actOther"), 1);
  }
}

// The window's auction price provider over its store's securities: the security entering the
// closing auction rebuilds the book at once with the auction row at the closing price; a
// change of another security leaves the book alone.
TEST(QuotesWindowAuction, TheClosingAuctionOfTheSecurityShowsInTheBook) {
  InstallQtServices();
  quotes_test::TQuotesBook book;
  RvsStores()->Add(&book.store);
  book.Quote("B", "92.40", 15);
  book.Quote("S", "92.60", 10);
  TQuotesDesk desk;
  desk.screen.resize(900, 600);
  TfrBrowseQuotes* window = desk.Open();
  ASSERT_NE(window, nullptr);
  const TQuotesTable& quotes = window->QuotesTable();
  ASSERT_NE(window->AuctionProvider(), nullptr);
  EXPECT_TRUE(window->AuctionProvider()->UsesClosingPrice());
  EXPECT_EQ(window->AuctionProvider()->SecRow(), book.security);
  ASSERT_EQ(quotes.Quotes()->Records()->Count(), 2);
  EXPECT_EQ(quotes.AuctCount(), 0);

  TRvsRecord* other = book.secs->Records()->Records(1);
  other->Edit();
  other->SetDataN(QStringLiteral("TRADINGSTATUS"), Variant(QStringLiteral("E")));
  other->SetDataN(QStringLiteral("CLOSING_AUCTION_PRICE"), quotes_test::Fx("99.10"));
  other->Post();
  EXPECT_EQ(quotes.AuctCount(), 0);

  book.security->Edit();
  book.security->SetDataN(QStringLiteral("TRADINGSTATUS"), Variant(QStringLiteral("E")));
  book.security->SetDataN(QStringLiteral("CLOSING_AUCTION_PRICE"), quotes_test::Fx("92.50"));
  book.security->Post();
  EXPECT_EQ(quotes.AuctCount(), 1);
  EXPECT_DOUBLE_EQ(quotes.AuctPrice(), 92.5);
  // The auction row between the bid and the offer.
  ASSERT_EQ(quotes.Quotes()->Records()->Count(), 3);
  EXPECT_EQ(quotes.BuyAuctionRow(), 1);
  EXPECT_EQ(window->Grid->View()->Count(), 3);
}

// A layout naming an order (a table window's template applied to the book, say) loads the
// book's options all the same, with no error reported: the quotes table keeps its own order,
// and what the window then writes loads back as cleanly.
TEST(QuotesWindowLayout, AnOrderInTheLayoutLeavesTheBooksOwnAndLoadsTheRest) {
  InstallQtServices();
  quotes_test::TQuotesBook book;
  RvsStores()->Add(&book.store);
  book.Quote("B", "92.40", 15);
  book.Quote("S", "92.60", 10);
  TQuotesDesk desk;
  TfrBrowseQuotes* window = desk.Open();
  ASSERT_NE(window, nullptr);
  std::vector<QString> reported;
  SetLayoutErrorHandler(
      [&](const std::exception& error) { reported.push_back(QString::fromUtf8(error.what())); });
  const TXmlDocument layout = TXmlDocument::LoadFromString(
      QStringLiteral("<Quotes><Order>PRICE desc</Order><Reverse>true</Reverse>"
                     "<KeepDepth>true</KeepDepth></Quotes>"));
  window->LoadLayout(layout.DocumentElement(), lmTemplate);
  const bool reverse = window->Reverse();
  const bool keepDepth = window->KeepDepth();
  TXmlDocument stored(QStringLiteral("Quotes"));
  window->SaveLayout(stored.DocumentElement(), lmTemplate);
  window->SetReverse(false);
  window->LoadLayout(stored.DocumentElement(), lmTemplate);
  SetLayoutErrorHandler({});
  EXPECT_EQ(reported, std::vector<QString>());
  EXPECT_TRUE(reverse);
  EXPECT_TRUE(keepDepth);
  EXPECT_TRUE(window->Reverse());
  EXPECT_EQ(window->BrowseContext()->GetOrder(), QString());
  EXPECT_EQ(window->Grid->View(), window->QuotesTable().Quotes()->DefaultView());
}
