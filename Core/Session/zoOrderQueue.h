#pragma once
// Own-order books: for one user, the depth of that user's active orders per security, side
// and price, written into the MYORDERS, VOLUME and VALUE columns of the order-book rows.
//
// Delta rules. An orders-table row contributes to the level (SECBOARD, SECCODE, BUYSELL,
// PRICE) exactly when its USERID is the books' user, its STATUS is "O" (active) and its
// BALANCE is above zero; the contribution is one order, BALANCE lots and the value
// PRICE * BALANCE * LOTSIZE (the security's lot size; 1 when the securities table has none).
// A security quoted in percent of its face value (QUOTEBASIS "F") is valued at
// PRICE * BALANCE * LOTSIZE * FACEVALUE / 100, and has no value (VALUE null) without a face
// value above zero. One quoted as a price per face value ("A") has no value either: exact
// decimals cannot hold the quotient. Every other quote basis, and none, is a money price.
// The books remember each row's last contribution by its row identifier, so an update
// takes the remembered contribution off its level and puts the new one on: a partial fill
// lowers quantity and value, a fill or withdrawal removes the order, a price change moves
// it between levels, and another user's row never counts. A level whose order count drops to
// zero is removed. Prices and values are exact decimals, so a level matches the book row's
// PRICE exactly. A level whose count would turn negative, or whose count and quantity
// disagree (orders without lots, or lots without orders), is refused with EJxtError and the
// books stay as they were before that change.
//
// Where both the orders table and the order-book table have ACTIVATIONTIME, a level is a
// price and an activation time: orders that become active at different times stand at
// different book rows of one price, and each counts only at its own. Without the column in
// both tables the activation time is not part of the level.

#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class TRvsColumn;
class TRvsRecord;
class TRvsTable;

enum TOrderDirection { odBuy, odSell };

struct TOrderUpdateEvent {
  QString SecBoard;
  QString SecCode;
  TOrderDirection BuySell = odBuy;
  TFixed Price;
  QString ActTime; // empty where levels are not keyed by it
  int32_t NumDelta = 0;
  int64_t QtyDelta = 0;
  TFixed ValueDelta;
  bool NewOrder = false;
  QString NewStatus;
  QString OldStatus;
  QString Text() const;
};

struct TOrderQueueLevel {
  TFixed Price;
  QString ActTime;
  int32_t Number = 0;
  int64_t Quantity = 0;
  TFixed Value;
};

// The levels of one side, sorted by price ascending.
class TOrderQueue {
 public:
  explicit TOrderQueue(TOrderDirection direction) : fBuySell(direction) {}
  int Count() const { return int(fList.size()); }
  // True with the level's index when a level has the price, else false with the index where
  // it belongs.
  bool FindLevel(const TFixed& price, int& index) const { return FindLevel(price, {}, index); }
  // The same for a level of a price and an activation time (sorted by price, then time).
  bool FindLevel(const TFixed& price, const QString& actTime, int& index) const;
  const TOrderQueueLevel& GetLevel(int index) const { return fList.at(size_t(index)); }
  // Raises EJxtError when the level would become inconsistent; nothing changes then.
  void Apply(const TOrderUpdateEvent& event);
  // The same deltas without an event: null when applied; else, with nothing changed, the
  // message format for the refusal (arguments: event text, number, quantity, value) and in
  // `refused` the level as it would have become.
  const char* Change(const TFixed& price, const QString& actTime, int32_t numDelta,
                     int64_t qtyDelta, const TFixed& valueDelta, TOrderQueueLevel& refused);

 private:
  TOrderDirection fBuySell;
  std::deque<TOrderQueueLevel> fList;
};

