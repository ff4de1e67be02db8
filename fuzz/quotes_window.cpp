// The quotes window's and the order-book window's own element of a desktop, layout or
// template file loaded into a real window on an offscreen desktop over a small order book:
// the book's options (mode, sell side on top, best quotes in view, coloured areas, each side
// filled up to the depth), the window's parameters (the book's depth among them) and the
// order book's security strips, in each layout mode. The book is rebuilt with what loaded;
// the element the window then writes loads back to the same options. Nothing may escape but
// the loader's own errors.
//
// Input: one selector byte (bits 0-1: the layout mode: complete, template, last used; bit 2:
// the order-book window instead of the quotes window; bit 3: the desktop drawn after the
// load), then the XML element.

#include "fuzz/FuzzSupport.h"
#include "fuzz/OffscreenDesk.h"

#include "tests/Core/Quotes/QuotesBook.h"

#include "Core/Quotes/zoBrowseOrderbookFrame.h"
#include "Core/Quotes/zoBrowseQuotesFrame.h"
#include "Core/Quotes/zoSecInfoFrame.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <cstdio>

namespace {

using quotes_test::Chars;
using quotes_test::Fx;

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// What the element sets in a window, compared after it is written and loaded back.
struct TBookOptions {
  TQuotesMode Mode = qmClassic;
  bool Reverse = false;
  bool BestInView = false;
  bool AreaHilight = false;
  bool KeepDepth = false;
  int Depth = -1;
  // The order book's strips: shown, and the item each stands on (an item outside the list
  // stands for the first one).
  bool Strips[2] = {false, false};
  int Items[2] = {0, 0};

  bool operator==(const TBookOptions&) const = default;
};

int ItemOf(TfrSecInfo* strip) {
  const int index = strip->InfoIndex();
  return index >= 0 && index < strip->GetInfoItems().size() ? index : 0;
}

TBookOptions OptionsOf(TfrBrowseQuotes& window) {
  TBookOptions options;
  options.Mode = window.ModeIndex();
  options.Reverse = window.Reverse();
  options.BestInView = window.BestInView();
  options.AreaHilight = window.AreaHilight();
  options.KeepDepth = window.KeepDepth();
  options.Depth = window.GetDepth();
  if (auto* book = dynamic_cast<TfrBrowseOrderbook*>(&window)) {
    TfrSecInfo* strips[] = {book->frmPriceInfo, book->frmDepthInfo};
    for (int i = 0; i < 2; ++i) {
      options.Strips[i] = !strips[i]->isHidden();
      options.Items[i] = ItemOf(strips[i]);
    }
  }
  return options;
}

// One desktop with a quotes window and an order-book window over a small book of
// USD000UTSTOM on CETS, for the whole run.
struct TDesk : fuzz::TOffscreenDesk {
  TfrBrowseQuotes* Quotes = nullptr;
  TfrBrowseOrderbook* Orderbook = nullptr;

