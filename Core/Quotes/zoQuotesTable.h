#pragma once
// The quotes table: the order book of one security laid out for the quotes window, built
// from the rows of the window's source view (the server's order-book table) into a private
// in-memory table named "Quotes".
//
// Display modes. Classic: one row per price level, the buy part, the central price and the
// sell part side by side. Alternative: the k-th best buy beside the k-th best sell in row k.
// Simple: one row per quote, its side in the side column.
//
// Cells are copies of the source cells, so a price or a quantity that an order takes from
// the book is the exact value the server sent; the items' double prices only order the
// quotes and group them into price levels. Items are ordered by their exact prices, so the
// order is a strict weak ordering; prices within 1e-12 of each other are one level when the
// rows are laid out.
//
// The running totals ("CUMULATIVESUM", "SUMAMOUNT", "PRECISEQTY") are 64-bit integers and
// exact decimals; a total that does not fit raises EIntOverflow, and the rebuild still ends
// with the table's controls unlocked and QuotesReady set.

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TAuctionPriceProvider;
class TRvsColumn;
class TRvsParams;
class TRvsRecord;
class TRvsTable;
class TRvsView;

enum TQuotesMode : int8_t { qmSimple = -1, qmClassic = 0, qmAlternative = 1 };

// The mode of a mode text: "Z-Mode" classic, "H-Mode" alternative (without regard to case),
// any other text simple.
TQuotesMode QuotesModeOfText(const QString& text);

// An additional sort key of a quote: a 64-bit key of its source row.
using TQuoteSortKey = std::function<int64_t(TRvsRecord* row)>;
inline constexpr int kMaxSortEncoders = 4;

// Prices within this distance are one price level.
inline constexpr double kQuotePriceTolerance = 1e-12;

struct TQuoteItem {
  // "B" buy, "S" sell, "*" auction; filler items carry "B" or "S".
  char Side = 0;
  // The price as a double: the filler of buys carries the most negative finite double, that
  // of sells the largest; an auction item the auction price.
  double Price = 0;
  // The activation time as a date-time number, 0 when there is none.
  double Activation = 0;
  // The position of the source row in the view; -1 for auction and filler items.
  int32_t RecNo = -1;
  // Lots of the row; after the totals, the running total of its side.
  int64_t Quantity = 0;
  double Value = 0;
  bool HasValue = false;
  std::array<int64_t, kMaxSortEncoders> Keys{};
  // The price the items are ordered by: the source cell's exact value (a double column and
  // the auction price to 15 significant digits).
  TFixed ExactPrice;

  bool Empty() const { return RecNo < 0; }
  bool IsAuction() const { return Side == '*'; }
};

// The ordering of the items: below zero when `a` comes first. `descending` when the best buy
// is the smallest and the best sell the largest price.
int CompareQuoteItems(const TQuoteItem& a, const TQuoteItem& b, bool descending, int keyCount);
// Whether two prices are one price level (within kQuotePriceTolerance).
bool SameQuotePrice(double a, double b);

class TQuotesTable {
 public:
  TQuotesTable();
  ~TQuotesTable();
  TQuotesTable(const TQuotesTable&) = delete;
  TQuotesTable& operator=(const TQuotesTable&) = delete;

  // ----- What the table is built from ---------------------------------------------------
  // The source view (its table gives the columns); may be null or inactive.
  TRvsView* Source() const { return fSource; }
  void SetSource(TRvsView* view) { fSource = view; }
  // The context parameters: "$PRICE", "$BUYSELL", "$BestB", "$BestS"; may be null.
  void SetContextParams(const TRvsParams* params) { fParams = params; }
  void SetHiddenFields(const QStringList& names) { fHiddenFields = names; }
  // The securities table (its LOTSIZE lets "PRECISEQTY" be computed); may be null.
  void SetSecurities(TRvsTable* table) { fSecurities = table; }
  // The security of the book: its lot size and instrument type are kept, and the row goes to
  // the auction price provider. A null row keeps the last one. The row is dropped (Security()
  // null, no lot size) when its table deletes it or goes.
  void SetSecurity(TRvsRecord* row);
  TRvsRecord* Security() const { return fSecurity; }
  TFixed LotSize() const { return fLotSize; }
  QChar InstrType() const { return fInstrType; }
  // The decimals the book's prices show: the security's "DECIMALS" when the row has them,
  // else those of the source's price column; -1 before the quotes table exists.
  int PriceDecimals() const;
  void SetAuctionProvider(TAuctionPriceProvider* provider) { fAuctProvider = provider; }

