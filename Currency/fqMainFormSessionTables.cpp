// The currency main window once a session's tables are in: the swap texts of the buy/sell
// enumeration, the menu entries and bars the user's rights allow, the currency market's
// settlement codes and auction statistics, and the session's value sets.
#include "Currency/fqMainForm.h"

#include "Base/zoAccessManager.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoTarvoConfig.h"
#include "Core/Session/zoUlso.h"
#include "Core/Shell/zoRelationsManager.h"
#include "Core/ValueSets/zoValueSets.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

// A column the table does not have reads as empty text, so callers need not check which columns an
// enumeration carries. The record itself must not be null.
QString TextOf(TRvsRecord* record, const char* column) {
  TRvsColumn* found = record->Table()->Columns()->FindColumn(QLatin1String(column));
  return found ? VarToStr(record->GetDataC(found)) : QString();
}

// The keyed text's default becomes `value`; a translation of the key keeps its place.
void SetKeyedDefault(const QString& key, const QString& value) {
  TConsts::Instance().SetValue(key, value);
}

} // namespace

// Each side's row gives its TEXT and DESCRIPTION as the defaults of "SwapBText" and "SwapBHint"
// (or "SwapS..."), and the hint then goes into INFORMATION. With the description "Buy" and the
// hint translated as "Sell tomorrow", the column reads "Buy (Sell tomorrow)". ShapeSessionColumns
// has to widen INFORMATION beforehand, or the longer text may not fit.
void TfmMain::TakeSwapTexts() {
  TRvsTable* sides = MainStore() ? MainStore()->FindTable(QStringLiteral("ENUM_BUYSELL")) : nullptr;
  if (!sides)
    return;
  TRvsColumn* information = sides->Columns()->FindColumn(QStringLiteral("INFORMATION"));
  for (const QChar side : {u'B', u'S'}) {
    TRvsRecord* row = nullptr;
    // The first row whose trimmed ID equals the side wins and ends the search. A side without a
    // row is skipped and the other one is still handled.
    for (int i = 0; i < sides->Records()->Count() && !row; ++i)
      if (TextOf(sides->Records()->Records(i), "ID").trimmed() == side)
        row = sides->Records()->Records(i);
    if (!row)
      continue;
    const QString prefix = QStringLiteral("Swap") + QString(side);
    const QString description = TextOf(row, "DESCRIPTION");
    SetKeyedDefault(prefix + QStringLiteral("Text"), TextOf(row, "TEXT"));
    SetKeyedDefault(prefix + QStringLiteral("Hint"), description);
    if (information) {
      // Read back only after the default is set: a translation of the key wins here, and the row's
      // own description serves when there is none.
      const QString hint = ConstValue(prefix + QStringLiteral("Hint"));
      // A translated hint too long for the column leaves the side's text as it was: a
      // longer description is no reason to refuse the session.
      row->Edit();
      try {
        row->SetDataC(information,
                      Variant(description + QStringLiteral(" (") + hint + QStringLiteral(")")));
        row->Post();
      } catch (const ERvsError&) {
        // Ends the edit begun above, so the row is not left half changed and the loop goes on to
        // the other side. Errors of other types still reach the caller.
        row->Cancel();
      }
    }
  }
}

