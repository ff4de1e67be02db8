// The quote cells as the grid paints them, over the book of USD000UTSTOM on CETS that the
// local exchange fills: buy and sell areas in the browse action's "BuyOrders" and
// "SellOrders", an own order's level in "MyOrders", the grid's own colours where the areas are
// not highlighted; the arrow beside a best price that moved, with the text past it. Over a
// hand-made book: a crossed row in "Matching", a waiting bid in "Activation", the price cells
// of the auction's level in "FixingPrice".

#include "tests/Core/Quotes/window/QuotesWindowFixture.h"

#include "libraries/Rvs/Source/Grid/RvsStylers.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "tests/Core/Quotes/QuotesBook.h"
#include "tests/Core/Quotes/window/QuoteColours.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace quotes_test;

namespace {

// The grid's picture once it has repainted.
QImage Shot(TfrBrowseQuotes* window) {
  window->Grid->viewport()->update();
  QTest::qWait(30);
  return window->Grid->viewport()->grab().toImage();
}

class QuoteCellColours : public QuotesWindow {
 protected:
  void SetUp() override {
    QuotesWindow::SetUp();
    // The own-order columns of the book, which the session fills for a trader.
    RegisterOwnOrderColumns();
  }
  void TearDown() override {
    TRvsStyledAction::RegisterStyler(skBrowse, {});
    QuotesWindow::TearDown();
  }

  // The quotes window over the book through a browse action with the order book's colour
  // styles (back colours only, as the edition describes them).
  TfrBrowseQuotes* OpenColoured() {
    TTarvoColorsCollection colors;
    FillBookColours(colors);
    return OpenBookWindow<TfrBrowseQuotes>(*fManager, fOwner, "actColouredQuotes", "Quotes",
                                           &colors);
  }

  // The book with an own bid at 92.50 on a desktop wide enough for both sides; the focus
  // rests on the last row's first cell, which no check samples.
  TfrBrowseQuotes* ShowBookWithOwnBid() {
    TfrBrowseQuotes* window = OpenColoured();
    if (window == nullptr)
      return nullptr;
    if (!ShowFramed(window, 1000, 400))
      return nullptr;
    PlaceBid(92.5, 3);
    const TQuotesTable& quotes = window->QuotesTable();
    const auto ownBidShown = [&] {
      if (!quotes.HasPriceB() || quotes.BestPriceB() != 92.5 || quotes.BestRecNoB() < 0)
        return false;
      TRvsRecord* best = quotes.Source()->Records()->GetItem(quotes.BestRecNoB());
      return !best->GetIsNullN(QStringLiteral("MYORDERS"));
    };
    if (!PumpUntil(ownBidShown))
      return nullptr;
    TCustomRvsGrid& grid = window->Grid->DataGrid();
    grid.MoveFocusTo(TPoint{0, grid.RowCount() - 1}, true, 0);
    return window;
  }

  // The background of the cell of column `name` in the row of the level priced `price`: a
  // pixel inside the cell's top left corner, away from its text and the grid's lines.
  static QColor Background(TfrBrowseQuotes* window, const QImage& shot, const char* name,
                           double price) {
    const TPoint cell = CellOfLevel(window, name, price);
    if (cell.X < 0)
      return QColor();
    const TRect bounds = window->Grid->DataGrid().GetActualCellBounds(cell);
    return shot.pixelColor(bounds.Left + 2, bounds.Top + 2);
  }
};

TEST_F(QuoteCellColours, BuySellAndOwnLevelsTakeTheirStyles) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseQuotes* window = ShowBookWithOwnBid();
  ASSERT_NE(window, nullptr) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  ASSERT_EQ(window->ModeIndex(), qmClassic);
  const QColor plain(QColor::fromRgba(window->Grid->DataGrid().Color()));
  const QColor buy(QColor::fromRgba(kBuyOrdersBack));
  const QColor sell(QColor::fromRgba(kSellOrdersBack));
  const QColor own(QColor::fromRgba(kMyOrdersBack));

  // Highlighted areas: a bid's side and central price in "BuyOrders", an offer's in
  // "SellOrders", the other side's columns of either row in the grid's colour; the own bid's
  // cells in "MyOrders".
  struct Case {
    const char* column;
    double price;
    QColor highlighted;
    QColor plain; // with AreaHilight off
  };
  const Case cases[] = {
      {"QUANTITYB", 92.40, buy, plain},   {"PRICE", 92.40, buy, plain},
      {"QUANTITYS", 92.40, plain, plain}, {"QUANTITYS", 92.60, sell, plain},
      {"PRICE", 92.65, sell, plain},      {"QUANTITYB", 92.60, plain, plain},
      {"QUANTITYB", 92.50, own, own},     {"PRICE", 92.50, own, own},
  };
  const QImage shot = Shot(window);
  for (const Case& c : cases)
    EXPECT_EQ(Background(window, shot, c.column, c.price), c.highlighted)
        << c.column << " " << c.price;

