#include "Currency/fqChildWindows.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Quotes/zoBrowseOrderbookFrame.h"
#include "Core/Quotes/zoBrowseQuotesFrame.h"
#include "Currency/fqBrowseNegdealbookFrame.h"
#include "Currency/fqBrowseOrderbookFrame.h"

void RegisterCurrencyChildWindows() {
  const TBaseChildClass& browse = TfrBaseBrowse::ClassInfo();
  // The edition's order book, with its quick order panel.
  RegisterChild(browse, QStringLiteral("Orderbook"), TfrBrowseOrderbookGV::ClassInfo());
  RegisterChild(browse, QStringLiteral("NegdealbookAgg"), TfrBrowseOrderbookGV::ClassInfo());
  // A desktop saves a book under the order books' kind: the codes there open it too.
  if (GetChildFactory(TfrBrowseOrderbook::ClassInfo().LayoutName) != nullptr)
    for (const char* code : {"Orderbook", "NegdealbookAgg"})
      RegisterChild(TfrBrowseOrderbook::ClassInfo(), QLatin1String(code),
                    TfrBrowseOrderbookGV::ClassInfo());
  RegisterChild(browse, QStringLiteral("Negdealbook"), TfrBrowseNegdealbookGV::ClassInfo());
}
