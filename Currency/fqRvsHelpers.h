#pragma once
// The currency edition's typed helpers over tables of the main store, and the storage module
// that owns them from each "store created" to the next "store destroyed".
//
// A helper binds its table and columns by name when it is made (a missing optional column
// stays null); an observing helper hears its table's record events. No exception leaves an
// event: a failure is logged and the change goes on. The heavier work waits for the session
// timer: the aggregated negotiated-deal book of the noted securities, the auctions' deals and
// levels.

#include "Core/Modules/zoKQBaseActions.h"
#include "Currency/fqAuctionCB.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class ITarvoMessageObserver;
class TGVStorage;
class TRvsView;
class TTarvoMessage;
class TUlsoManager;

// FIRMS.TYPE bits of a pseudo firm (bits 13 and 14).
inline constexpr int kPseudoFirmMask = 0x6000;

// A column a helper binds: its name in the table, the member of `TOwner` that holds it, and
// whether the table may lack it (the member stays null then).
template <class TOwner> struct TGVColumn {
  const char* Name;
  TRvsColumn* TOwner::*Member;
  bool Optional = false;
};

class TGVRvsTableHelper : public TNamedTableHelper {
 public:
  // Binds at once: the store must hold the tables by now.
  explicit TGVRvsTableHelper(TGVStorage* storage, bool optional = false);
  TGVStorage* Storage() const { return fStorage; }

 protected:
  // Registers each of `columns` (members of `owner`: this helper or a part of it) for Bind.
  template <class TOwner, size_t N>
  void Columns(TOwner* owner, const TGVColumn<TOwner> (&columns)[N]) {
    for (const TGVColumn<TOwner>& column : columns)
      Field(&(owner->*column.Member), QLatin1String(column.Name), column.Optional);
  }

  TGVStorage* fStorage;
};

// The columns of a row of a negotiated-deal book, its own or the aggregated one.
struct TGVBookColumns {
  TRvsColumn* cSecBoard = nullptr;
  TRvsColumn* cSecCode = nullptr;
  TRvsColumn* cBuySell = nullptr;
  TRvsColumn* cPrice = nullptr;
  TRvsColumn* cQuantity = nullptr;
};

class TObservableTableHelper : public TGVRvsTableHelper {
 public:
  explicit TObservableTableHelper(TGVStorage* storage, bool optional = false);
  ~TObservableTableHelper() override;

  // The inherited binding, then the helper hears the bound table.
  void Bind() override;

  // Kinds: 0 insert, 1 update, 2 delete.
  virtual void BeforeRecordChange(TRvsRecord* record, int kind);
  virtual void AfterRecordChange(TRvsRecord* record, int kind);
  // Prepare events go to BeforeRecordChange, confirm events to AfterRecordChange; the rest
  // (rename, status, destruction) are ignored.
  virtual void TableNotify(const TNotification& event);

 private:
  class TObserver;
  InterfacePtr<IRvsObserver> fObserver;
};

class TGVAuctStats : public TObservableTableHelper {
 public:
  explicit TGVAuctStats(TGVStorage* storage);

  // The server's AUCTSTATS carries auction numbers.
  bool HasNoCcpCbAuctions() const { return cAuctNo != nullptr; }
  // An active numbered auction for the record's SECBOARD and SECCODE.
  bool HasActiveAuction(TRvsRecord* record) const;
  void AfterRecordChange(TRvsRecord* record, int kind) override;

  TRvsColumn* cSecBoard = nullptr;
  TRvsColumn* cSecCode = nullptr;
  TRvsColumn* cPeriod = nullptr;
  TRvsColumn* cStartTime = nullptr;
  TRvsColumn* cEndTime = nullptr;
  TRvsColumn* cStatus = nullptr;
  TRvsColumn* cBuySell = nullptr;
  TRvsColumn* cAuctNo = nullptr;
};

class TGVFirms : public TObservableTableHelper {
 public:
  explicit TGVFirms(TGVStorage* storage);
  // The FIRMID of every firm whose TYPE shares a bit with kPseudoFirmMask, in view order.
  void GetPseudoFirms(QStringList& list) const;

  TRvsColumn* cFirmID = nullptr;
  TRvsColumn* cFirmName = nullptr;
  TRvsColumn* cFirmType = nullptr;
  TRvsColumn* cExchange = nullptr;
  TRvsColumn* cFirmCode = nullptr;
};

class TGVNegdeals : public TObservableTableHelper {
 public:
  explicit TGVNegdeals(TGVStorage* storage);
  ~TGVNegdeals() override;

  void Bind() override;
  // An ACBT deal is stamped with its auction and its contribution to the auction's levels
  // replaced; a deal that goes takes its contribution away.
  void BeforeRecordChange(TRvsRecord* record, int kind) override;
  // The unstamped ACBT deals that an auction now covers are stamped and applied.
  void AssignAuctions();
  static bool IsActiveStatus(const QString& status);

