/*
 * Gives tests in-memory tables to fill and two fakes that answer from them or record what was
 * asked of them. TValidationStore creates the tables, and its interface model reads the same
 * store, so a row added with Security or Rule can be looked up at once. The session facade sends
 * nothing: LoadTable queues a job that stays open until the test ends it with Finish, which lets a
 * test look at the state in between. TMarketScope covers the one setting outside the store, the
 * supported markets, and has to live as long as the test needs them.
 */
#pragma once
// A store of its own with "SECURITIES", "SYS_VALIDATION", "SEC_SETTLECODE_STATS" and
// "SEC_SETTLECODE", and a fake interface model and session facade over it.

#include "Base/zoAccessManager.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QHash>
#include <memory>
#include <vector>

namespace tt_test {

// Goes through text and not through a double, so a value such as 0.1 stays exact.
inline Variant Fx(const char* text) {
  return VarFixedCreate(StrToFixed(QString::fromLatin1(text)));
}

class TFakeIface : public ITarvoIface {
 public:
  // The store is borrowed and must outlive this object.
  explicit TFakeIface(TRvsStore* store) : fStore(store) {}

  TRvsStore* Store() const override { return fStore; }
  TRvsRecord* FindSecurity(const QString& secBoard, const QString& secCode) const override {
    // The values follow the order of the primary key, "SECBOARD,SECCODE".
    return fStore->GetTable(QStringLiteral("SECURITIES"))->Find({secBoard, secCode});
  }
  TRvsRecord* FindSecurity(const TRvsParams* params) const override {
    return FindSecurity(VarToStr(params->Get(QStringLiteral("SECBOARD"))),
                        VarToStr(params->Get(QStringLiteral("SECCODE"))));
  }
  uint32_t GetBoardOrderMethods(const QString& secBoard, int /*index*/) const override {
    // A board the test has not entered has no order methods, 0.
    return Boards.value(secBoard, 0);
  }
  // Lots x lot size x price, exactly; the arguments are kept for the tests.
  TFixed QuantityToValue(TRvsRecord* secRow, int64_t quantity, const TFixed& price,
                         const QString& settleCode, TValueCalculationRule rule,
                         TDateTime /*settleDate*/) const override {
    // Noted before anything is computed, so the call is on record whatever follows. The settlement
    // date is the one argument of the calculation that is not kept.
    ValueCalls.push_back({quantity, price, settleCode, rule});
    const TSecuritiesTable securities(fStore, nullptr, true);
    // Three lots of a security with lot size 10 are 30 units. At a price of 2.5 the value is 75,
    // while vcrExcludePrice returns the 30 and leaves the price out.
    const TFixed units = TFixed(quantity) * securities.LotSize(secRow);
    return rule == vcrExcludePrice ? units : units * price;
  }
  TRvsTable* FindTable(const QString& name) const override { return fStore->FindTable(name); }

  struct TValueCall {
    int64_t Quantity;
    TFixed Price;
    QString SettleCode;
    TValueCalculationRule Rule;
  };
  // Mutable because QuantityToValue is const and still has to record its calls.
  mutable std::vector<TValueCall> ValueCalls;
  QHash<QString, uint32_t> Boards;

 private:
  TRvsStore* fStore;
};

class TFakeUlsoManager : public IUlsoManager {
 public:
  struct TRequest {
    QString Table;
    QString SecBoard;
    QString SecCode;
    TTableLoadType LoadType;
    // The queued job, with its done event.
    std::unique_ptr<TTarvoLoadTableJob> Job;
  };

