#include "Currency/fqChildWindows.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Quotes/zoBrowseOrderbookFrame.h"
#include "Core/Quotes/zoBrowseQuotesFrame.h"
#include "Currency/fqBrowseNegdealbookFrame.h"

void RegisterCurrencyChildWindows() {
  const TBaseChildClass& browse = TfrBaseBrowse::ClassInfo();
  RegisterChild(browse, QStringLiteral("Orderbook"), TfrBrowseOrderbook::ClassInfo());
  RegisterChild(browse, QStringLiteral("NegdealbookAgg"), TfrBrowseOrderbook::ClassInfo());
  RegisterChild(browse, QStringLiteral("Negdealbook"), TfrBrowseNegdealbookGV::ClassInfo());
}