// Ties the master windows to the detail windows that follow their current row. It can run again on
// the same manager: masters over the same fields come back as they are, and details already linked
// are passed over.
void TfmMain::RegisterSessionRelations() {
  TRelationsManager* relations = RelationsManager();
  if (!relations)
    return;
  // The windows of one firm's rows.
  static const char* const kFirmTables[] = {
      "FirmPerms",       "_FirmLimits",     "FirmPositions", "FirmSecPos",    "FirmTrdAcc",
      "FirmPosByLimits", "FirmPosByAssets", "FirmPosBySecs", "FirmPosBySwap", "FirmPosByTrades",
      "FirmPosBySettle", "FirmPosByCurr",   "FirmProvision", "FirmBankAcc",   "FirmRmHold",
      "FirmRmHoldDetl",  "FirmClientCodes", "FirmBankUse",   "FirmRmPosn"};
  // Fields is compared as text with a registered master's CommaText, so the order and spelling of
  // the names count, not just the set of them.
  struct TMaster {
    const char* Code;
    const char* Fields;
    std::vector<const char*> Details;
  };
  std::vector<TMaster> masters = {
      {"Firms", "FIRMID", {"FirmUsers"}},
      {"RiskFirms", "FIRMID", {"RiskFirmUsers"}},
      {"FirmRelations", "FIRMID", {"FirmUsers", "RiskFirmUsers"}},
      {"Secs", "SECBOARD,SECCODE", {"Orderbook", "NegdealbookAgg", "Negdealbook"}},
      {"FoundSecurities", "SECBOARD,SECCODE", {"Orderbook", "NegdealbookAgg", "Negdealbook"}},
  };
  // Goes by position: the first three entries must stay the ones keyed by FIRMID. Each gets the 19
  // firm tables after its own details, so "FirmRelations" ends up with 21.
  for (int i = 0; i < 3; ++i)
    masters[size_t(i)].Details.insert(masters[size_t(i)].Details.end(), std::begin(kFirmTables),
                                      std::end(kFirmTables));
  for (const TMaster& entry : masters) {
    // A master whose browse action this session does not have is skipped with all its details.
    TRvsBrowseAction* action = BrowseAction(QLatin1String(entry.Code));
    if (!action)
      continue;
    const QString fields = QString::fromLatin1(entry.Fields);
    // "Firms" over "FIRMID" is the firm filter's master already and comes back as it is; a
    // master a module made over other fields is left alone (registering it again raises).
    bool otherFields = false;
    for (int i = 0; i < relations->MasterCount() && !otherFields; ++i) {
      TMasterPeer* found = relations->Masters(i);
      otherFields = found->Code().compare(action->Code(), Qt::CaseInsensitive) == 0 &&
                    found->Fields()->CommaText() != fields;
    }
    if (otherFields)
      continue;
    TMasterPeer* master = relations->RegisterMaster(action, fields);
    for (const char* code : entry.Details) {
      // A detail window takes the master's values as its filter: only browse windows can.
      auto* detail = dynamic_cast<TRvsBrowseAction*>(FindContextAction(QLatin1String(code)));
      if (!detail || master->Find(detail->Code()))
        continue;
      // Only links over FIRMID carry the firm option; those over SECBOARD,SECCODE go without
      // options.
      const TRvsParamOptions options =
          fields == u"FIRMID" ? TRvsParamOptions{poFirmId} : TRvsParamOptions{};
      master->Add(detail, fields, rkImplicit, options, prEQ);
    }
  }
}

// Works the rights out afresh on each call, stores the result and then passes it on. With no
// session the flags keep their false defaults, and the access manager is not asked at all.
void TfmMain::ShowSessionChrome(bool sessionOpen) {
  TSessionChrome chrome;
  chrome.SessionOpen = sessionOpen;
  if (sessionOpen) {
    TAccessManager& access = AccessManager();
    // The groups need a role and exist only in some role files.
    const auto member = [&](const char* group) {
      const QString name = QLatin1String(group);
      return !access.UserRoleSafe().isEmpty() && access.HasGroup(name) && access.MemberOf(name);
    };
    // An action must exist, be sensitive for the user and be permitted; a context action must also
    // pass ActionAccessible. Null counts as not accessible, so the result of a failed lookup can
    // be passed in directly.
    const auto accessible = [&](TBasicAction* action) {
      if (!action || !access.Sensitive(action) || !ActionRights().Permitted(action))
        return false;
      auto* context = dynamic_cast<TRvsContextAction*>(action);
      return !context || ActionAccessible(context);
    };
    TBaseMainFormActions* catalogue = ActionCatalogue();
    const auto named = [&](const char* name) -> TBasicAction* {
      return catalogue ? catalogue->FindAction(QLatin1String(name)) : nullptr;
    };
    // One accessible action is enough to show a bar. Entries of other kinds, or without an action
    // name, do not count, so a bar holding nothing else stays hidden, as does every bar when there
    // is no catalogue.
    const auto barUsable = [&](const char* bar) {
      if (!catalogue)
        return false;
      for (const TMainFormToolbar& toolbar : catalogue->Toolbars()) {
        if (toolbar.Name != QLatin1String(bar))
          continue;
        for (const TMainFormItem& item : toolbar.Items) {
          if (item.Kind != ikAction || item.Action.isEmpty())
            continue;
          TContainedAction* action = catalogue->ItemAction(item.Owner, item.Action);
          if (accessible(action))
            return true;
        }
      }
      return false;
    };
    chrome.SendMsgItem = member("TransactionsAllowed");
    chrome.OrderPacketItem = chrome.SendMsgItem && accessible(named("OrderPacket"));
    chrome.AdminActionsToolbar = member("Operators");
    chrome.ActionsToolbar = barUsable("ActionsToolbar");
    chrome.ExchangeTablesToolbar = barUsable("ExchangeTablesToolbar");
    chrome.FirmTablesToolbar = barUsable("FirmTablesToolbar");
    chrome.BankAccFilterToolbar = accessible(named("FilterByBankAcc"));
  }
  // Stored before the callback runs, so a listener that looks at the window's state finds the new
  // values.
  fSessionChrome = chrome;
  if (OnSessionChrome)
    OnSessionChrome(fSessionChrome);
}