  // Nothing is loaded here. The table stays as it is until the test changes it and calls Finish.
  int64_t LoadTable(const QString& tableName, const TRvsParams* params, bool complete,
                    const TTarvoJobDoneEvent& onDone, TTableLoadType loadType,
                    int64_t /*userRef*/) override {
    auto job = std::make_unique<TTarvoLoadTableJob>(nullptr, params, complete, loadType);
    job->SetOnDone(onDone);
    // The keys are kept as text beside the job, so a test can compare them without reading the
    // job's parameters.
    Requests.push_back({tableName, VarToStr(params->Get(QStringLiteral("SECBOARD"))),
                        VarToStr(params->Get(QStringLiteral("SECCODE"))), loadType,
                        std::move(job)});
    // The returned number counts from 1, while Finish takes an index from 0: the first request
    // returns 1 and is finished with Finish(0, ...).
    return int64_t(Requests.size());
  }
  // Reports that the cache had nothing, so the caller has to go on without it; the counter shows
  // that it tried.
  bool LoadTableFromCache(TRvsTable* /*table*/) override {
    ++CacheLoads;
    return false;
  }
  void ClearTableForParams(TRvsTable* table, const TRvsParams* params) override {
    ++Clears;
    // Runs from the last row down, so that deleting a row does not shift those still to be
    // visited. Only board and security are compared, so in the settlement code statistics the rows
    // of every settlement code go.
    for (int i = table->Records()->Count() - 1; i >= 0; --i) {
      TRvsRecord* row = table->Records()->Records(i);
      if (VarToStr(row->GetDataN(QStringLiteral("SECBOARD"))) ==
              VarToStr(params->Get(QStringLiteral("SECBOARD"))) &&
          VarToStr(row->GetDataN(QStringLiteral("SECCODE"))) ==
              VarToStr(params->Get(QStringLiteral("SECCODE"))))
        row->Delete();
    }
  }
  int State() const override { return ConnectionState; }
  TDateTime SystemDateTime() const override { return Now; }
  TDateTime TradeSessionDate() const override { return SessionDate; }
  // The transaction dialogs' part of the facade: not used here.
  void Execute(const QString&, const TRvsParams*, const TTarvoJobDoneEvent&, int64_t,
               TTarvoJobFlags) override {}
  int ValidateTransaction(QObject*, const QString&, TRvsParams*) override { return 6; }
  int ValidateParameter(QObject*, const QString&, const QString&, const Variant&, TRvsRecord*,
                        TRvsRecord*) override {
    return 6;
  }
  uint32_t BoardOrderMethods(const QString&, int) const override { return 0; }
  QStringList TransactionFields(const QString&) const override { return {}; }

  // Finishes request `index` as the session does: the job's done event, unless its handler
  // has gone.
  void Finish(size_t index, bool success) {
    // The index must be that of an existing request, as it is not checked. The handler may ask for
    // another load and make the vector grow: the job is on the heap, so this pointer stays valid.
    TTarvoLoadTableJob* job = Requests[index].Job.get();
    // Set before the event, because the handler gets nothing but the job to learn the outcome
    // from.
    job->SetSuccess(success);
    if (!job->OnDoneDead())
      job->OnDone()(job);
  }

  std::vector<TRequest> Requests;
  int CacheLoads = 0;
  int Clears = 0;
  int ConnectionState = 4;
  // Noon on the session date below, so clock and session agree unless a test changes one of them.
  TDateTime Now = EncodeDateTime(2026, 12, 31, 12, 0, 0, 0);
  TDateTime SessionDate = EncodeDate(2026, 12, 31);
};

// The members are built in this order: the store comes first because the interface model takes its
// address, and the table pointers are filled in by the constructor and belong to the store.
struct TValidationStore {
  TRvsStore store{QStringLiteral("IFACE")};
  TRvsTable* securities;
  TRvsTable* rules;
  TRvsTable* stats;
  TFakeIface iface{&store};

  TValidationStore() {
    // Done before the tables exist, so that the type is known when rows with fixed values come in.
    RegisterFixedVariantType();
    // The order in which columns are added is also the order of the values in Insert. A new column
    // goes after those that Security fills by position, or its list has to change too.
    securities = store.Tables()->Add(QStringLiteral("SECURITIES"));
    Chars(securities, "SECBOARD", 4);
    Chars(securities, "SECCODE", 12);
    securities->Columns()->Add(QStringLiteral("DECIMALS"), dtInteger);
    securities->Columns()->Add(QStringLiteral("LOTSIZE"), dtInteger);
    Chars(securities, "WARNPRICETYPE", 1);
    Chars(securities, "INSTRTYPE", 1);
    for (const char* name : {"WAPRICE", "PREVWAPRICE", "WARNPRICE", "WARNPRICEPCT", "LAST",
                             "PREVPRICE", "MARKETPRICE", "BASEPRICE"})
      securities->Columns()->Add(QString::fromLatin1(name), dtFixed);
    securities->Columns()->Add(QStringLiteral("SYS_VALIDATION"), dtWideString)->SetLength(80);
    securities->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));