  TDesk() : TOffscreenDesk(S("KQ")) {
    RegisterFixedVariantType();
    RegisterFactory(TfrBrowseQuotes::ClassInfo());
    RegisterFactory(TfrBrowseOrderbook::ClassInfo());
    // The securities with the columns of both strips' items.
    TRvsTable* securities = Store->Tables()->Add(S("SECURITIES"));
    quotes_test::SecuritiesColumns(securities);
    for (const char* name : {"LAST", "CHANGE", "WAPRICE"})
      securities->Columns()->Add(S(name), dtFixed)->SetDecimals(4);
    for (const char* name : {"BIDDEPTHT", "OFFERDEPTHT", "NUMBIDS", "NUMOFFERS"})
      securities->Columns()->Add(S(name), dtInt64);
    securities->Insert({S("CETS"), S("USD000UTSTOM"), 1000, S("N"), Variant(), Fx("92.5000"),
                        Fx("0.1000"), Fx("92.4500"), 25, 30, 2, 3});
    TRvsTable* book = Store->Tables()->Add(S("EXT_ORDERBOOK"));
    Chars(book, "SECBOARD", 4);
    Chars(book, "SECCODE", 12);
    Chars(book, "BUYSELL", 1);
    book->Columns()->Add(S("PRICE"), dtFixed)->SetDecimals(4);
    book->Columns()->Add(S("QUANTITY"), dtInt64);
    const std::pair<const char*, const char*> quotes[] = {
        {"B", "92.4000"}, {"B", "92.3500"}, {"B", "92.1000"}, {"S", "92.6000"}, {"S", "92.7500"}};
    int64_t lots = 5;
    for (const auto& [side, price] : quotes)
      book->Insert({S("CETS"), S("USD000UTSTOM"), S(side), Fx(price), Variant(lots++)});
    Quotes = Open<TfrBrowseQuotes>("actQuotes", "Quotes");
    Orderbook = Open<TfrBrowseOrderbook>("actOrderbook", "Order book");
    // The book's own depth, as a window shows it after the server's view had one.
    if (Orderbook != nullptr)
      for (const auto& [name, value] :
           {std::pair{"DEPTH", Variant(5)}, {"FORCEFLAG", Variant(S("Y"))}})
        Orderbook->BrowseContext()->GetParams()->Add(S(name), value)->SetVisible(false);
  }
  template <class TWindow> TWindow* Open(const char* name, const char* caption) {
    TRvsBrowseAction* action = Action(S(name), S(caption), S("EXT_ORDERBOOK"));
    action->SetOptions({boNoLoadTable});
    auto* window = dynamic_cast<TWindow*>(
        Manager->AppendChild(&TWindow::ClassInfo(), action->Prepare(), TXmlNode(), true));
    if (window == nullptr)
      return nullptr;
    TRvsParams* params = window->BrowseContext()->GetParams();
    params->Add(S("SECBOARD"), Variant(S("CETS")));
    params->Add(S("SECCODE"), Variant(S("USD000UTSTOM")));
    window->Display();
    return window;
  }
};

TDesk* gDesk = nullptr;
// The error the window's load reported last (a window takes what it can of its element and
// reports the rest); empty when the load went through.
QString gLayoutError;

} // namespace

// The application, the desktop and the windows are made before the first input, and drawn
// once, so that what the window system and the fonts keep for the process is not counted as
// an input's leak.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::MakeOffscreenDesk(argc, argv, gDesk);
  SetLayoutErrorHandler(
      [](const std::exception& error) { gLayoutError = QString::fromUtf8(error.what()); });
  if (gDesk->Quotes != nullptr && gDesk->Orderbook != nullptr) {
    gDesk->Screen.show();
    gDesk->Orderbook->frmPriceInfo->show();
    gDesk->Orderbook->frmDepthInfo->show();
    gDesk->Screen.grab();
    gDesk->Orderbook->frmPriceInfo->hide();
    gDesk->Orderbook->frmDepthInfo->hide();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gDesk == nullptr || gDesk->Quotes == nullptr || gDesk->Orderbook == nullptr)
    return 0;
  TDesk& desk = *gDesk;
  const fuzz::TInput input(data, size);
  const TLayoutMode mode = TLayoutMode((input.Selector & 3) % 3);
  TfrBrowseQuotes& window =
      (input.Selector & 4) != 0 ? *static_cast<TfrBrowseQuotes*>(desk.Orderbook) : *desk.Quotes;
  TXmlDocument document;
  try {
    document = TXmlDocument::LoadFromBytes(QByteArrayView(input.Data, qsizetype(input.Size)));
  } catch (const Exception&) {
    return 0;
  }
  try {
    window.LoadLayout(document.DocumentElement(), mode);
  } catch (const Exception&) {
    return 0;
  }
  window.RequestUpdate();
  window.UpdateQuotes(true);
  fuzz::Expect(window.QuotesTable().Quotes() != nullptr, "the book has no quotes table");
  if ((input.Selector & 8) != 0)
    desk.Screen.grab();
  const TBookOptions loaded = OptionsOf(window);
  TXmlDocument saved(window.Class().LayoutName);
  window.SaveLayout(saved.DocumentElement(), mode);
  gLayoutError.clear();
  try {
    window.LoadLayout(saved.DocumentElement(), mode);
  } catch (const Exception&) {
    fuzz::Fail("the window's own element does not load back");
  }
  if (!gLayoutError.isEmpty()) {
    std::fprintf(stderr, "load back: %s\n", qPrintable(gLayoutError));
    fuzz::Fail("the window's own element does not load back");
  }
  fuzz::Expect(OptionsOf(window) == loaded, "the element written loads back other options");
  return 0;
}