  window->SetAreaHilight(false);
  const QImage unhighlighted = Shot(window);
  for (const Case& c : cases)
    EXPECT_EQ(Background(window, unhighlighted, c.column, c.price), c.plain)
        << c.column << " " << c.price << " without area highlighting";

  // On a pressed row a style's fill is tinted with the selection colour; the focused cell
  // shows the focus colour.
  window->SetAreaHilight(true);
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  grid.SetOptions(grid.Options() | GridOptionBit(vgoRowHilight));
  const TPoint bid = CellOfLevel(window, "QUANTITYB", 92.40);
  ASSERT_GE(bid.X, 1);
  grid.MoveFocusTo(TPoint{bid.X - 1, bid.Y}, true, 0);
  window->Grid->setFocus();
  const QImage pressed = Shot(window);
  EXPECT_EQ(Background(window, pressed, "QUANTITYB", 92.40),
            QColor::fromRgba(MixColors(kBuyOrdersBack, grid.Colors().SelectionBack())));
  const TRect focused = grid.GetActualCellBounds(TPoint{bid.X - 1, bid.Y});
  EXPECT_EQ(pressed.pixelColor(focused.Left + 2, focused.Top + 2),
            QColor::fromRgba(grid.Colors().FocusCellBack()));
}

// A window whose browse action makes a styler takes the styler's colours, which hold the
// user's changes over the action's.
TEST_F(QuoteCellColours, TheStylersColoursWin) {
  RegisterActionStylers();
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseQuotes* window = ShowBookWithOwnBid();
  ASSERT_NE(window, nullptr) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  auto* styler = dynamic_cast<TTarvoCustomStyler*>(window->BrowseContext()->GetStyler());
  ASSERT_NE(styler, nullptr);
  TTarvoCustomColors* entry = styler->Styles().Items().Find(QStringLiteral("SellOrders"));
  ASSERT_NE(entry, nullptr);
  constexpr TAlphaColor kChanged = 0xFFFFE0A0;
  entry->SetBackColor(kChanged);
  const QImage shot = Shot(window);
  EXPECT_EQ(Background(window, shot, "QUANTITYS", 92.60), QColor::fromRgba(kChanged));
  EXPECT_EQ(Background(window, shot, "QUANTITYB", 92.40), QColor::fromRgba(kBuyOrdersBack));
}

} // namespace

namespace {

// The arrow beside a best bid that just rose: the price's text is drawn past it (shown with
// the price column aligned left, where the text would otherwise start under the arrow), and
// a grid that skips rendering draws no arrow.
TEST_F(QuotesWindow, TheBestPriceArrowPushesTheTextAsideAndIsSkippedWithRendering) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseQuotes* window = Open();
  ASSERT_NE(window, nullptr);
  const TQuotesTable& quotes = window->QuotesTable();
  ASSERT_TRUE(ShowFramed(window, 1000, 400));
  PlaceBid(92.45, 2);
  ASSERT_TRUE(PumpUntil([&] { return quotes.BestPriceB() == 92.45 && quotes.BestChangeB() > 0; }));
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  const TPoint best = CellOfLevel(window, "PRICE", 92.45);
  ASSERT_GE(best.X, 0);
  ASSERT_EQ(BestPriceArrow(quotes, quotes.QuotesPrice(), best.Y), 1);
  grid.ColumnByCell(best.X)->SetAlignment(caLeft);
  grid.MoveFocusTo(TPoint{0, grid.RowCount() - 1}, true, 0);