// Both tables are optional: one that the session's interface lacks is passed over without an
// error. Outside the currency market nothing is loaded.
void TfmMain::LoadCurrencyTables() {
  if (!ServesCurrency() || !Ulso())
    return;
  const QString settleCodes = QStringLiteral("SETTLECODES");
  if (Ulso()->FindTable(settleCodes))
    Ulso()->LoadTable(settleCodes, nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  // The auction statistics stay current.
  const QString auctions = QStringLiteral("AUCTSTATS");
  if (Ulso()->FindTable(auctions))
    Ulso()->LoadTableAndRefresh(auctions, nullptr, false, nullptr);
}

// Fills a local list with the default sets first, then copies to the session those that the user's
// groups and the interface's tables allow.
void TfmMain::RegisterValueSets() {
  TfmBaseMain::RegisterValueSets();
  TValueSets* sets = ValueSets();
  // Sets already registered are the session's (a second registration of a kind raises).
  if (!sets || sets->Count() > 0 || !Ulso())
    return;
  // The lookup sets must name the securities table as the session's market does; "SECURITIES"
  // serves only when the market has no such table at hand.
  TTarvoIface* model = Ulso()->Principal() ? Ulso()->Principal()->Market() : nullptr;
  const QString securities = model && model->SecTable && model->SecTable->RvsTable
                                 ? model->SecTable->RvsTable->Name()
                                 : QStringLiteral("SECURITIES");
  TValueSets kinds;
  RegisterDefaultValueSets(kinds, securities, int(Startup().CounterpartyFirmTypeMask));
  TAccessManager& access = AccessManager();
  const auto member = [&](const char* group) {
    const QString name = QLatin1String(group);
    return !access.UserRoleSafe().isEmpty() && access.HasGroup(name) && access.MemberOf(name);
  };
  const bool tradingAccounts = Ulso()->FindTable(QStringLiteral("TRDACC")) != nullptr;
  for (int i = 0; i < kinds.Count(); ++i) {
    const TValueSet* set = kinds.GetByIndex(i);
    bool wanted = true;
    // Kinds not named here are wanted by everybody. Broker references need both conditions: a
    // member of "Traders" on an interface without TRDACC does not get them.
    switch (set->Id()) {
    case vstFirms:
      wanted = member("Maklers");
      break;
    case vstBrokerRefs:
      wanted = member("Traders") && tradingAccounts;
      break;
    case vstCpTrdAccs:
      wanted = tradingAccounts;
      break;
    default:
      break;
    }
    if (wanted)
      sets->Add(set->CreateLike());
  }
}

// Narrows the lookup of UPDUSERID to the users of the session's own firm, on top of what the base
// class puts in. Other columns keep the base filter.
void TfmMain::PrepareLookupFilter(TRvsColumn* column, TRvsParams* params) {
  TfmBaseMain::PrepareLookupFilter(column, params);
  if (!column || !params || column->Name().compare(u"UPDUSERID", Qt::CaseInsensitive) != 0 ||
      !Ulso() || !Ulso()->Principal())
    return;
  // A blank firm adds no parameter: a filter on an empty FIRMID would ask for users of no firm
  // instead of leaving the lookup open.
  const QString firm = Ulso()->Principal()->FirmId().trimmed();
  if (!firm.isEmpty())
    params->Put(QStringLiteral("FIRMID"), Variant(firm));
}
