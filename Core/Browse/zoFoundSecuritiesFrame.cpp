/*
 * Keeps the table that maps a market type to its search result window, and registers one renderer
 * under two names for the location column. The table holds guarded pointers and owns no window.
 */
#include "Core/Browse/zoFoundSecuritiesFrame.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

void TQmvLocationRenderer::Adjust(int& width) {
  width = kWidth;
}

bool TQmvLocationRenderer::Render(ICanvas& /*canvas*/, TRvsColumn* /*column*/, TRvsRecord* row,
                                  TRect& /*bounds*/) {
  // False for a missing record or table as well as for a table without the column.
  if (row == nullptr || row->Table() == nullptr)
    return false;
  return row->Table()->Columns()->FindColumn(QStringLiteral("LOCATION")) != nullptr;
}

void RegisterFoundSecuritiesRenderers() {
  RegisterRenderer(QStringLiteral("QmvLocation"), MakeInterface<TQmvLocationRenderer>());
  RegisterRenderer(QStringLiteral("SearchRowLocation"), MakeInterface<TQmvLocationRenderer>());
}

TFoundSecuritiesInstances& TFoundSecuritiesInstances::Instance() {
  static TFoundSecuritiesInstances instances;
  return instances;
}

QObject* TFoundSecuritiesInstances::Find(TRvsMarketType market) const {
  // As an unsigned index a negative market would become very large, so this one comparison covers
  // both ends of the array.
  if (std::size_t(market) >= fWindows.size())
    return nullptr;
  return fWindows[market].data();
}

void TFoundSecuritiesInstances::Register(TRvsMarketType market, QObject* window) {
  if (std::size_t(market) < fWindows.size())
    fWindows[market] = window;
}

void TFoundSecuritiesInstances::Unregister(TRvsMarketType market, const QObject* window) {
  // If a second window has replaced the first under a market, the first one's later destruction
  // leaves the second registered.
  if (std::size_t(market) < fWindows.size() && fWindows[market] == window)
    fWindows[market] = nullptr;
}