  TRvsView* fCbView = nullptr;
  TRvsColumn* cDealNo = nullptr;
  TRvsColumn* cDealTime = nullptr;
  TRvsColumn* cSecBoard = nullptr;
  TRvsColumn* cSecCode = nullptr;
  TRvsColumn* cBuySell = nullptr;
  TRvsColumn* cPrice = nullptr;
  TRvsColumn* cQuantity = nullptr;
  TRvsColumn* cBalance = nullptr;
  TRvsColumn* cStatus = nullptr;
  TRvsColumn* cAuctNo = nullptr;

 private:
  // Sets AUCTNO and replaces the deal's contribution; a broken level is logged and the
  // auction made again from its contributions.
  void ApplyDealToAuction(TRvsRecord* record, TCbAuctions::TCbAuction* auction);
  bool fAssigning = false;
};

class TGVCbAuctOrders : public TGVRvsTableHelper {
 public:
  explicit TGVCbAuctOrders(TGVStorage* storage);

  TRvsColumn* cAuctNo = nullptr;
  TRvsColumn* cLevel = nullptr;
  TRvsColumn* cSecBoard = nullptr;
  TRvsColumn* cSecCode = nullptr;
  TRvsColumn* cBuySell = nullptr;
  TRvsColumn* cCount = nullptr;
  TRvsColumn* cRunningCount = nullptr;
  TRvsColumn* cPrice = nullptr;
  TRvsColumn* cQuantity = nullptr;
  TRvsColumn* cRunningQuantity = nullptr;
  TRvsColumn* cWaPrice = nullptr;
};

class TGVNegdealbook : public TObservableTableHelper, public TGVBookColumns {
 public:
  // Also tells the session that NEGDEALBOOK is in use.
  explicit TGVNegdealbook(TGVStorage* storage);
  ~TGVNegdealbook() override;
  // Notes "BOARD:CODE" of a changed ACBT row.
  void BeforeRecordChange(TRvsRecord* record, int kind) override;
  // The noted securities' aggregated books made again, in one freeze of NEGDEAL_ORDERBOOK.
  void BuildBooks();
  const QStringList& UpdatedBooks() const { return fUpdatedBooks; }

 private:
  // The session's interface message of the table; null without one.
  TTarvoMessage* Message() const;
  std::shared_ptr<ITarvoMessageObserver> fInUse;
  // Sorted, without duplicates, letter case ignored.
  QStringList fUpdatedBooks;
};

class TGVNegdealbookAgg : public TObservableTableHelper, public TGVBookColumns {
 public:
  explicit TGVNegdealbookAgg(TGVStorage* storage);
  // The security's rows made again from NEGDEALBOOK in price order: one row per run of
  // equal side and price.
  void BuildBook(const QString& board, const QString& security);
  // The same for several securities (board, code) in one pass over each table.
  void BuildBooks(const std::vector<std::pair<QString, QString>>& books);

 private:
  void AddBookRow(const QString& board, const QString& security, const QString& side,
                  const TFixed& price, int64_t quantity);
};

class TGVStorage : public TmdlKQBaseActions {
  Q_OBJECT

 public:
  explicit TGVStorage(TComponent* owner = nullptr);
  ~TGVStorage() override;

  // The single instance while it lives; null before and after.
  static TGVStorage* Instance();

  // The store the helpers bind to: the one set, else the host's main store.
  TRvsStore* Store() const;
  void SetStore(TRvsStore* store) { fStore = store; }
  // The session facade (null when the window has none).
  TUlsoManager* Facade() const { return fFacadeSource ? fFacadeSource() : nullptr; }
  void SetFacadeSource(std::function<TUlsoManager*()> source) { fFacadeSource = std::move(source); }

  void HandleBroadcast(TBroadcast& broadcast) override;
  void CreateHelpers();
  // Frees the helpers in reverse order; a second call does nothing.
  void FreeHelpers();
  void SessionTimer();

  TCbAuctions* CbAuctions() const { return fCbAuctions.get(); }
  TGVAuctStats* AuctStats() const { return fAuctStats.get(); }
  TGVFirms* Firms() const { return fFirms.get(); }
  TGVNegdeals* Negdeals() const { return fNegdeals.get(); }
  TGVNegdealbook* Negdealbook() const { return fNegdealbook.get(); }
  TGVNegdealbookAgg* NegdealbookAgg() const { return fNegdealbookAgg.get(); }
  TGVCbAuctOrders* CbAuctOrders() const { return fCbAuctOrders.get(); }

 private:
  std::unique_ptr<TCbAuctions> fCbAuctions;
  std::unique_ptr<TGVAuctStats> fAuctStats;
  std::unique_ptr<TGVFirms> fFirms;
  std::unique_ptr<TGVNegdeals> fNegdeals;
  std::unique_ptr<TGVNegdealbook> fNegdealbook;
  std::unique_ptr<TGVNegdealbookAgg> fNegdealbookAgg;
  std::unique_ptr<TGVCbAuctOrders> fCbAuctOrders;
  TRvsStore* fStore = nullptr;
  std::function<TUlsoManager*()> fFacadeSource;
};
