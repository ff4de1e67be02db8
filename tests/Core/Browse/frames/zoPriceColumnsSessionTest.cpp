// Prices as the table windows show them, over the session facade and the local exchange's
// currency market: a price of four decimals (the exchange's "PRICE fixed 9 dec=4", held in a
// currency column) reads with its four decimals in the ORDERS window and in the SECURITIES
// window's best bid, not rounded to the two of the column's type.
#include "Core/Browse/zoBaseBrowseFrame.h"

#include "Core/Desktop/zoMDI.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Core/Browse/frames/BrowseSessionFixture.h"
#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/support/JxtWorkerFixture.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

struct TPriceSession : TBrowseSessionFixture {
  TPriceSession() : TBrowseSessionFixture("prices") {}

  TfrBaseBrowse* Open(const QString& table) {
    return OpenBrowse(QStringLiteral("act") + table, table, table, {boLateBinding});
  }
};

// The grid cell of column `name` in the first row of the window's view for which `match`
// holds, or {-1, -1}.
template <class Match> TPoint CellOf(TfrBaseBrowse* window, const char* name, Match match) {
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  int col = -1;
  for (int c = 0; c < grid.ColCount(); ++c)
    if (grid.ColumnByCell(c)->Binding() &&
        grid.ColumnByCell(c)->Binding()->Name() == QLatin1String(name))
      col = c;
  if (col < 0)
    return {-1, -1};
  for (int row = 0; row < window->Grid->View()->Count(); ++row)
    if (match(grid.RecordOf(row)))
      return {col, row};
  return {-1, -1};
}

bool HoldsPrice(TRvsRecord* record, const char* column, const TFixed& price) {
  const Variant value = record->GetDataN(QString::fromLatin1(column));
  return !value.IsNull() && !value.IsEmpty() && VarToFixed(value) == price;
}

TEST(PriceColumnsSession, PricesReadWithTheirFourDecimals) {
  TPriceSession s;
  ASSERT_TRUE(s.Connect());
  s.manager->StartSessionTimer(50);
  TfrBaseBrowse* orders = s.Open(QStringLiteral("ORDERS"));
  TfrBaseBrowse* securities = s.Open(QStringLiteral("SECURITIES"));
  ASSERT_NE(orders, nullptr);
  ASSERT_NE(securities, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return orders->Grid->View()->Count() >= 6; }));
  ASSERT_TRUE(PumpUntil([&] { return securities->Grid->View()->Count() > 0; }));

  // A bid above the resting 92.40 and below the offer of 92.60: it rests as the best bid.
  const TFixed price(925275, 4);
  TRvsParams order;
  order.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  order.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  order.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  order.Add(QStringLiteral("PRICE"), VarFixedCreate(price));
  order.Add(QStringLiteral("QUANTITY"), Variant(3));
  order.Add(QStringLiteral("HIDDEN"), Variant(0));
  s.manager->Execute(QStringLiteral("ORDER"), &order, TTarvoJobDoneEvent(), 0, 0);

  const auto own = [&](TRvsRecord* record) { return HoldsPrice(record, "PRICE", price); };
  ASSERT_TRUE(PumpUntil([&] { return CellOf(orders, "PRICE", own).X >= 0; }));
  TCustomRvsGrid& ordersGrid = orders->Grid->DataGrid();
  EXPECT_EQ(ordersGrid.GetCellText(CellOf(orders, "PRICE", own)).toStdString(), "92.5275");
  // A resting order of whole ticks keeps its trailing zeros.
  const auto resting = [](TRvsRecord* record) {
    return HoldsPrice(record, "PRICE", TFixed(923500, 4));
  };
  ASSERT_GE(CellOf(orders, "PRICE", resting).X, 0);
  EXPECT_EQ(ordersGrid.GetCellText(CellOf(orders, "PRICE", resting)).toStdString(), "92.3500");

  const auto tom = [&](TRvsRecord* record) {
    return VarToStr(record->GetDataN(QStringLiteral("SECBOARD"))) == QLatin1String("CETS") &&
           VarToStr(record->GetDataN(QStringLiteral("SECCODE"))) == QLatin1String("USD000UTSTOM") &&
           HoldsPrice(record, "BID", price);
  };
  ASSERT_TRUE(PumpUntil([&] { return CellOf(securities, "BID", tom).X >= 0; }));
  TCustomRvsGrid& securitiesGrid = securities->Grid->DataGrid();
  EXPECT_EQ(securitiesGrid.GetCellText(CellOf(securities, "BID", tom)).toStdString(), "92.5275");
  EXPECT_EQ(securitiesGrid.GetCellText(CellOf(securities, "OFFER", tom)).toStdString(), "92.6000");
}

} // namespace
