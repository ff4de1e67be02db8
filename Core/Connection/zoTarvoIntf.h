#pragma once
// What the connection core needs of the session layer, declared here and implemented there:
// one table or transaction of a connection's interface model.

#include "libraries/Rvs/Source/Data/RvsMarkets.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

class TRvsParams;
class TRvsRecord;
class TRvsStore;
class TRvsTable;
class QObject;
class TTarvoJobDoneEvent;
class Variant;
struct TDateTime;
struct TFixed;
enum TTableLoadType : uint8_t;
using TTarvoJobFlags = uint8_t; // one bit per TTarvoJobFlag (zoTarvoJobs.h)
enum TValueCalculationRule : uint8_t;

enum TTarvoTransactionType : uint8_t { ttSingleReply, ttMultiReply };

// A table or transaction of the interface model. Jobs read it on the GUI thread only, when
// they are created; the worker sees the copies the job takes.
class ITarvoMessage {
 public:
  virtual ~ITarvoMessage() = default;

  virtual QString Caption() const = 0;
  // Flags: the table's rows change after the first load; the table waits for its complete
  // contents through follow-up refreshes.
  virtual bool Updateable() const = 0;
  virtual bool CompleteWait() const = 0;
  virtual TTarvoTransactionType TransactionType() const = 0;
  virtual bool Storable() const = 0;
  virtual int SystemIndex() const = 0;
  // The name sent to the library: the interface name, or the message's own name.
  virtual QString IfaceName() const = 0;
  // The message belongs to the trading engine (not to a clearing or auxiliary system).
  virtual bool IsTeTable() const = 0;
  // The fixed-width 8-bit parameter string of a table load, from `params`.
  virtual QByteArray BuildParamString(const TRvsParams* params, bool infoRequest) const = 0;
};

// The interface model of a trading connection, as validation reads it.
class ITarvoIface {
 public:
  virtual ~ITarvoIface() = default;

  // The model's store: "SECURITIES", "SYS_VALIDATION", "SEC_SETTLECODE" ...
  virtual TRvsStore* Store() const = 0;
  // The securities row of a board and a code, or null.
  virtual TRvsRecord* FindSecurity(const QString& secBoard, const QString& secCode) const = 0;
  // The same for the parameters "SECBOARD" and "SECCODE" of a list.
  virtual TRvsRecord* FindSecurity(const TRvsParams* params) const = 0;
  // The 32-bit order-method mask of a board; 0 when the board is unknown.
  virtual uint32_t GetBoardOrderMethods(const QString& secBoard, int index) const = 0;
  // The value of an order in exact decimals: quantity in lots, price as entered.
  virtual TFixed QuantityToValue(TRvsRecord* secRow, int64_t quantity, const TFixed& price,
                                 const QString& settleCode, TValueCalculationRule rule,
                                 TDateTime settleDate) const = 0;
  // A table of the model by name ("SEC_SETTLECODE_STATS"), or null.
  virtual TRvsTable* FindTable(const QString& name) const = 0;
};

// The session facade, as the settle codes and the transaction dialogs reach it.
class IUlsoManager {
 public:
  virtual ~IUlsoManager() = default;

  // Queues a load of an interface table for `params`; `onDone` is raised on the GUI thread
  // with the finished load-table job. Returns the request number.
  virtual int64_t LoadTable(const QString& tableName, const TRvsParams* params, bool complete,
                            const TTarvoJobDoneEvent& onDone, TTableLoadType loadType,
                            int64_t userRef) = 0;
  // Fills the table from the local cache; true when it did.
  virtual bool LoadTableFromCache(TRvsTable* table) = 0;
  // Removes the table's rows that match the parameters.
  virtual void ClearTableForParams(TRvsTable* table, const TRvsParams* params) = 0;
  // The connection state of the master session; 4 is connected.
  virtual int State() const = 0;
  // The trading system's current date and time.
  virtual TDateTime SystemDateTime() const = 0;
  virtual TDateTime TradeSessionDate() const = 0;

  // Queues the transaction `transName` with `params`; `onDone` is raised on the GUI thread
  // with the finished execute job, also for a transaction refused before it was sent. Either
  // the job is queued and the call returns, or the call raises and nothing was queued: never
  // both, so that a caller ends what it began exactly once per job.
  virtual void Execute(const QString& transName, const TRvsParams* params,
                       const TTarvoJobDoneEvent& onDone, int64_t userRef, TTarvoJobFlags flags) = 0;
  // The transaction's validators for a dialog's parameters (they may ask the user over
  // `popupParent`); 6 (Yes) lets the transaction go.
  virtual int ValidateTransaction(QObject* popupParent, const QString& transName,
                                  TRvsParams* params) = 0;
  // One parameter against its rule of "SYS_VALIDATION" (`rule`) for the security `secRow`;
  // 6 (Yes) when it passes.
  virtual int ValidateParameter(QObject* popupParent, const QString& transName, const QString& name,
                                const Variant& value, TRvsRecord* rule, TRvsRecord* secRow) = 0;
  // The 32-bit order-method mask `index` (0 or 1) of a board; 0 when unknown.
  virtual uint32_t BoardOrderMethods(const QString& board, int index) const = 0;
  // The transaction's input fields, upper case; empty when the model lacks it.
  virtual QStringList TransactionFields(const QString& transName) const = 0;

  // What the element frames read of the session's market: its market types (one bit per
  // TRvsMarketType) and whether it has a single board. A session without a market model has
  // neither.
  virtual TRvsMarketTypes MarketType() const { return 0; }
  virtual bool SingleBoardMarket() const { return false; }
};
