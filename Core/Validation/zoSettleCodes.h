#pragma once
// The settlement dates of a security per settle code, from the interface table
// "SEC_SETTLECODE". A security's rows are requested on the first question about it; until
// they arrive the answer is scLoading and the asking observer is told once they have. Rows
// older than five minutes by the trading system's clock are requested again.

#include "Platform/Rtl/Component.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Variant.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class IUlsoManager;
class TRvsColumn;
class TRvsParams;
class TRvsRecord;
class TRvsStore;
class TRvsTable;
class TRvsView;
class TTarvoJob;

enum TSettleCodesResult : uint8_t { scLoading, scFound, scNotDefined };

// Seconds after which a row of "SEC_SETTLECODE" is asked for again.
inline constexpr int kSettleCodesFreshSeconds = 300;

struct TSSCColumns {
  TRvsColumn* cSecBoard = nullptr;
  TRvsColumn* cSecCode = nullptr;
  TRvsColumn* cSettleCode = nullptr;
  TRvsColumn* cRepoTerm = nullptr;
  TRvsColumn* cAccruedInt = nullptr;
  TRvsColumn* cAccruedInt2 = nullptr;
  TRvsColumn* cSettleDate = nullptr;
  TRvsColumn* cSettleDate2 = nullptr;
  TRvsColumn* cUpdateTime = nullptr;
};
using PSSCColumns = TSSCColumns*;

class ISettleCodesObserver : public virtual IInterface {
 public:
  virtual void SettleCodesLoaded(bool success, TRvsParams* params) = 0;
};

// The observers waiting for one security's rows.
class TSettleCodesObservers {
 public:
  void Add(const InterfacePtr<ISettleCodesObserver>& observer);
  int Count() const { return int(fList.size()); }
  // Tells every observer in order and forgets them; the list is emptied before the first is
  // told, and nothing of this object is used after.
  void Notify(bool success, TRvsParams* params);

 private:
  std::vector<InterfacePtr<ISettleCodesObserver>> fList;
};

class ISecSettleCodes : public virtual IInterface {
 public:
  // `settleDate2` may be null; `observer` may be null.
  virtual TSettleCodesResult GetSettleDate(const Variant& secBoard, const Variant& secCode,
                                           const Variant& settleCode, const Variant& repoTerm,
                                           TDateTime& settleDate, TDateTime* settleDate2,
                                           const InterfacePtr<ISettleCodesObserver>& observer) = 0;
  virtual TSettleCodesResult GetSettleDate(TRvsRecord* secRecord, const Variant& settleCode,
                                           const Variant& repoTerm, TDateTime& settleDate,
                                           TDateTime* settleDate2,
                                           const InterfacePtr<ISettleCodesObserver>& observer) = 0;
  virtual TSettleCodesResult FindByDates(const Variant& secBoard, const Variant& secCode,
                                         const Variant& settleDate, const Variant& settleDate2,
                                         const Variant& settleCode, TRvsRecord*& rec,
                                         const InterfacePtr<ISettleCodesObserver>& observer) = 0;
  virtual TSettleCodesResult
  RequestSettleCodes(const Variant& secBoard, const Variant& secCode,
                     const InterfacePtr<ISettleCodesObserver>& observer) = 0;
  virtual TSettleCodesResult
  RequestSettleCodes(TRvsRecord* secRecord, const InterfacePtr<ISettleCodesObserver>& observer) = 0;
  // Never sends a request.
  virtual TSettleCodesResult GetSettleCodesState(const Variant& secBoard,
                                                 const Variant& secCode) = 0;
  virtual TSettleCodesResult GetSettleCodesState(TRvsRecord* secRecord) = 0;
  virtual TRvsRecord* FindRecord(const Variant& secBoard, const Variant& secCode) = 0;
  virtual TRvsRecord* FindRecord(const Variant& secBoard, const Variant& secCode,
                                 const Variant& settleCode) = 0;
  virtual TRvsRecord* FindRecord(const Variant& secBoard, const Variant& secCode,
                                 const Variant& settleCode, const Variant& repoTerm) = 0;
  virtual TDateTime GetNextSettleDate2(const Variant& secBoard, const Variant& secCode,
                                       const Variant& settleCode, TDateTime settleDate2) = 0;
  virtual void ReloadSettleCodes(const Variant& secBoard, const Variant& secCode) = 0;
  virtual void ReloadSettleCodes(TRvsRecord* secRecord) = 0;
  virtual bool IsAvailable() = 0;
  virtual TRvsTable* GetTable() = 0;
  virtual PSSCColumns GetColumns() = 0;
};

