#pragma once
// What the currency main window's session hooks hand to the edition's trade modules: the
// over-the-counter follow-ups that answer failed jobs themselves, the liquidation-netting
// dialog bound to a session, and the question asked when an order's quantity breaks its
// rule on a security with a face unit.

#include "Core/Validation/zoValidationManager.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QString>
#include <functional>
#include <vector>

class TSignalItemList;
class TTarvoJob;

// Takes the failed jobs of over-the-counter follow-ups, which answer their own failures.
class IOtctResponseManager {
 public:
  virtual ~IOtctResponseManager() = default;
  // True when the manager took the failed job: nobody else reports it.
  virtual bool Handle(TTarvoJob* job) = 0;
};

// The user-to-firm lookup of administrators.
class IUserFirmJunction {
 public:
  virtual ~IUserFirmJunction() = default;
  // The firm of a user; empty for an unknown one.
  virtual QString FirmOfUser(const QString& user) = 0;
};

// The planned-operations calculator, shown modally over the orders of one packet entry.
class IPlannedOpsCalculator {
 public:
  virtual ~IPlannedOpsCalculator() = default;
  // `params`: FIRMID and, when known, BANKACCID; `packet`: the packet entry.
  virtual void ShowModal(const TRvsParams& params, TRvsRecord* packet) = 0;
};

// The liquidation-netting dialog's hold on a session.
class ILiquidationNetting {
 public:
  virtual ~ILiquidationNetting() = default;
  // The session has closed: a netting under way is given up.
  virtual void Cancel() = 0;
};

// The edition's question about a breach of the quantity rule ("QTY" or "QUANTITY") of a
// security with a FACEUNIT: the quantity is put as the amount it buys (lots times the lot
// size) in the face unit, with the text "ValidationQuantityError". 0 for every other breach
// (the manager asks its own question); else the answer.
int CurrencyQuantityWarning(TValidationManager* sender, PValidationWarningInfo info);

// The text of "ValidationQuantityError" with its English default, registered once.
void RegisterQuantityWarningText();

// What a session's user sees of the edition's menu entries and bars: the send-message and
// order-packet entries of the action menu (members of "TransactionsAllowed"; the packets also
// need OrderPacket), the administrators' bar ("Operators"), the actions, exchange-tables and
// firm-tables bars (while one of their buttons' actions is the user's) and the bank-account
// filter's bar (while FilterByBankAcc is). All off without a session.
struct TSessionChrome {
  bool SendMsgItem = false;
  bool OrderPacketItem = false;
  bool AdminActionsToolbar = false;
  bool ActionsToolbar = false;
  bool ExchangeTablesToolbar = false;
  bool FirmTablesToolbar = false;
  bool BankAccFilterToolbar = false;
  // Set while a session is open; the others are all off without one.
  bool SessionOpen = false;
  bool operator==(const TSessionChrome&) const = default;
};

// The edition's signals: the received negotiated deals (kind 100, item "SignalNegdeals"), and
// the trades, with market trades (kind 120, "SignalSystemTrades") when that item is on, else
// negotiated-deal trades (kind 130, "SignalNegdealTrades").
struct TCurrencySignal {
  int Kind = 0;
  // The table action whose rows signal.
  QString Action;
  // The signal item of the profile.
  QString Item;
};
std::vector<TCurrencySignal> CurrencySignals(const TSignalItemList& items);
// Whether a new or changed row signals: a negotiated deal that is not open ("O"); a trade of
// TRADETYPE "N" for market trades, "T" for negotiated-deal trades.
bool CurrencyRowSignals(const TCurrencySignal& signal, TRvsRecord* row);

// A signal raised: its kind, the item, the table action and the row.
using TCurrencySignalEvent = std::function<void(const TCurrencySignal& signal, TRvsRecord* row)>;

// Watches the tables of the enabled signals and raises a signal for every new or changed row
// that the signal's rule takes.
class TCurrencySignalWatch {
 public:
  TCurrencySignalWatch() = default;
  ~TCurrencySignalWatch();
  TCurrencySignalWatch(const TCurrencySignalWatch&) = delete;
  TCurrencySignalWatch& operator=(const TCurrencySignalWatch&) = delete;

  // Watches `table` for `signal` (replacing what watched it before); a null table is skipped.
  void Watch(const TCurrencySignal& signal, TRvsTable* table, TCurrencySignalEvent raise);
  // Stops watching every table (before the store's tables go, or to set the signals anew).
  void Clear();
  int Count() const { return int(fEntries.size()); }

 private:
  struct TEntry {
    TRvsTable* Table = nullptr;
    InterfacePtr<IRvsObserver> Observer;
  };
  std::vector<TEntry> fEntries;
};
