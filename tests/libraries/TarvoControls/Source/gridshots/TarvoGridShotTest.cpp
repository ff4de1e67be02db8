// The grid as a user sees it: an order list with a header of wrapped captions, striped rows,
// a selection, check boxes, two sort keys and a combo button; and the same with a tiny header.

#include "libraries/TarvoControls/Source/TarvoGridPainter.h"
#include "libraries/TarvoControls/Source/TarvoGridPresentation.h"
#include "tests/support/MarkedGrid.h"
#include "tests/support/Screenshot.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Builds a seven-column order grid inside its view, takes a picture of it and probes a few pixels
// for the row, selection and focus colours. OrdersWindow does the whole setup in its constructor
// and takes only the header options, so both tests share the same data, marks and focus.
const QStringList kSecurities = {QStringLiteral("USD000UTSTOM"), QStringLiteral("EUR_RUB__TOM"),
                                 QStringLiteral("CNYRUB_TOM"), QStringLiteral("USD000000TOD")};

// The text depends on the cell alone, so each repaint gives the same words. Row 5 reads 4711185,
// 10:12:35, EUR_RUB__TOM, Buy, 95.2565, 6000, Matched; padding turns row 9's 63 % 60 = 3 seconds
// into 03.
QString CellText(TPoint cell) {
  const int row = cell.Y;
  switch (cell.X) {
  case 0:
    return QString::number(4711000 + row * 37);
  case 1:
    return QStringLiteral("10:%1:%2")
        .arg(12 + row / 60, 2, 10, QLatin1Char('0'))
        .arg(row * 7 % 60, 2, 10, QLatin1Char('0'));
  case 2:
    return kSecurities[row % kSecurities.size()];
  case 3:
    return row % 3 == 0 ? QStringLiteral("Sell") : QStringLiteral("Buy");
  case 4:
    return QStringLiteral("%1.%2")
        .arg(90 + row % 7)
        .arg(2500 + row * 13 % 1000, 4, 10, QLatin1Char('0'));
  case 5:
    return QString::number(1000 * (1 + row % 9));
  default:
    return row % 4 == 1 ? QStringLiteral("Matched") : QStringLiteral("Active");
  }
}

struct OrdersWindow {
  // Points into the grid that view owns; it is taken before the move and is good only while view
  // lives.
  tt_test::TMarkedGrid* grid = nullptr;
  std::unique_ptr<TTarvoGridPresentation> view;

  explicit OrdersWindow(TVornHeaderOptions header) {
    auto owned = std::make_unique<tt_test::TMarkedGrid>();
    grid = owned.get();
    view = std::make_unique<TTarvoGridPresentation>(nullptr, std::move(owned));
    // The parentheses matter: & binds tighter than |, so without them the mask would touch only
    // the check box bit and a vgoHideFocus already set would stay.
    grid->SetOptions(
        (grid->Options() | GridOptionBit(vgoMultiSelect) | GridOptionBit(vgoCheckboxes)) &
        ~GridOptionBit(vgoHideFocus));
    grid->SetHiliteStep(2);
    grid->Header().SetOptions(header);
    grid->OnColComboActive = [](TCustomVornGrid&, int col, bool& active) { active = col == 2; };
    grid->LaunchLayout();
    // A column's position here is the number that CellText switches on, and the sort keys, the
    // combo and the focus use it too, so an entry added in the middle shifts them all.
    const struct {
      const char* caption;
      int width;
      TColumnAlignment alignment;
    } columns[] = {{"Order number", 96, caRight},  {"Time", 64, caCenter},
                   {"Security code", 110, caLeft}, {"Side", 44, caCenter},
                   {"Price", 70, caRight},         {"Quantity in lots", 78, caRight},
                   {"Status", 70, caLeft}};
    for (const auto& column : columns) {
      TVornGridColumn* added = grid->Columns().Add();
      added->SetCaption(QString::fromLatin1(column.caption));
      added->SetWidth(column.width);
      added->SetAlignment(column.alignment);
    }
    static_cast<tt_test::TSortedColumn*>(grid->Columns().Items(2))->Sort = 1;
    static_cast<tt_test::TSortedColumn*>(grid->Columns().Items(1))->Sort = -2;
    grid->FinishLayout();
    grid->OnRenderCell = [](TCustomVornGrid& sender, ICanvas& canvas, const TRect& rect,
                            TPoint cell, TTarvoDrawStates) {
      TRect text = rect;
      text.Inflate(-3, 0);
      canvas.TextOut(text, CellText(cell), sender.ColumnByCell(cell.X)->ActualAlign());
    };
    grid->SetupRows(24, false);
    grid->Selection.Rows = {5, 6, 7};
    grid->Checks.Rows = {1, 6, 9};
    grid->MoveFocusTo({2, 6}, false, 0);
    view->resize(grid->ColumnAxis().Extent + 24, 380);
    view->setFocus();
  }
};

TEST(GridShots, OrdersWithWrappedHeaderSelectionChecksAndTwoSortKeys) {
  OrdersWindow window(HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoWordWrap) |
                      HeaderOptionBit(vhoCombobox));
  TCustomVornGrid& grid = *window.grid;
  window.view->activateWindow();
  const QImage shot = tt_test::Screenshot(*window.view, QStringLiteral("grid-orders"));
  ASSERT_FALSE(shot.isNull());
  EXPECT_GT(grid.RowAxis().Lead, grid.GetEffectiveRowHeight() + 6) << "wrapped captions";
  // Cell bounds count from the viewport but the picture covers the whole view, so each probe adds
  // the viewport's offset within it.
  const QPoint origin = window.view->viewport()->mapTo(window.view.get(), QPoint(0, 0));
  const auto pixel = [&](TPoint cell, int dx, int dy) {
    // Two pixels in from the right edge misses the text, which OnRenderCell insets by three.
    const TRect rect = grid.GetActualCellBounds(cell);
    return QColor(shot.pixel(origin + QPoint(rect.Right - dx, rect.Top + dy))).rgb() & 0xFFFFFF;
  };
  EXPECT_EQ(pixel({6, 0}, 2, 1), 0xFFFFFFu);
  EXPECT_EQ(pixel({6, 2}, 2, 1), 0xE9E9E9u) << "stripe";
  // The expected tint is the even mix of the row's colour and 0xAAD5FF, rounded down: on white,
  // (0xAA + 0xFF) / 2 = 0xD4 and (0xD5 + 0xFF) / 2 = 0xEA.
  EXPECT_EQ(pixel({6, 7}, 2, 1), 0xD4EAFFu) << "selected";
  EXPECT_EQ(pixel({6, 5}, 2, 1), 0xC9DFF4u) << "selected stripe";
  EXPECT_EQ(pixel({2, 6}, 2, 1), 0x5DA9F2u) << "the focused cell";
}

TEST(GridShots, OrdersWithATinyHeader) {
  OrdersWindow window(HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoTinySize) |
                      HeaderOptionBit(vhoCombobox));
  // The header's height is already settled by the constructor, before the view is shown.
  EXPECT_EQ(window.grid->RowAxis().Lead, 5);
  const QImage shot = tt_test::Screenshot(*window.view, QStringLiteral("grid-orders-tiny-header"));
  ASSERT_FALSE(shot.isNull());
}

} // namespace