class TOrderBook {
 public:
  // `unitValue`: the value of one lot at price 1 (the lot size, times FACEVALUE / 100 for a
  // percent quote); `canCalcValue` false: the levels have no value.
  TOrderBook(QString secBoard, QString secCode, TFixed unitValue, bool canCalcValue = true)
      : fSecBoard(std::move(secBoard)), fSecCode(std::move(secCode)), fLotSize(unitValue),
        fCanCalcValue(canCalcValue) {}
  const QString& SecBoard() const { return fSecBoard; }
  const QString& SecCode() const { return fSecCode; }
  TOrderQueue& Orders(TOrderDirection side) { return side == odBuy ? fBuyOrders : fSellOrders; }
  // The value of one lot at price 1.
  TFixed LotSize() const { return fLotSize; }
  bool CanCalcValue() const { return fCanCalcValue; }

 private:
  QString fSecBoard;
  QString fSecCode;
  TFixed fLotSize;
  bool fCanCalcValue;
  TOrderQueue fBuyOrders{odBuy};
  TOrderQueue fSellOrders{odSell};
};

class TOrderBooks {
 public:
  // `secsTable` may be null (lot size 1); `bookTable` may be null (nothing to fill).
  TOrderBooks(TRvsTable* secsTable, TRvsTable* ordersTable, TRvsTable* bookTable);
  ~TOrderBooks();
  TOrderBooks(const TOrderBooks&) = delete;
  TOrderBooks& operator=(const TOrderBooks&) = delete;

  int Count() const { return int(fList.size()); }
  TOrderBook* GetByIndex(int index) const;
  // Created on first use.
  TOrderBook* GetOrderBook(const QString& secBoard, const QString& secCode);
  const QString& UserID() const { return fUserID; }
  // Raises EJxtError while books exist.
  void SetUserID(const QString& value);

  // One change of an orders-table row (new or updated).
  void Update(bool newOrder, TRvsRecord* ordersRow);
  // The row leaves the orders table: its contribution is taken off.
  void Remove(TRvsRecord* ordersRow);
  // Writes the user's orders at the row's security, side and price into MYORDERS, VOLUME and
  // VALUE (null where the user has none).
  void FillOwnOrders(TRvsRecord* bookRow);

 private:
  struct TContribution {
    TOrderDirection BuySell = odBuy;
    TFixed Price;
    QString ActTime;
    int64_t Quantity = 0;
    TFixed Value;
    bool Counts = false;
    // The security's book (set exactly when the row counts; books live as long as the list).
    TOrderBook* Book = nullptr;
  };
  // Orders by (board, code) cell characters, compared without building a key per lookup.
  struct TCellKeyLess {
    using is_transparent = void;
    template <class A, class B> bool operator()(const A& a, const B& b) const {
      return std::pair<std::string_view, std::string_view>(a.first, a.second) <
             std::pair<std::string_view, std::string_view>(b.first, b.second);
    }
  };
  TContribution Read(TRvsRecord* row);
  // The book of the row's security, found by the cells' characters where both are 8-bit
  // character columns.
  TOrderBook* BookOf(TRvsRecord* row);
  // `row` is the changed row, whose status a refusal's message names; null where the row
  // leaves the table (its status is then the active one it had).
  void Apply(const TContribution& before, const TContribution& after, bool newOrder,
             TRvsRecord* row);

  TRvsTable* fSecsTable;
  TRvsTable* fOrdersTable;
  TRvsTable* fBookTable;
  std::map<QString, std::unique_ptr<TOrderBook>> fList;
  std::unordered_map<uint32_t, TContribution> fOrders; // by row identifier
  // The same books as fList, by the board's and the code's characters as the cells hold them.
  std::map<std::pair<std::string, std::string>, TOrderBook*, TCellKeyLess> fBooksByCells;
  QString fUserID;
  QByteArray fUserBytes; // the user as 8-bit cells hold it; empty when it has no such form
  TRvsColumn* fUserCol = nullptr;
  TRvsColumn* fBoardCol = nullptr;
  TRvsColumn* fCodeCol = nullptr;
  TRvsColumn* fStatusCol = nullptr;
  TRvsColumn* fBuySellCol = nullptr;
  TRvsColumn* fPriceCol = nullptr;
  TRvsColumn* fBalanceCol = nullptr;
  // Set only where the book table has ACTIVATIONTIME too.
  TRvsColumn* fActTimeCol = nullptr;
};
