#include "Currency/zoAccount.h"

#include "Core/Connection/zoTarvoJobs.h"
#include "Currency/fqTrdAccResolver.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

namespace {

const QString kTrdAcc = QStringLiteral("TRDACC");

} // namespace

TDefaultAccount::TDefaultAccount(TdlgBaseKQ* dialog)
    : fDialog(dialog), fFirmID(TransElemOwnFirm(dialog)), fTable(StoreTable(dialog, kTrdAcc)),
      fSink(std::make_unique<TTransElemJobSink>([this](TTarvoJob* job) {
        // A failed load leaves the account not ready; the session reports the failure.
        if (job && job->Success())
          SelectDefault();
      })) {
  Refresh();
}

TDefaultAccount::~TDefaultAccount() = default;

QString TDefaultAccount::Account() const {
  return RowText(fRow, QStringLiteral("TRDACCID"));
}

void TDefaultAccount::SetFirmId(const QString& value) {
  const QString firm = value.isEmpty() ? TransElemOwnFirm(fDialog) : value;
  if (firm == fFirmID)
    return;
  fFirmID = firm;
  Refresh();
}

bool TDefaultAccount::CurrencyMarket() const {
  // A dialog of a single-market session has no market of its own: the session's decides.
  const TRvsMarketType market = fDialog->MarketType();
  if (market == mktAnything)
    return (TransElemMarkets(fDialog) & (TRvsMarketTypes(1) << mktCurrency)) != 0;
  return market == mktCurrency;
}

void TDefaultAccount::Refresh() {
  if (!CurrencyMarket()) {
    fRow = nullptr;
    fIsReady = true;
    return;
  }
  fRow = nullptr;
  SelectDefault();
  if (fRow)
    return;
  fIsReady = false;
  if (!fTable)
    fTable = StoreTable(fDialog, kTrdAcc);
  if (fFirmID != TransElemOwnFirm(fDialog)) {
    TRvsParams params;
    params.Put(QStringLiteral("FIRMID"), Variant(fFirmID));
    LoadSessionTable(fDialog, kTrdAcc, &params, false, fSink.get());
  } else {
    LoadSessionTable(fDialog, kTrdAcc, nullptr, false, fSink.get());
  }
}

void TDefaultAccount::SelectDefault() {
  fIsReady = true;
  if (!fTable)
    fTable = StoreTable(fDialog, kTrdAcc);
  // The firm and the type are compared as values, so that no firm code can change the search.
  fRow = FindDefaultTradingAccount(fTable, fFirmID);
}