  TQuotesMode ModeIndex() const { return fMode; }
  // Takes effect at the next CreateQuotesTable.
  void SetMode(TQuotesMode mode) { fMode = mode; }
  bool Reverse() const { return fReverse; }
  void SetReverse(bool value) { fReverse = value; }
  bool KeepDepth() const { return fKeepDepth; }
  void SetKeepDepth(bool value) { fKeepDepth = value; }
  bool CanKeepDepth() const { return fCanKeepDepth; }
  void SetCanKeepDepth(bool value) { fCanKeepDepth = value; }
  // The depth of the book, -1 when it is the server's default.
  int Depth() const { return fDepth; }
  void SetDepth(int value) { fDepth = value; }
  // Up to kMaxSortEncoders keys; more raise EAssertionFailed.
  void SetSortEncoders(const std::vector<TQuoteSortKey>& keys);
  void SetSideFormats(const QString& buyFormat, const QString& sellFormat) {
    fBuyShortFormat = buyFormat;
    fSellShortFormat = sellFormat;
  }

  // Called after every rebuild with the sorted items.
  std::function<void(const std::vector<TQuoteItem>& items)> OnQuotesChanged;

  // ----- Building -----------------------------------------------------------------------
  // Makes the table "Quotes" and its columns for the mode; the source must be set.
  void CreateQuotesTable();
  void FreeQuotesTable();
  // Clears and fills the quotes table from the source rows, the auction price and the
  // options (nothing without a quotes table).
  void RebuildQuotes();

  // ----- Results ------------------------------------------------------------------------
  TRvsTable* Quotes() const { return fQuotes.get(); }
  bool QuotesReady() const { return fQuotesReady; }
  void SetQuotesReady(bool value) { fQuotesReady = value; }
  const QString& PriceName() const { return fPriceName; }
  const QString& BuySellName() const { return fBuySellName; }
  bool BestBuySmallest() const { return fBestBuySmallest; }
  bool BestSellLargest() const { return fBestSellLargest; }
  bool CalculatePreciseQty() const { return fCalculatePreciseQty; }
  int BestIndex() const { return fBestIndex; }
  int BuySellSeparator() const { return fBuySellSeparator; }
  bool RangesCrossed() const { return fRangesCrossed; }
  int TotalCountB() const { return fTotalCountB; }
  int TotalCountS() const { return fTotalCountS; }
  bool HasPriceB() const { return fHasPriceB; }
  bool HasPriceS() const { return fHasPriceS; }
  double BestPriceB() const { return fBestPriceB; }
  double BestPriceS() const { return fBestPriceS; }
  int BestChangeB() const { return fBestChangeB; }
  int BestChangeS() const { return fBestChangeS; }
  int BestRecNoB() const { return fBestRecNoB; }
  int BestRecNoS() const { return fBestRecNoS; }
  int AuctCount() const { return fAuctCount; }
  double AuctPrice() const { return fAuctPrice; }
  TFixed AuctMktVolBuy() const { return fAuctMktVolBuy; }
  TFixed AuctMktVolSell() const { return fAuctMktVolSell; }
  int64_t AuctMktRunningQtyBuy() const { return fAuctMktRunningQtyBuy; }
  int64_t AuctMktRunningQtySell() const { return fAuctMktRunningQtySell; }
  // Quotes-table rows of the auction, -1 when none.
  int BuyAuctionRow() const { return fBuyAuctionRow; }
  int SellAuctionRow() const { return fSellAuctionRow; }
  const std::vector<TQuoteItem>& Items() const { return fItems; }

