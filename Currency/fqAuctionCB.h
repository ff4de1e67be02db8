#pragma once
// Central-bank auctions on the board without a central counterparty ("ACBT"): the auctions
// learned from AUCTSTATS, each with the price levels of its active negotiated deals, written
// to the local table CBAUCTORDERS with running totals and a running weighted average price.
//
// An auction keeps what every deal added to its levels (by DEALNO: the price and quantity
// appended), and a change of the deal takes away exactly that before it adds the new
// contribution; so the levels always equal the sum over the auction's active deals, however
// the deal's balance moved in between.

#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TGVCbAuctOrders;
class TGVNegdeals;
class TGVStorage;
class TRvsRecord;

// The central-bank auction boards.
bool IsCbAuctionBoard(const QString& board);
// SECBOARD, else BOARDID, of the record's table; false for null or a table with neither.
bool IsCbAuctionRecord(TRvsRecord* record);

class TCbAuctions {
 public:
  class TCbAuction {
   public:
    struct TLevel {
      TFixed Price;
      int64_t Quantity = 0;
      int Count = 0;
    };

    TCbAuction(int auctionNo, QString secBoard, QString secCode, TDateTime startTime,
               TDateTime endTime, QChar direction);

    int AuctionNo() const { return fAuctionNo; }
    const QString& SecBoard() const { return fSecBoard; }
    const QString& SecCode() const { return fSecCode; }
    TDateTime StartTime() const { return fStartTime; }
    TDateTime EndTime() const { return fEndTime; }
    void SetTimes(TDateTime startTime, TDateTime endTime);
    QChar Direction() const { return fDirection; }
    bool Modified() const { return fModified; }

    // One more order of `quantity` at `price` (a level is made when none has the price).
    void AppendOrder(int64_t quantity, const TFixed& price);
    // One order less; nothing when no level has the price. A level that would go below one
    // order or below the quantity raises EAssertionFailed.
    void RemoveOrder(int64_t quantity, const TFixed& price);
    // The position of the level with `price`, or where it would go (false then).
    bool FindLevel(const TFixed& price, int& index) const;
    int Count() const { return int(fLevels.size()); }
    const TLevel& GetLevel(int index) const { return fLevels.at(size_t(index)); }
    void Clear();

    // The deal's contribution replaced: what it added before is taken away, and an active
    // deal adds `quantity` at `price`. An inactive deal leaves none.
    void ApplyDeal(int dealNo, bool active, int64_t quantity, const TFixed& price);
    // The levels made again from the kept contributions.
    void Rebuild();
    // How many deals contribute now.
    int DealCount() const { return int(fDeals.size()); }

    // Rewrites this auction's CBAUCTORDERS rows when the levels changed since the last
    // write; `first` freezes the table's controls first. Answers whether it wrote.
    bool StoreToRVS(TGVCbAuctOrders& helper, bool first);

   private:
    struct TContribution {
      TFixed Price;
      int64_t Quantity = 0;
    };
    // Level 1 is the best price: descending for a buy auction, ascending for a sell one.
    bool Before(const TFixed& a, const TFixed& b) const;

    int fAuctionNo;
    QString fSecBoard;
    QString fSecCode;
    TDateTime fStartTime;
    TDateTime fEndTime;
    QChar fDirection;
    std::vector<TLevel> fLevels;
    QHash<int, TContribution> fDeals;
    bool fModified = false;
  };

  explicit TCbAuctions(TGVStorage* storage) : fStorage(storage) {}
  ~TCbAuctions();
  TCbAuctions(const TCbAuctions&) = delete;
  TCbAuctions& operator=(const TCbAuctions&) = delete;

  static bool IsNoCcpCbAuctionsBoard(const QString& board);
  // The record's table has SECBOARD and its value is the board.
  static bool IsNoCcpCbAuctionsBoard(TRvsRecord* record);

  int Count() const { return int(fAuctions.size()); }
  TCbAuction* GetAuctionIndex(int index) const { return fAuctions.at(size_t(index)).get(); }
  void Clear();
  bool Modified() const { return fModified; }

  // From an AUCTSTATS row: the auction covering its start time, or a new one. A new one whose
  // AUCTNO is known already raises EListError and is not added.
  TCbAuction* AddAuction(TRvsRecord* record);
  // The known auction of the row's AUCTNO takes its times.
  void UpdateAuction(TRvsRecord* record);
  TCbAuction* FindByNo(int auctionNo) const;
  TCbAuction* FindAuction(const QString& board, const QString& code, QChar side,
                          TDateTime time) const;
  // The lowest position whose auction is not before the key; `found` when one covers it.
  int FindIndex(const QString& board, const QString& code, QChar side, TDateTime time,
                bool& found) const;

  // When the auctions changed: the deals without an auction are given theirs.
  void ApplyToNegdeals(TGVNegdeals& negdeals);
  // The changed auctions' rows rewritten in one freeze of the table's controls.
  void StoreToRVS(TGVCbAuctOrders& helper);

 private:
  TGVStorage* fStorage;
  std::vector<std::unique_ptr<TCbAuction>> fAuctions;
  QHash<int, TCbAuction*> fAuctionsByNo;
  bool fModified = false;
};