class TSecSettleCodes : public ISecSettleCodes {
 public:
  TSecSettleCodes(IUlsoManager* aManager, TRvsTable* aSecTable, TRvsTable* aSecSettleCodesTable);
  ~TSecSettleCodes() override;
  TSecSettleCodes(const TSecSettleCodes&) = delete;
  TSecSettleCodes& operator=(const TSecSettleCodes&) = delete;

  TSettleCodesResult GetSettleDate(const Variant& secBoard, const Variant& secCode,
                                   const Variant& settleCode, const Variant& repoTerm,
                                   TDateTime& settleDate, TDateTime* settleDate2,
                                   const InterfacePtr<ISettleCodesObserver>& observer) override;
  TSettleCodesResult GetSettleDate(TRvsRecord* secRecord, const Variant& settleCode,
                                   const Variant& repoTerm, TDateTime& settleDate,
                                   TDateTime* settleDate2,
                                   const InterfacePtr<ISettleCodesObserver>& observer) override;
  TSettleCodesResult FindByDates(const Variant& secBoard, const Variant& secCode,
                                 const Variant& settleDate, const Variant& settleDate2,
                                 const Variant& settleCode, TRvsRecord*& rec,
                                 const InterfacePtr<ISettleCodesObserver>& observer) override;
  TSettleCodesResult
  RequestSettleCodes(const Variant& secBoard, const Variant& secCode,
                     const InterfacePtr<ISettleCodesObserver>& observer) override;
  TSettleCodesResult
  RequestSettleCodes(TRvsRecord* secRecord,
                     const InterfacePtr<ISettleCodesObserver>& observer) override;
  TSettleCodesResult GetSettleCodesState(const Variant& secBoard, const Variant& secCode) override;
  TSettleCodesResult GetSettleCodesState(TRvsRecord* secRecord) override;
  TRvsRecord* FindRecord(const Variant& secBoard, const Variant& secCode) override;
  TRvsRecord* FindRecord(const Variant& secBoard, const Variant& secCode,
                         const Variant& settleCode) override;
  TRvsRecord* FindRecord(const Variant& secBoard, const Variant& secCode, const Variant& settleCode,
                         const Variant& repoTerm) override;
  TDateTime GetNextSettleDate2(const Variant& secBoard, const Variant& secCode,
                               const Variant& settleCode, TDateTime settleDate2) override;
  void ReloadSettleCodes(const Variant& secBoard, const Variant& secCode) override;
  void ReloadSettleCodes(TRvsRecord* secRecord) override;
  bool IsAvailable() override { return fSSCTable != nullptr; }
  TRvsTable* GetTable() override { return fSSCTable; }
  PSSCColumns GetColumns() override { return &fSSCColumns; }

  // The done event of a security's load job.
  void OnLoadDone(TTarvoJob* job);
  // Whether the row is recent enough to answer with (or its security's request is pending).
  bool IsRecordActual(TRvsRecord* rec);

 private:
  void LoadFromCacheOnce();
  // Forgets an answered security so that the next question requests it again; false while
  // its request is pending.
  bool ForgetSecurity(const Variant& secBoard, const Variant& secCode);
  static QString SecurityKey(const Variant& secBoard, const Variant& secCode);
  bool HasDateColumn() const { return fSSCTable && fSSCColumns.cSettleDate; }

  // Receives the done events of the load jobs. A component, so that a job whose answer comes
  // after this object has gone learns of it and calls nobody.
  class TLoadSink : public TComponent {
   public:
    explicit TLoadSink(TSecSettleCodes* owner) : fOwner(owner) {}
    void LoadDone(TTarvoJob* job) { fOwner->OnLoadDone(job); }

   private:
    TSecSettleCodes* fOwner;
  };

  IUlsoManager* fManager;
  std::unique_ptr<TLoadSink> fLoadSink;
  TRvsTable* fSecTable;
  TRvsTable* fSSCTable;
  TSSCColumns fSSCColumns;
  TRvsColumn* fSecSettleCode = nullptr;
  TRvsColumn* fSecSettleDate = nullptr;
  // Security key -> the observers waiting for its request.
  QHash<QString, std::shared_ptr<TSettleCodesObservers>> fRequestedSSC;
  QHash<QString, bool> fAnsweredSSC;
  bool fLoadedFromCache = false;
  TRvsView* fSettleDatesView = nullptr;
};

// The settle codes of a store's "SECURITIES" (required) and "SEC_SETTLECODE" (may be absent).
InterfacePtr<ISecSettleCodes> GetSecSettleCodes(IUlsoManager* manager, TRvsStore* store);