    rules = store.Tables()->Add(QStringLiteral("SYS_VALIDATION"));
    Chars(rules, "SECBOARD", 4);
    Chars(rules, "SECCODE", 12);
    Chars(rules, "PARAMETER", 12);
    Chars(rules, "VALIDATION", 12);
    for (const char* name : {"VALUE", "PERCENT", "MINIMUM", "MAXIMUM"})
      rules->Columns()->Add(QString::fromLatin1(name), dtFixed);
    Chars(rules, "ORDERTYPES", 1);
    Chars(rules, "URGENT", 1);
    Chars(rules, "PROHIBITBREACH", 1);
    rules->Columns()->Add(QStringLiteral("SYS_USERSTATUS"), dtBoolean);
    // The kind in VALIDATION is not part of the key, so a security has one rule for each parameter
    // on a board.
    rules->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE,PARAMETER"));

    stats = store.Tables()->Add(QStringLiteral("SEC_SETTLECODE_STATS"));
    Chars(stats, "SECBOARD", 4);
    Chars(stats, "SECCODE", 12);
    Chars(stats, "SETTLECODE", 12);
    stats->Columns()->Add(QStringLiteral("BID"), dtFixed);
    stats->Columns()->Add(QStringLiteral("OFFER"), dtFixed);
    stats->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE,SETTLECODE"));
  }

  static void Chars(TRvsTable* table, const char* name, int length) {
    table->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(length);
  }

  // A security with its decimals, lot size and weighted average price.
  TRvsRecord* Security(const char* board, const char* code, int decimals, int lotSize,
                       const char* waPrice, const char* warnPriceType = "C",
                       const char* warnPct = "10") {
    // Fills the first five columns, up to WARNPRICETYPE. The prices after them are set by name
    // below, and a null pointer for one leaves its column unset.
    TRvsRecord* row = securities->Insert({QString::fromLatin1(board), QString::fromLatin1(code),
                                          decimals, lotSize, QString::fromLatin1(warnPriceType)});
    row->Edit();
    if (waPrice)
      row->SetDataN(QStringLiteral("WAPRICE"), Fx(waPrice));
    if (warnPct)
      row->SetDataN(QStringLiteral("WARNPRICEPCT"), Fx(warnPct));
    row->Post();
    return row;
  }

  // A rule: kind and its VALUE, PERCENT, MINIMUM, MAXIMUM (null when nullptr).
  TRvsRecord* Rule(const char* board, const char* code, const char* parameter, const char* kind,
                   const char* value, const char* percent, const char* minimum, const char* maximum,
                   const char* prohibit = "N") {
    // A missing limit has to be null and not zero, as zero would be a limit of its own.
    const auto fx = [](const char* text) { return text ? Fx(text) : Null(); };
    // Twelve values for the twelve columns in the order they were added: "A" goes to ORDERTYPES,
    // "N" to URGENT, and the final true to SYS_USERSTATUS.
    return rules->Insert({QString::fromLatin1(board), QString::fromLatin1(code),
                          QString::fromLatin1(parameter), QString::fromLatin1(kind), fx(value),
                          fx(percent), fx(minimum), fx(maximum), QStringLiteral("A"),
                          QStringLiteral("N"), QString::fromLatin1(prohibit), true});
  }
};

// Supported markets for one test; the previous set comes back afterwards.
class TMarketScope {
 public:
  // The old set is read in the initializer, before the body replaces it; the other way round it
  // would be lost.
  explicit TMarketScope(TRvsMarketTypes markets) : fPrevious(SupportedMarkets()) {
    SetSupportedMarkets(markets);
  }
  // Runs also when a failed ASSERT leaves the test early. Nested scopes unwind from the inside
  // out, each restoring what it found.
  ~TMarketScope() { SetSupportedMarkets(fPrevious); }
  // A copy would put the old set back a second time, at the end of its own life.
  TMarketScope(const TMarketScope&) = delete;
  TMarketScope& operator=(const TMarketScope&) = delete;

 private:
  TRvsMarketTypes fPrevious;
};

} // namespace tt_test
