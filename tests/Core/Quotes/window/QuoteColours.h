#pragma once
// The colour styles the edition's order-book action gives its windows (back colours only),
// for tests and pictures of the quotes windows.

#include "Core/Quotes/zoBrowseQuotesFrame.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <utility>

namespace quotes_test {

inline constexpr TAlphaColor kBuyOrdersBack = 0xFFD5FFD5;
inline constexpr TAlphaColor kSellOrdersBack = 0xFFFFD5D5;
inline constexpr TAlphaColor kMyOrdersBack = 0xFFFFFF99;
inline constexpr TAlphaColor kMatchingBack = 0xFF00FF00;
inline constexpr TAlphaColor kFixingPriceBack = 0xFF79D3FF;

// "BuyOrders", "SellOrders", "MyOrders", "Matching" and "FixingPrice", each offering back and
// fore colour and specifying the back colour.
inline void FillBookColours(TTarvoColorsCollection& colors) {
  const std::pair<const char*, TAlphaColor> styles[] = {{"BuyOrders", kBuyOrdersBack},
                                                        {"SellOrders", kSellOrdersBack},
                                                        {"MyOrders", kMyOrdersBack},
                                                        {"Matching", kMatchingBack},
                                                        {"FixingPrice", kFixingPriceBack}};
  for (const auto& [name, back] : styles) {
    TTarvoCustomColors& entry = colors.Add();
    entry.SetName(QString::fromLatin1(name));
    entry.SetAvailable(TTarvoColorValues(Bit(tcvBackColor) | Bit(tcvForeColor)));
    entry.SetBackColor(back);
    entry.SetSpecified(Bit(tcvBackColor));
  }
}

// Gives the browse action of an open window the book's colours (a window without a styler
// reads its action's colours as it paints).
inline void GiveBookColours(TfrBrowseQuotes& window) {
  auto* context = dynamic_cast<TRvsContext*>(window.BrowseContext());
  auto* action = context != nullptr ? dynamic_cast<TRvsStyledAction*>(context->Action()) : nullptr;
  if (action == nullptr)
    return;
  TTarvoColorsCollection colors;
  FillBookColours(colors);
  action->SetColors(colors);
}

} // namespace quotes_test
