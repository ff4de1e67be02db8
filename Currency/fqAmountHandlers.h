// The row handlers that keep AMOUNT and CURRCODE of a session's order, trade and deal tables
// filled: each watched table gets an observer that hands every inserted or changed row to
// its amount filler. The fillers read the securities again after the securities change.
#pragma once

#include "Currency/fqAmountFiller.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TRvsStore;

class TAmountHandlers {
 public:
  TAmountHandlers() = default;
  ~TAmountHandlers();
  TAmountHandlers(const TAmountHandlers&) = delete;
  TAmountHandlers& operator=(const TAmountHandlers&) = delete;

  // The tables of a store that get a filler: orders, all trades and negotiated deals only
  // for the currency market, trades always.
  static QStringList TableNames(bool currencyMarket);

  // Attaches a filler to each named table of `store` that exists and has none yet; the
  // securities come from "SECURITIES". Tables that are missing now are tried on the next call.
  void Attach(TRvsStore* store, const QStringList& tables);
  // Removes every observer and frees the fillers (before the store goes).
  void Detach();
  // True when the named table has a working filler.
  bool Watches(const QString& table) const;

 private:
  struct TEntry {
    QString Name;
    TRvsTable* Table = nullptr;
    InterfacePtr<IRvsObserver> Observer;
  };
  TRvsStore* fStore = nullptr;
  TRvsTable* fSecurities = nullptr;
  InterfacePtr<IRvsObserver> fSecuritiesObserver;
  std::vector<TEntry> fEntries;
  std::vector<std::shared_ptr<TAmountFiller>> fFillers;
  // Set by the securities' observer; the fillers re-read them before their next row.
  std::shared_ptr<bool> fSecuritiesStale = std::make_shared<bool>(false);
};