  // Source columns found by name (null when absent).
  TRvsColumn* SourcePrice() const { return fSourcePrice; }
  TRvsColumn* SourceBuySell() const { return fSourceBuySell; }
  TRvsColumn* SourceActivate() const { return fSourceActivate; }
  TRvsColumn* SourceMyOrders() const { return fSourceMyOrders; }
  TRvsColumn* SourceQuantity() const { return fSourceQuantity; }
  // The column groups: the n-th quotes column is a copy of the n-th source column.
  const std::vector<TRvsColumn*>& SourceC() const { return fSourceC; }
  const std::vector<TRvsColumn*>& QuotesC() const { return fQuotesC; }
  const std::vector<TRvsColumn*>& SourceB() const { return fSourceB; }
  const std::vector<TRvsColumn*>& QuotesB() const { return fQuotesB; }
  const std::vector<TRvsColumn*>& SourceS() const { return fSourceS; }
  const std::vector<TRvsColumn*>& QuotesS() const { return fQuotesS; }
  TRvsColumn* RecNoC() const { return fRecNoC; }
  TRvsColumn* RecNoB() const { return fRecNoB; }
  TRvsColumn* RecNoS() const { return fRecNoS; }
  TRvsColumn* QuotesPrice() const { return fQuotesPrice; }
  TRvsColumn* QuotesPrice2() const { return fQuotesPrice2; }
  TRvsColumn* SwapYield() const { return fSwapYield; }
  TRvsColumn* SwapYield2() const { return fSwapYield2; }
  // The source column a quotes column was copied from, or null.
  TRvsColumn* SourceOf(const TRvsColumn* quotesColumn) const;

 private:
  void AddColumns();
  // Follows the security row's table so that a deleted row is not read again.
  class TSecurityWatch;
  void WatchSecurity(TRvsTable* table);
  void SecurityGone();
  // Gives every copy of the price column the decimals of PriceDecimals.
  void ApplyPriceDecimals();
  TRvsColumn* CopyColumn(TRvsColumn* source, const QString& name, const QString& caption);
  bool Skipped(TRvsColumn* column, const QString& name, bool sideGroup) const;
  QString SideColumnName(TRvsColumn* column, const QString& suffix) const;
  void MakeItems();
  void AddFillers();
  void DistributeAuctionVolumes();
  void ComputeTotals();
  void LayoutClassic();
  void LayoutAlternative();
  void LayoutSimple();
  void AddAuctionVolumes();
  void CommitRows();

  TRvsRecord* NewRow(TRvsRecord* source);
  int AppendRow(TRvsRecord* source);
  TRvsRecord* SourceRecord(const TQuoteItem& item) const;
  void FillGroup(TRvsRecord* row, const TQuoteItem& item, const std::vector<TRvsColumn*>& sources,
                 const std::vector<TRvsColumn*>& targets);
  void SetAuctionPrice(TRvsRecord* row, TRvsColumn* column);
  void AddAuctionVolume(int rowIndex, const std::vector<TRvsColumn*>& sources,
                        const std::vector<TRvsColumn*>& targets, const TFixed& volume,
                        int64_t runningQty);
  bool LotSizeKnown() const { return fLotSize.Value > 0; }

