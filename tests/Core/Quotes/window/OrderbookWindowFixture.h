#pragma once
// The order-book window's fixture: the quotes window's desktop and session over the local
// exchange's book of USD000UTSTOM on CETS, with the order-book window registered.

#include "tests/Core/Quotes/window/QuotesWindowFixture.h"

#include "Core/Quotes/zoBrowseOrderbookFrame.h"

#include <QTest>
#include <memory>

namespace quotes_test {

class OrderbookWindow : public QuotesWindow {
 protected:
  using QuotesWindow::QuotesWindow;

  void SetUp() override {
    QuotesWindow::SetUp();
    RegisterFactory(TfrBrowseOrderbook::ClassInfo());
  }

  TfrBrowseOrderbook* OpenOrderbook() {
    return OpenWindow<TfrBrowseOrderbook>("actOrderbook", "Order book");
  }

  // Clicks the middle of a cell, scrolling its column in first.
  static void ClickCell(TfrBrowseOrderbook* window, TPoint cell) {
    TCustomRvsGrid& grid = window->Grid->DataGrid();
    grid.MoveFocusTo(TPoint{cell.X, 0}, true, 0);
    QTest::qWait(20);
    const TRect bounds = grid.GetActualCellBounds(cell);
    QTest::mouseClick(window->Grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((bounds.Left + bounds.Right) / 2, (bounds.Top + bounds.Bottom) / 2));
  }

  // The parameters of an order on `side` taking the current quote's values.
  static std::unique_ptr<TRvsParams> OrderParams(const char* side) {
    auto params = std::make_unique<TRvsParams>();
    params->Add(QStringLiteral("BUYSELL"), Variant(QString::fromLatin1(side)));
    params->Add(QStringLiteral("PRICE"), Variant(QStringLiteral("%PRICE")));
    params->Add(QStringLiteral("QUANTITY"), Variant(QStringLiteral("%QUANTITY")));
    params->Add(QStringLiteral("ORDERVALUE"), Variant(QStringLiteral("")));
    return params;
  }
};

} // namespace quotes_test
