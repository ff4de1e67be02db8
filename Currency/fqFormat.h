#pragma once
// TBuySellFormatter: the text of a buy/sell column that reads a swap's side as its two legs.
// A swap bought sells its near leg and buys its far one: its "B" shows the "SwapOperation"
// text filled with the words of "S" and "B" ("Sell/Buy"), its "S" the other way round; the
// cell's hint is the "Swap" text. Any other row keeps the column's own text. Whether a row is
// a swap is fixed at creation (an order book of one security) or read from the row's
// instrument-type column ("W"). GUI thread only.

#include "Core/Renderers/zoRvsFormat.h"

class TBuySellFormatter : public TBaseFormatter, public IHintProvider {
 public:
  // Every row is of one instrument: a swap when `isSwap`; the side is read from `buySell`.
  TBuySellFormatter(TRvsColumn* buySell, bool isSwap);
  // Rows of a table of several instruments: the instrument-type column named `instrType`
  // (INSTRTYPE) of the row's own table decides; the side is read from `buySell`.
  TBuySellFormatter(TRvsColumn* buySell, const QString& instrType);

  QString FormatValue(TRvsColumn* column, TRvsRecord* row, const Variant& value) override;
  // "Swap" for a swap's row, empty otherwise.
  QString GetHint(TRvsColumn* column, TRvsRecord* row) override;

  bool FixedSwap() const { return fFixedSwap; }

 private:
  bool IsSwapRow(TRvsRecord* row) const;
  // The side letter of the row, 0 without one.
  char SideOf(TRvsRecord* row) const;
  // The word of a side letter: the side column's lookup text, else the letter itself.
  QString SideWord(char side) const;

  TRvsColumn* fBuySell;
  bool fFixedSwap = false;
  bool fByRow = false;
  QString fInstrTypeName;
};

class TQuotesTable;

// An order book's sides as its instrument reads them: the short formats of the keyed texts
// "BuyShortFormat"/"SellShortFormat" (a swap: "SwapBuyShortFormat"/"SwapSellShortFormat")
// for the next build, the captions of the buy and sell copies of the source columns filled
// with them now, and the side column's text ("BUYSELL.TEXT") through a TBuySellFormatter.
void ApplyBookSideFormats(TQuotesTable& quotes, bool isSwap);

// The formatter's keyed texts ("Swap", "SwapOperation") and a swap book's short formats
// ("SwapBuyShortFormat", "SwapSellShortFormat") with their English defaults; once.
void RegisterBuySellFormatTexts();