  TRvsView* fSource = nullptr;
  const TRvsParams* fParams = nullptr;
  QStringList fHiddenFields;
  TRvsTable* fSecurities = nullptr;
  TRvsRecord* fSecurity = nullptr;
  TRvsTable* fWatchedTable = nullptr;
  InterfacePtr<TSecurityWatch> fSecurityWatch;
  TFixed fLotSize;
  QChar fInstrType;
  // The security's "DECIMALS", -1 when unknown.
  int fSecDecimals = -1;
  TAuctionPriceProvider* fAuctProvider = nullptr;
  TQuotesMode fMode = qmSimple;
  bool fReverse = false;
  bool fKeepDepth = false;
  bool fCanKeepDepth = true;
  int fDepth = -1;
  std::vector<TQuoteSortKey> fSortEncoders;
  QString fBuyShortFormat = QStringLiteral("(B) %s");
  QString fSellShortFormat = QStringLiteral("(S) %s");

  std::unique_ptr<TRvsTable> fQuotes;
  bool fQuotesReady = false;
  QString fPriceName = QStringLiteral("PRICE");
  QString fBuySellName = QStringLiteral("BUYSELL");
  bool fBestBuySmallest = false;
  bool fBestSellLargest = false;
  bool fCalculatePreciseQty = false;

  TRvsColumn* fSourcePrice = nullptr;
  TRvsColumn* fSourceBuySell = nullptr;
  TRvsColumn* fSourceActivate = nullptr;
  TRvsColumn* fSourceMyOrders = nullptr;
  TRvsColumn* fSourceSecCode = nullptr;
  TRvsColumn* fSourceSecBoard = nullptr;
  TRvsColumn* fSourceQuantity = nullptr;
  TRvsColumn* fSourceValue = nullptr;
  TRvsColumn* fSourcePreciseQty = nullptr;
  TRvsColumn* fSourceRunningSum = nullptr;
  TRvsColumn* fSourceRunningVol = nullptr;
  TRvsColumn* fSourceRunningVal = nullptr;
  TRvsColumn* fSourceSwapYield = nullptr;
  TRvsColumn* fSecLotSize = nullptr;
  TRvsColumn* fSecInstrType = nullptr;

  std::vector<TRvsColumn*> fSourceC, fQuotesC, fSourceB, fQuotesB, fSourceS, fQuotesS;
  TRvsColumn* fRecNoC = nullptr;
  TRvsColumn* fRecNoB = nullptr;
  TRvsColumn* fRecNoS = nullptr;
  TRvsColumn* fQuotesPrice = nullptr;
  TRvsColumn* fQuotesPrice2 = nullptr;
  TRvsColumn* fSwapYield = nullptr;
  TRvsColumn* fSwapYield2 = nullptr;
  // The price column of each side in the alternative layout (the price name with "B"/"S").
  TRvsColumn* fSidePriceB = nullptr;
  TRvsColumn* fSidePriceS = nullptr;
  // The lookup text column of the side column in the simple layout, or null.
  TRvsColumn* fSideText = nullptr;

  std::vector<TQuoteItem> fItems;
  // The rows of the rebuild under way, handed to the table at its end.
  std::vector<std::unique_ptr<TRvsRecord>> fRows;
  // Rows of source quotes at the auction price, highlighted with the auction rows.
  std::vector<int> fHighlighted;
  int fBestIndex = 0;
  int fBuySellSeparator = 0;
  bool fRangesCrossed = false;
  int fTotalCountB = 0;
  int fTotalCountS = 0;
  bool fHasPriceB = false;
  bool fHasPriceS = false;
  double fBestPriceB = 0;
  double fBestPriceS = 0;
  int fBestChangeB = 0;
  int fBestChangeS = 0;
  int fBestRecNoB = -1;
  int fBestRecNoS = -1;
  double fLowB = 0, fHighB = 0, fLowS = 0, fHighS = 0;
  int fPricedB = 0, fPricedS = 0;
  int fAuctCount = 0;
  double fAuctPrice = 0;
  TFixed fAuctMktVolBuy;
  TFixed fAuctMktVolSell;
  int64_t fAuctMktRunningQtyBuy = 0;
  int64_t fAuctMktRunningQtySell = 0;
  int fBuyAuctionRow = -1;
  int fSellAuctionRow = -1;
};
