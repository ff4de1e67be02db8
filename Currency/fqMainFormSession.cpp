// The currency main window's part in the session's opening: which actions the session's
// interface has, the tables the bank-account and asset windows read, the system notices and
// the received-negotiated-deals option.
#include "Currency/fqMainForm.h"

#include "Base/zoAccessManager.h"
#include "Core/zoBaseMainFormActions.h"
#include "Core/zoUlso.h"
#include "Currency/fqSettings.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

// User-type bit of the access manager that allows risk transfers.
constexpr uint32_t kRiskTransferUserType = 64;

// The logged-on user's edition profile; null while the edition's settings manager is not
// the process's (a window made without the edition's start-up keeps the options' defaults).
const TGVProfile* CurrentProfile() {
  try {
    return GVProfile();
  } catch (const Exception&) {
    return nullptr;
  }
}

QString TextOf(TRvsRecord* record, const char* column) {
  TRvsColumn* found = record->Table()->Columns()->FindColumn(QLatin1String(column));
  return found ? VarToStr(record->GetDataC(found)) : QString();
}

} // namespace

TRvsBrowseAction* TfmMain::BrowseAction(const QString& code) {
  return dynamic_cast<TRvsBrowseAction*>(FindContextAction(code));
}

TRvsTable* TfmMain::ActionTable(const QString& code) {
  TRvsBrowseAction* action = BrowseAction(code);
  return action && MainStore() ? MainStore()->FindTable(action->Table()) : nullptr;
}

bool TfmMain::ActionTableHas(const QString& code, const QString& column) {
  TRvsTable* table = ActionTable(code);
  return table && table->Columns()->FindColumn(column) != nullptr;
}

TPresenceFacts TfmMain::PresenceFacts() {
  TPresenceFacts facts;
  facts.Administrator = IsAdministrator();
  const TGVProfile* profile = CurrentProfile();
  // Without a profile the options keep their defaults.
  facts.LoadAllPositions = profile ? profile->LoadAllPositions : true;
  facts.PositionsHavePosnGroup =
      ActionTableHas(QStringLiteral("Positions"), QStringLiteral("POSNGROUP"));
  facts.HasBankAcc = ActionTable(QStringLiteral("BankAcc")) != nullptr;
  facts.SpecialFirm = Ulso() && CurrencySwapPositionsFirm(Ulso()->Principal()->FirmId());
  facts.HasPriceMoveLimit = MainStore() && MainStore()->FindTable(QStringLiteral("PRICEMOVELIMIT"));
  facts.RiskTransferAllowed = (AccessManager().UserType() & kRiskTransferUserType) != 0;
  facts.ProductSpreadsHaveAssetType =
      ActionTableHas(QStringLiteral("ProductSpreads"), QStringLiteral("ASSETTYPE"));
  facts.ProductSpreadAssetsHaveGroupAsset =
      ActionTableHas(QStringLiteral("ProductSpreadAssets"), QStringLiteral("GROUPASSET"));
  facts.TransfersHaveTranInfo =
      ActionTableHas(QStringLiteral("TransferOrders"), QStringLiteral("TRANINFO")) ||
      ActionTableHas(QStringLiteral("Transfers"), QStringLiteral("TRANINFO"));
  return facts;
}

void TfmMain::InitializeDataHandlers() {
  TAccessManager& access = AccessManager();
  // The dialogs of these actions send transactions an older interface lacks.
  const std::pair<const char*, const char*> byTransaction[] = {
      {"SetFirmLimitInternal", "SET_LIMIT2"},
      {"SetUserCashLimit", "USERCASHLIMIT"},
      {"Partners", "SET_FIRMRELATION"}};
  for (const auto& [code, transaction] : byTransaction) {
    if (TRvsContextAction* action = FindContextAction(QLatin1String(code)))
      access.UpdateAccessible(action,
                              Ulso() && Ulso()->FindTransaction(QLatin1String(transaction)));
  }
  for (const auto& [code, present] : CurrencyActionPresence(PresenceFacts())) {
    if (TRvsContextAction* action = FindContextAction(code))
      access.UpdateAccessible(action, present);
  }
  TfmBaseMain::InitializeDataHandlers();
}

void TfmMain::BindRiskTables() {
  TRvsStore* store = MainStore();
  if (!store)
    return;
  const auto bind = [&](std::initializer_list<const char*> codes, const QString& preferred,
                        const QString& fallback) {
    const QString table = store->FindTable(preferred) ? preferred : fallback;
    for (const char* code : codes)
      if (TRvsBrowseAction* action = BrowseAction(QLatin1String(code)))
        action->SetTable(table);
  };
  bind({"BankAcc", "FirmBankAcc"}, QStringLiteral("RISK_BANKACC"), QStringLiteral("BANKACC"));
  bind({"Assets", "ProductSpreads", "ProductSpreadAssets"}, QStringLiteral("RISK_ASSETS"),
       QStringLiteral("ASSETS"));
}

int TfmMain::IsSystemNotice(TRvsRecord* record) {
  if (const int base = TfmBaseMain::IsSystemNotice(record); base != 0)
    return base;
  if (!record || !record->Table())
    return 0;
  return SystemNotice(TextOf(record, "FROMUSER").trimmed(), TextOf(record, "MSGTEXT"));
}

void TfmMain::TablesLoaded() {
  TfmBaseMain::TablesLoaded();
  CreateBankAccFilter();
  ApplyReceivedNegdealsRule();
}

void TfmMain::ApplyReceivedNegdealsRule() {
  const TGVProfile* profile = CurrentProfile();
  const bool keep = profile && profile->DoNotHideRecvNegdeals;
  const std::optional<bool> statusEnabled = fRecvNegdealsRule.Apply(keep);
  if (!statusEnabled)
    return;
  TRvsBrowseAction* action = BrowseAction(QStringLiteral("ReceivedNegdeals"));
  if (!action || !action->Params())
    return;
  if (TRvsParam* status = action->Params()->Find(QStringLiteral("STATUS")))
    status->SetEnabled(*statusEnabled);
}

void TfmMain::SetupOptions() {
  TfmBaseMain::SetupOptions();
  const TGVProfile* profile = CurrentProfile();
  const TNegdealWindows windows =
      CurrencyNegdealWindows(IsAdministrator(), profile && profile->SeparateNegdeals);
  TAccessManager& access = AccessManager();
  const std::pair<const char*, bool> presence[] = {{"Negdeals", windows.Negdeals},
                                                   {"SentNegdeals", windows.SentNegdeals},
                                                   {"ReceivedNegdeals", windows.ReceivedNegdeals}};
  for (const auto& [code, present] : presence)
    if (TRvsContextAction* action = FindContextAction(QLatin1String(code)))
      access.UpdateAccessible(action, present);
}