  const TRect cell = grid.GetActualCellBounds(best);
  const QString text = grid.GetCellText(best);
  // Where the arrow goes: 4 pixels and its own 8 left of where a right-aligned text begins.
  const int arrowLeft = cell.Right - grid.Measurer().TextWidth(text) - 4 - 8;
  ASSERT_GT(arrowLeft, cell.Left + 4) << "the column leaves room before the arrow";
  const int arrowTop = (cell.Top + cell.Bottom - 8) / 2;
  const QColor back = QColor::fromRgba(grid.Color());
  // The columns of the cell (its own lines left out) holding pixels other than the background,
  // outside the arrow's square and inside it.
  const auto inked = [&](const QImage& shot, bool inArrow) {
    std::vector<int> xs;
    for (int x = cell.Left; x < cell.Right - 1; ++x)
      for (int y = cell.Top; y < cell.Bottom - 1; ++y) {
        const bool arrow = x >= arrowLeft && x < arrowLeft + 8 && y >= arrowTop && y < arrowTop + 8;
        if (arrow == inArrow && shot.pixelColor(x, y) != back) {
          xs.push_back(x);
          break;
        }
      }
    return xs;
  };
  const QImage shot = Shot(window);
  const std::vector<int> textColumns = inked(shot, false);
  ASSERT_FALSE(textColumns.empty());
  EXPECT_GE(textColumns.front(), arrowLeft + 8)
      << "the text starts at " << textColumns.front() << ", the arrow ends at " << arrowLeft + 8;
  EXPECT_FALSE(inked(shot, true).empty()) << "the arrow is drawn";

  // Aligned right again, the text keeps clear of the arrow's square.
  grid.ColumnByCell(best.X)->SetAlignment(caDefault);
  EXPECT_FALSE(inked(Shot(window), true).empty()) << "the arrow is drawn";
  grid.SetOptionsEx(RvsGridOptionBit(egoSkipRendering));
  const QImage skipped = Shot(window);
  EXPECT_TRUE(inked(skipped, true).empty()) << "no arrow while rendering is skipped";
  EXPECT_FALSE(inked(skipped, false).empty()) << "the price is still shown";
}

} // namespace

namespace {

// A crossed row, a bid waiting for its activation and the closing auction's price, over a
// hand-made book: the crossed row in "Matching" over the side colours, the waiting bid in
// "Activation", the price cells of the auction's level in "FixingPrice" over both.
TEST(QuoteCellColoursOfAHandMadeBook, CrossedRowsActivationAndTheFixingPrice) {
  constexpr TAlphaColor kActivationBack = 0xFFC0C0FF;
  InstallQtServices();
  quotes_test::TQuotesBook book;
  RvsStores()->Add(&book.store);
  book.Quote("B", "92.50", 10);
  book.Quote("S", "92.50", 7);
  AwaitingActivation(book.Quote("B", "92.40", 15));
  book.Quote("S", "92.70", 20);
  TQuotesDesk desk;
  // Wide enough for every column of the book on both sides.
  desk.screen.resize(2600, 400);
  TTarvoColorsCollection colors;
  FillBookColours(colors);
  TTarvoCustomColors& activation = colors.Add();
  activation.SetName(QStringLiteral("Activation"));
  activation.SetAvailable(Bit(tcvBackColor));
  activation.SetBackColor(kActivationBack);
  activation.SetSpecified(Bit(tcvBackColor));
  TfrBrowseQuotes* window = desk.Open(&colors);
  ASSERT_NE(window, nullptr);
  book.security->Edit();
  book.security->SetDataN(QStringLiteral("TRADINGSTATUS"), Variant(QStringLiteral("E")));
  book.security->SetDataN(QStringLiteral("CLOSING_AUCTION_PRICE"), quotes_test::Fx("92.40"));
  book.security->Post();
  const TQuotesTable& quotes = window->QuotesTable();
  ASSERT_EQ(quotes.AuctCount(), 1);
  ASSERT_TRUE(quotes.RangesCrossed());
  window->Frame()->SetBounds(TRect{0, 0, 2580, 380});
  desk.screen.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk.screen));
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  grid.MoveFocusTo(TPoint{0, grid.RowCount() - 1}, true, 0);
  const QImage shot = Shot(window);
  struct Case {
    const char* column;
    double price;
    TAlphaColor back;
  };
  const Case cases[] = {
      {"QUANTITYB", 92.50, kMatchingBack},   {"PRICE", 92.50, kMatchingBack},
      {"QUANTITYS", 92.50, kMatchingBack},   {"QUANTITYB", 92.40, kActivationBack},
      {"PRICE", 92.40, kFixingPriceBack},    {"PRICEB", 92.40, kFixingPriceBack},
      {"QUANTITYS", 92.70, kSellOrdersBack}, {"PRICE", 92.70, kSellOrdersBack},
  };
  for (const Case& c : cases) {
    const TPoint cell = CellOfLevel(window, c.column, c.price);
    ASSERT_GE(cell.X, 0) << c.column << " " << c.price;
    const TRect bounds = grid.GetActualCellBounds(cell);
    EXPECT_EQ(shot.pixelColor(bounds.Left + 2, bounds.Top + 2), QColor::fromRgba(c.back))
        << c.column << " " << c.price;
  }
}

} // namespace
