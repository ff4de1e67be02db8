/*
 * Connects amount fillers to the tables of one store through observers. Attach can be called
 * repeatedly as tables appear: it adds what is still lacking and starts afresh when given another
 * store. From then on, a table's prepare events lead to its filler, which completes the row before
 * the commit. Tables are held as raw pointers, so Detach or the destructor has to run while the
 * store still exists.
 */
#include "Currency/fqAmountHandlers.h"

#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

namespace {

// Hands each row of one table to its filler while its insert or update is being prepared, so
// that the filler writes into the values about to be committed and no second update follows.
class TAmountObserver : public IRvsObserver {
 public:
  TAmountObserver(std::shared_ptr<TAmountFiller> filler, std::shared_ptr<bool> securitiesStale)
      : fFiller(std::move(filler)), fSecuritiesStale(std::move(securitiesStale)) {}

  void RecordEvent(TRvsTable* table, const TNotification& event) override {
    // Events raised on this table by FillRow's own writes arrive while fFilling is set and are
    // dropped, otherwise filling could call itself again.
    if (fFilling || event.Sender->Sphere() != spData)
      return;
    TRvsRecord* row = nullptr;
    // An insert is sent by the record list with the row as its target, whereas an update is sent
    // by the row itself, which the list owns.
    if (event.Action == acPrepareInsert && event.Sender == table->Records())
      row = static_cast<TRvsRecord*>(event.Target);
    else if (event.Action == acPrepareUpdate && event.Sender->Owner() == table->Records())
      row = static_cast<TRvsRecord*>(event.Sender);
    if (!row)
      return;
    if (*fSecuritiesStale) {
      *fSecuritiesStale = false;
      fFiller->SecuritiesChanged();
    }
    fFilling = true;
    // Without the reset on an exception, one failing row would leave the guard set and the
    // observer would ignore all later rows.
    try {
      fFiller->FillRow(row);
    } catch (...) {
      fFilling = false;
      throw;
    }
    fFilling = false;
  }

 private:
  std::shared_ptr<TAmountFiller> fFiller;
  std::shared_ptr<bool> fSecuritiesStale;
  bool fFilling = false;
};

// Marks the fillers' copy of the securities stale on any change of the securities table.
class TSecuritiesObserver : public IRvsObserver {
 public:
  explicit TSecuritiesObserver(std::shared_ptr<bool> stale) : fStale(std::move(stale)) {}
  void RecordEvent(TRvsTable* /*table*/, const TNotification& event) override {
    if (event.Action == acConfirmInsert || event.Action == acConfirmUpdate ||
        event.Action == acConfirmDelete)
      *fStale = true;
  }

 private:
  std::shared_ptr<bool> fStale;
};

} // namespace

TAmountHandlers::~TAmountHandlers() {
  Detach();
}

QStringList TAmountHandlers::TableNames(bool currencyMarket) {
  if (!currencyMarket)
    return {QStringLiteral("TRADES")};
  return {QStringLiteral("ORDERS"), QStringLiteral("TRADES"), QStringLiteral("ALLTRADES"),
          QStringLiteral("NEGDEALS")};
}

void TAmountHandlers::Attach(TRvsStore* store, const QStringList& tables) {
  if (!store)
    return;
  if (store != fStore) {
    Detach();
    fStore = store;
  }
  if (!fSecurities) {
    fSecurities = store->FindTable(QStringLiteral("SECURITIES"));
    // Without SECURITIES no table is attached; fSecurities stays null, so the next call looks for
    // it again.
    if (!fSecurities)
      return;
    fSecuritiesObserver = MakeInterface<TSecuritiesObserver>(fSecuritiesStale);
    fSecurities->AppendObserver(fSecuritiesObserver);
  }
  for (const QString& name : tables) {
    // A second observer would fill the same rows twice. This also covers a name listed twice in
    // one call.
    if (Watches(name))
      continue;
    TRvsTable* table = store->FindTable(name);
    if (!table)
      continue;
    auto filler = std::make_shared<TAmountFiller>(table, fSecurities);
    // An unusable filler is dropped without an entry, so Watches stays false for the table and a
    // later call tries it again.
    if (!filler->Usable())
      continue;
    InterfacePtr<IRvsObserver> observer(MakeInterface<TAmountObserver>(filler, fSecuritiesStale));
    table->AppendObserver(observer);
    fFillers.push_back(std::move(filler));
    fEntries.push_back({name, table, std::move(observer)});
  }
}

void TAmountHandlers::Detach() {
  // Observers are removed before the entries are cleared, since the entries hold the pointers
  // needed to remove them.
  for (TEntry& entry : fEntries)
    entry.Table->RemoveObserver(entry.Observer);
  fEntries.clear();
  fFillers.clear();
  if (fSecurities)
    fSecurities->RemoveObserver(fSecuritiesObserver);
  // Nulling the pointers makes a second Detach harmless, as when the destructor follows an
  // explicit call.
  fSecurities = nullptr;
  fSecuritiesObserver = nullptr;
  fStore = nullptr;
  *fSecuritiesStale = false;
}

bool TAmountHandlers::Watches(const QString& table) const {
  return std::any_of(fEntries.begin(), fEntries.end(),
                     [&](const TEntry& entry) { return entry.Name == table; });
}
