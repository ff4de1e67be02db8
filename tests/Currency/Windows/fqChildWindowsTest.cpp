// The window classes the currency edition's book actions open from a desktop.

#include "Currency/fqChildWindows.h"

#include "Currency/fqBrowseOrderbookFrame.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Quotes/zoBrowseOrderbookFrame.h"
#include "Core/Quotes/zoBrowseQuotesFrame.h"
#include "Currency/fqBrowseNegdealbookFrame.h"

#include <gtest/gtest.h>

namespace {

TEST(CurrencyChildWindows, BookActionsOpenTheirBookWindows) {
  ClearChildFactories();
  RegisterFactory(TfrBaseBrowse::ClassInfo());
  RegisterFactory(TfrBrowseQuotes::ClassInfo());
  RegisterFactory(TfrBrowseOrderbook::ClassInfo());
  RegisterFactory(TfrBrowseNegdealbook::ClassInfo());
  RegisterFactory(TfrBrowseNegdealbookGV::ClassInfo());
  const TBaseChildClass& browse = TfrBaseBrowse::ClassInfo();
  // Before the edition's registration a book action opens a plain table window.
  EXPECT_EQ(&GetChildClass(browse, QStringLiteral("Orderbook")), &browse);
  RegisterCurrencyChildWindows();
  const struct {
    const char* Code;
    const TBaseChildClass* Class;
  } cases[] = {
      {"Orderbook", &TfrBrowseOrderbookGV::ClassInfo()},
      {"NegdealbookAgg", &TfrBrowseOrderbookGV::ClassInfo()},
      {"Negdealbook", &TfrBrowseNegdealbookGV::ClassInfo()},
      {"Orders", &browse},
  };
  for (const auto& c : cases)
    EXPECT_EQ(&GetChildClass(browse, QLatin1String(c.Code)), c.Class) << c.Code;
  // A desktop's book, saved under the order books' kind, opens as the edition's too.
  EXPECT_EQ(&GetChildClass(TfrBrowseOrderbook::ClassInfo(), QStringLiteral("Orderbook")),
            &TfrBrowseOrderbookGV::ClassInfo());
  // A second registration keeps the classes.
  RegisterCurrencyChildWindows();
  EXPECT_EQ(&GetChildClass(browse, QStringLiteral("Negdealbook")),
            &TfrBrowseNegdealbookGV::ClassInfo());
  ClearChildFactories();
}

} // namespace
