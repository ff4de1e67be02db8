#pragma once
// The auction (fixing) price of one security for the quotes window, with the market buy and
// sell volumes where the trading engine publishes them, and the notice that they may have
// changed.
//
// Sources: the security's TRADINGSTATUS and CLOSING_AUCTION_PRICE in the securities table,
// and the table AUCTSTATS (one row per auction period of a security). A status "P" looks for
// the periods marked "U"; every other status for the periods of its own code. A period holds
// the session's current time of day when STARTTIME <= t <= ENDTIME, both read as times of day
// (a null ENDTIME leaves the period open, a null STARTTIME matches nothing). Without a
// matching period, a status "E" or "L" gives the closing auction price.
//
// The provider outlives neither table: when one goes, what it gave goes with it (the
// securities table: the provider is off; AUCTSTATS: the closing price alone is left), and so
// does a deleted security row.
//
// Notices go to the listener only at the end of a change (a refresh of a table is one change,
// however many rows it brings), and only for the current security: a securities change
// notifies when the row's status or closing price differs from what the last question read;
// a change of the security's auction rows always notifies.

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QString>
#include <memory>

class IUlsoManager;
class TRvsColumn;
class TRvsRecord;
class TRvsStore;
class TRvsTable;
class TRvsView;
class TRvsViewHandler;
struct TRvsEvent;

// The quotes window as the provider reaches it.
class IQuoteBrowser {
 public:
  virtual ~IQuoteBrowser() = default;
  // The auction data may have changed: the quotes are built again.
  virtual void RefreshQuotes() = 0;
};

class TAuctionPriceProvider {
 public:
  // `securities` is the session's securities table (SECBOARD and SECCODE required);
  // `mainStore` may hold "AUCTSTATS" (PERIOD, STARTTIME, ENDTIME, SECBOARD, SECCODE and
  // AUCTPRICE required once it is used). A missing required column raises NameNotFound.
  // With AUCTSTATS in use, `session` is asked to load it.
  TAuctionPriceProvider(IQuoteBrowser* listener, IUlsoManager* session, TRvsTable* securities,
                        TRvsStore* mainStore);
  ~TAuctionPriceProvider();
  TAuctionPriceProvider(const TAuctionPriceProvider&) = delete;
  TAuctionPriceProvider& operator=(const TAuctionPriceProvider&) = delete;

  bool Enabled() const { return fUseAuctTable || fUseClosingPrice; }
  bool UsesAuctionTable() const { return fUseAuctTable; }
  bool UsesClosingPrice() const { return fUseClosingPrice; }
  TRvsRecord* SecRow() const { return fSecRow; }

  // Follows another security (a null row or the current one changes nothing); the listener
  // is told when `notify` is set.
  void SetSecRow(TRvsRecord* row, bool notify);
  // The auction price with the market volumes (0 when unknown); false when there is none.
  bool GetAuctionPrice(double& price, TFixed& buyVolume, TFixed& sellVolume);

  // The period code of a trading status: "P" looks for "U".
  static QChar PeriodCode(QChar status);

 private:
  class TTableWatch;
  void TableDestroying(TRvsTable* table);
  void Reset();
  void SecuritiesChanged(TRvsEvent* event);
  void AuctionChanged(TRvsEvent* event);
  void Notify();
  QChar ReadStatus(TRvsRecord* row) const;
  bool ReadClosingPrice(TRvsRecord* row, double& price) const;

  IQuoteBrowser* fListener;
  IUlsoManager* fSession;
  TRvsTable* fSecurities;
  TRvsColumn* fSecBoard = nullptr;
  TRvsColumn* fSecCode = nullptr;
  TRvsColumn* fTradingStatus = nullptr;
  TRvsColumn* fClosingPrice = nullptr;
  TRvsTable* fAuctStats = nullptr;
  TRvsColumn* fPeriod = nullptr;
  TRvsColumn* fStartTime = nullptr;
  TRvsColumn* fEndTime = nullptr;
  TRvsColumn* fAuctBoard = nullptr;
  TRvsColumn* fAuctCode = nullptr;
  TRvsColumn* fAuctPrice = nullptr;
  TRvsColumn* fMarketVolB = nullptr;
  TRvsColumn* fMarketVolS = nullptr;
  bool fUseAuctTable = false;
  bool fUseClosingPrice = false;

  TRvsRecord* fSecRow = nullptr;
  // The board and code of the current security, which the auction view accepts.
  QString fBoard;
  QString fCode;
  bool fFiltered = false;
  bool fBusy = false;
  QChar fLastStatus;
  QChar fPeriodCode;
  double fLastClosingPrice = 0;
  bool fHasClosingPrice = false;

  std::unique_ptr<TRvsView> fAuctView;
  std::unique_ptr<TRvsViewHandler> fSecHandler;
  std::unique_ptr<TRvsViewHandler> fAuctHandler;
  InterfacePtr<TTableWatch> fWatch;
};
