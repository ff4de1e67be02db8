#include "Currency/fqChildWindows.h"

#include "Core/zoBaseBrowseFrame.h"
#include "Core/zoBaseChildFrame.h"
#include "Core/zoBrowseOrderbookFrame.h"
#include "Core/zoBrowseQuotesFrame.h"

void RegisterCurrencyChildWindows() {
  const TBaseChildClass& browse = TfrBaseBrowse::ClassInfo();
  RegisterChild(browse, QStringLiteral("Orderbook"), TfrBrowseOrderbook::ClassInfo());
  RegisterChild(browse, QStringLiteral("NegdealbookAgg"), TfrBrowseOrderbook::ClassInfo());
  RegisterChild(browse, QStringLiteral("Negdealbook"), TfrBrowseQuotes::ClassInfo());
}
