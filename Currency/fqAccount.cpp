/*
 * Finds the ACCOUNT for a transaction among the TRDACC rows of a store, and requests those rows
 * ahead of time when they are missing. Filling and prefetching choose the firm in the same order:
 * USERFIRMID, FIRMID, then the session's own. The firms already requested sit in one static list
 * shared by all dialogs, which lasts until ResetDefaultAccounts drops it.
 */
#include "Currency/fqAccount.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Currency/fqTrdAccResolver.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QStringList>

#include <algorithm>
#include <memory>

namespace {

const QString kAccount = QStringLiteral("ACCOUNT");
const QString kUserFirmId = QStringLiteral("USERFIRMID");
const QString kFirmId = QStringLiteral("FIRMID");
const QString kTrdAcc = QStringLiteral("TRDACC");

// The firms whose trading accounts were asked for in this session, sorted.
std::unique_ptr<QStringList>& RequestedFirms() {
  static std::unique_ptr<QStringList> firms;
  return firms;
}

QString FirmOfUser(const QString& userFirm) {
  TUserFirmJunction* junction = TUserFirmJunction::Instance();
  return junction ? junction->FirmOfUser(userFirm) : QString();
}

QString Trimmed(const Variant& value) {
  return VarIsEmptyOrNull(value) ? QString() : VarToStr(value).trimmed();
}

} // namespace

void FillDefaultAccount(TRvsStore* store, const QString& sessionFirm, TRvsParams& params) {
  // An ACCOUNT that holds an empty string counts as lacking, just like a null one.
  if (TRvsParam* account = params.Find(kAccount);
      account && !VarIsEmptyOrNull(account->Value()) && !VarToStr(account->Value()).isEmpty())
    return;
  QString firm = sessionFirm;
  QString source = sessionFirm;
  if (TRvsParam* userFirm = params.Find(kUserFirmId)) {
    source = Trimmed(userFirm->Value());
    // The table lookup uses the junction's firm, while source keeps the USERFIRMID text for the
    // fallback name.
    firm = FirmOfUser(source);
  } else if (TRvsParam* firmParam = params.Find(kFirmId)) {
    source = Trimmed(firmParam->Value());
    firm = source;
  }
  TRvsRecord* row = FindDefaultTradingAccount(store ? store->FindTable(kTrdAcc) : nullptr, firm);
  // Without a default row, "MC0012300000" loses its last five characters and becomes
  // "MC00123CURR0". A source of five characters or fewer gives plain "CURR0"; the max matters
  // because left() with a negative count would return the whole string.
  const QString account =
      row ? RowText(row, QStringLiteral("TRDACCID"))
          : source.left(std::max<qsizetype>(0, source.size() - 5)) + QStringLiteral("CURR0");
  params.Put(kAccount, Variant(account))->SetVisible(false);
}

void FillDefaultAccount(const TdlgBaseKQ* dialog, TRvsParams& params) {
  FillDefaultAccount(dialog ? dialog->Store() : nullptr, TransElemOwnFirm(dialog), params);
}

void PrefetchDefaultAccount(const TdlgBaseKQ* dialog, TRvsRecord* record) {
  if (!record || !record->Table())
    return;
  TRvsColumnList* columns = record->Table()->Columns();
  TRvsColumn* account = columns->FindColumn(kAccount);
  if (!account || !VarIsNull(record->GetDataC(account)))
    return;
  const QString ownFirm = TransElemOwnFirm(dialog);
  QString firm = ownFirm;
  if (TRvsColumn* userFirm = columns->FindColumn(kUserFirmId))
    firm = FirmOfUser(RowText(record, userFirm));
  else if (TRvsColumn* firmColumn = columns->FindColumn(kFirmId))
    firm = RowText(record, firmColumn);
  // The firm is noted first, even if the store already holds its default account, so later calls
  // for it stop here without a table search.
  if (MarkAccountsRequested(firm) ||
      FindDefaultTradingAccount(StoreTable(dialog, kTrdAcc), firm) != nullptr)
    return;
  if (firm != ownFirm) {
    TRvsParams params;
    params.Put(kFirmId, Variant(firm));
    LoadSessionTable(dialog, kTrdAcc, &params, false);
  } else {
    LoadSessionTable(dialog, kTrdAcc, nullptr, false);
  }
}

bool MarkAccountsRequested(const QString& firm) {
  std::unique_ptr<QStringList>& firms = RequestedFirms();
  if (!firms)
    firms = std::make_unique<QStringList>();
  // The one search answers both whether the firm is known and where to insert it, which keeps the
  // list sorted.
  const auto place = std::lower_bound(firms->begin(), firms->end(), firm);
  if (place != firms->end() && *place == firm)
    return true;
  firms->insert(place, firm);
  return false;
}

void ResetDefaultAccounts() {
  RequestedFirms().reset();
}
