// The currency main window's part in the session's opening: which actions the session's
// interface has, the tables the bank-account and asset windows read, the system notices, the
// received-negotiated-deals option, the discrete-auction commands and the reference tables;
// failed jobs, the dialogs bound to a session and the quantity question.
#include "Currency/fqMainFormSession.h"
#include "Currency/fqAuctionPacketDialog.h"
#include "Currency/fqBrokerJoin.h"

#include "Currency/fqMainForm.h"

#include "Currency/fqAccount.h"

#include "Base/zoAccessManager.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Session/zoUlso.h"
#include "Core/Signals/zoSignals.h"
#include "Currency/fqAuctionPacketDialog.h"
#include "Currency/fqDefaultLayoutPage.h"
#include "Currency/fqRvsHelpers.h"
#include "Currency/fqSettings.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

// User-type bit of the access manager that allows risk transfers.
constexpr uint32_t kRiskTransferUserType = 64;
// The user-type bit of the users who see the central-bank auctions.
constexpr uint32_t kCbAuctionsUserType = 128;

// The logged-on user's edition profile; null while the edition's settings manager is not
// the process's (a window made without the edition's start-up keeps the options' defaults).
TGVProfile* CurrentProfile() {
  // The edition's profile getter throws when there is no settings manager, and that becomes null
  // here. Each caller in this unit therefore tests the result before reading an option.
  try {
    return GVProfile();
  } catch (const Exception&) {
    return nullptr;
  }
}

// A column the table lacks reads as empty text, so callers cannot tell it from a blank value. The
// record and its table must not be null; callers check that first or pass rows taken from a table.
QString TextOf(TRvsRecord* record, const char* column) {
  TRvsColumn* found = record->Table()->Columns()->FindColumn(QLatin1String(column));
  return found ? VarToStr(record->GetDataC(found)) : QString();
}

} // namespace

// The result is null both for an unknown code and for an action that is not a browse action, since
// the cast of a null pointer is null too.
TRvsBrowseAction* TfmMain::BrowseAction(const QString& code) {
  return dynamic_cast<TRvsBrowseAction*>(FindContextAction(code));
}

// The table is looked up by the name the action carries at the moment of the call. Once
// BindRiskTables has pointed the action at another table, this returns that other one.
TRvsTable* TfmMain::ActionTable(const QString& code) {
  TRvsBrowseAction* action = BrowseAction(code);
  return action && MainStore() ? MainStore()->FindTable(action->Table()) : nullptr;
}

// A missing action, store, table or column all give false, so the caller learns only that the
// column cannot be read through this action.
bool TfmMain::ActionTableHas(const QString& code, const QString& column) {
  TRvsTable* table = ActionTable(code);
  return table && table->Columns()->FindColumn(column) != nullptr;
}

// Collects what the session's interface, the user and the profile say into plain values.
// InitializeDataHandlers hands them to CurrencyActionPresence, which decides from them which
// actions exist.
TPresenceFacts TfmMain::PresenceFacts() {
  TPresenceFacts facts;
  facts.Administrator = IsAdministrator();
  const TGVProfile* profile = CurrentProfile();
  // Without a profile the options keep their defaults.
  facts.LoadAllPositions = profile ? profile->LoadAllPositions : true;
  facts.PositionsHavePosnGroup =
      ActionTableHas(QStringLiteral("Positions"), QStringLiteral("POSNGROUP"));
  // True only when the table bound to the action is in the session's store; the action existing is
  // not enough.
  facts.HasBankAcc = ActionTable(QStringLiteral("BankAcc")) != nullptr;
  facts.SpecialFirm = Ulso() && CurrencySwapPositionsFirm(Ulso()->Principal()->FirmId());
  facts.HasPriceMoveLimit = MainStore() && MainStore()->FindTable(QStringLiteral("PRICEMOVELIMIT"));
  // The user type is a set of bits: a value of 192 has both 64 and 128, so it grants risk
  // transfers here and the auctions below.
  facts.RiskTransferAllowed = (AccessManager().UserType() & kRiskTransferUserType) != 0;
  facts.ProductSpreadsHaveAssetType =
      ActionTableHas(QStringLiteral("ProductSpreads"), QStringLiteral("ASSETTYPE"));
  facts.ProductSpreadAssetsHaveGroupAsset =
      ActionTableHas(QStringLiteral("ProductSpreadAssets"), QStringLiteral("GROUPASSET"));
  // One of the two tables having the column is enough.
  facts.TransfersHaveTranInfo =
      ActionTableHas(QStringLiteral("TransferOrders"), QStringLiteral("TRANINFO")) ||
      ActionTableHas(QStringLiteral("Transfers"), QStringLiteral("TRANINFO"));
  const TGVAuctStats* auctStats = fStorage ? fStorage->AuctStats() : nullptr;
  facts.NoCcpCbAuctions = auctStats && auctStats->HasNoCcpCbAuctions();
  // Membership of the group or the user-type bit suffices; neither needs the other.
  facts.CbAuctionsUser = AccessManager().MemberOf(QStringLiteral("Maklers")) ||
                         (AccessManager().UserType() & kCbAuctionsUserType) != 0;
  const std::shared_ptr<const TAuctionPacketDialogClass> auctionPacket = AuctionPacketDialogClass();
  facts.AuctionPacketAvailable = auctionPacket && auctionPacket->Available();
  return facts;
}

// Switches actions on or off by what the session's interface offers, then lets the base carry on
// with those switches already set.
void TfmMain::InitializeDataHandlers() {
  TAccessManager& access = AccessManager();
  // The dialogs of these actions send transactions an older interface lacks.
  const std::pair<const char*, const char*> byTransaction[] = {
      {"SetFirmLimitInternal", "SET_LIMIT2"},
      {"SetUserCashLimit", "USERCASHLIMIT"},
      {"Partners", "SET_FIRMRELATION"}};
  // With no session the condition is false, so these actions are switched off rather than left as
  // they were.
  for (const auto& [code, transaction] : byTransaction) {
    if (TRvsContextAction* action = FindContextAction(QLatin1String(code)))
      access.UpdateAccessible(action,
                              Ulso() && Ulso()->FindTransaction(QLatin1String(transaction)));
  }
  // This pass runs second, so for a code that is also in the list above its answer is the one that
  // stands.
  for (const auto& [code, present] : CurrencyActionPresence(PresenceFacts())) {
    if (TRvsContextAction* action = FindContextAction(code))
      access.UpdateAccessible(action, present);
  }
  // A transfer's information runs over several lines: the cell shows it on one, its hint in
  // full.
  for (const char* code : {"TransferOrders", "Transfers"}) {
    TRvsTable* table = ActionTable(QLatin1String(code));
    if (TRvsColumn* info =
            table ? table->Columns()->FindColumn(QStringLiteral("TRANINFO")) : nullptr)
      info->SetFormatter(InterfacePtr<IRvsFormat>(new TMultilineFormatter()));
  }
  TfmBaseMain::InitializeDataHandlers();
}

// Points the actions at the risk tables where the interface has them. ActionTable follows the name
// set here, so checks that depend on these actions' tables, such as those in PresenceFacts, give
// answers for this binding only after it has run.
void TfmMain::BindRiskTables() {
  TRvsStore* store = MainStore();
  if (!store)
    return;
  const auto bind = [&](std::initializer_list<const char*> codes, const QString& preferred,
                        const QString& fallback) {
    // The two groups are decided separately: with RISK_ASSETS present and RISK_BANKACC absent, the
    // asset actions read RISK_ASSETS while the account actions read BANKACC. The fallback is set
    // without a lookup, so if it is missing too, ActionTable returns null.
    const QString table = store->FindTable(preferred) ? preferred : fallback;
    for (const char* code : codes)
      if (TRvsBrowseAction* action = BrowseAction(QLatin1String(code)))
        action->SetTable(table);
  };
  bind({"BankAcc", "FirmBankAcc"}, QStringLiteral("RISK_BANKACC"), QStringLiteral("BANKACC"));
  bind({"Assets", "ProductSpreads", "ProductSpreadAssets"}, QStringLiteral("RISK_ASSETS"),
       QStringLiteral("ASSETS"));
}

// A non-zero answer of the base wins. The currency rules are asked only about records the base
// does not recognise, and a record without a table is no notice.
int TfmMain::IsSystemNotice(TRvsRecord* record) {
  if (const int base = TfmBaseMain::IsSystemNotice(record); base != 0)
    return base;
  if (!record || !record->Table())
    return 0;
  return SystemNotice(TextOf(record, "FROMUSER").trimmed(), TextOf(record, "MSGTEXT"));
}

void TfmMain::TablesLoaded() {
  TakeSwapTexts();
  RegisterSessionRelations();
  // The menus and tool bars of the session before the base loads the desktop, so that its
  // windows are laid out in the room they leave.
  ShowSessionChrome(true);
  SetupSignals();
  TfmBaseMain::TablesLoaded();
  LoadCurrencyTables();
  CreateBankAccFilter();
  // Must follow the base's call, which loads the desktop: the rule also goes through the open
  // windows, and those restored with the desktop would otherwise be missed.
  ApplyReceivedNegdealsRule();
  LoadDefaultLayoutPage();
}

// Values 0 and 1 of DefaultLayoutPageLoaded go on to the loader, which receives the value itself;
// from 2 upwards nothing is loaded.
void TfmMain::LoadDefaultLayoutPage() {
  TGVProfile* profile = CurrentProfile();
  // A desktop the user chose not to restore gets no page put onto it.
  if (!profile || LastLogon().NoLayout || profile->DefaultLayoutPageLoaded >= 2)
    return;
  // Made on first need and kept, so later logons in the same window use the same object.
  if (!fDefaultLayoutPage)
    fDefaultLayoutPage = std::make_shared<TDefaultLayoutPage>(*this);
  fDefaultLayoutPage->LoadAtLogon(profile->DefaultLayoutPageLoaded);
}

// Runs at the session's opening and again after each settings change. The rule object turns the
// option into a new state for the STATUS parameter, or into no value when there is nothing to
// change.
void TfmMain::ApplyReceivedNegdealsRule() {
  const TGVProfile* profile = CurrentProfile();
  const bool keep = profile && profile->DoNotHideRecvNegdeals;
  const std::optional<bool> statusEnabled = fRecvNegdealsRule.Apply(keep);
  // Stopping here leaves the parameters alone, which spares the open windows a refilter and
  // reload.
  if (!statusEnabled)
    return;
  const QString code = QStringLiteral("ReceivedNegdeals");
  const auto apply = [&](TRvsParams* params) {
    if (TRvsParam* status = params ? params->Find(QStringLiteral("STATUS")) : nullptr)
      status->SetEnabled(*statusEnabled);
  };
  // The action's own parameters serve the windows opened from now on.
  if (TRvsBrowseAction* action = BrowseAction(code))
    apply(action->Params());
  // An open window keeps its own copy of the action's parameters; a change of that copy
  // refilters (and reloads) the window.
  if (!MDIManager())
    return;
  for (TZOFrame* frame : MDIManager()->Frames()) {
    TBaseChild* child = FrameChild(frame);
    // Frames without a child window and windows already being destroyed are passed over, as
    // changing a parameter would start a reload in them.
    if (!child || child->Destroying())
      continue;
    const InterfacePtr<IRvsContext> context = child->Context();
    if (context && context->GetCode() == code)
      apply(context->GetParams());
  }
}

// The signals are raised by changes in table rows, so the tables behind the enabled signals are
// loaded here even if no window shows them.
void TfmMain::LoadSignalTables() {
  TfmBaseMain::LoadSignalTables();
  TGVProfile* profile = CurrentProfile();
  if (!profile || !Ulso())
    return;
  const auto enabled = [&](const char* item) {
    // An item missing from the profile counts as switched off.
    const TSignalItemSettings* found = profile->Signals().Signals().Find(QLatin1String(item));
    return found && found->Enabled;
  };
  const auto load = [&](const char* code) {
    TRvsBrowseAction* action = BrowseAction(QLatin1String(code));
    // A table the session's interface does not know is skipped without an error.
    if (action && Ulso()->FindTable(action->Table()))
      Ulso()->LoadTable(action->Table(), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  };
  if (enabled("SignalNegdeals") && ServesCurrency())
    load("ReceivedNegdeals");
  // Both trade signals watch the same table, so either one asks for it and it is requested once.
  if (enabled("SignalSystemTrades") || enabled("SignalNegdealTrades"))
    load("Trades");
}

// The option about received deals may have just changed, so its rule is applied again after the
// base has taken the new settings.
void TfmMain::NotifySettingsChanged() {
  TfmBaseMain::NotifySettingsChanged();
  ApplyReceivedNegdealsRule();
}

bool TfmMain::ServesCurrency() {
  return HasMarket(SupportedMarkets(), mktCurrency);
}

// Gives the broker junction the store, the user's administrative roles and the exchange of the
// user's firm. Without the currency market or a store only the base's part runs.
void TfmMain::AfterConnect() {
  TfmBaseMain::AfterConnect();
  if (!ServesCurrency() || !MainStore())
    return;
  if (TUserFirmJunction* join = BrokerJoin()) {
    TAccessManager& access = AccessManager();
    // AmI is asked only when a role is known; without one both role flags are passed as false.
    const bool roleKnown = !access.UserRoleSafe().isEmpty();
    QString exchange;
    if (TRvsTable* firms = MainStore()->FindTable(QStringLiteral("FIRMS")))
      if (TRvsColumn* id = firms->Columns()->FindColumn(QStringLiteral("FIRMID")))
        if (TRvsColumn* column = firms->Columns()->FindColumn(QStringLiteral("EXCHANGE"));
            column && Ulso() && Ulso()->Principal()) {
          const QString own = Ulso()->Principal()->FirmId().trimmed();
          // Identifiers are compared trimmed, so padding does not matter. The loop runs to the
          // end, so the last matching row decides, and with no match the exchange stays empty.
          for (int i = 0; i < firms->Records()->Count(); ++i) {
            auto* row = static_cast<TRvsRecord*>(firms->Records()->GetItem(i));
            if (VarToStr(row->GetDataC(id)).trimmed() == own)
              exchange = VarToStr(row->GetDataC(column)).trimmed();
          }
        }
    ConnectBrokerJoin(*join, MainStore(), roleKnown && access.AmI(QStringLiteral("TechAdmin")),
                      roleKnown && access.AmI(QStringLiteral("ClearAdmin")), exchange);
  }
  if (TRvsTable* boards = MainStore()->FindTable(QStringLiteral("BOARDS")))
    if (TRvsColumn* value = boards->Columns()->FindColumn(QStringLiteral("VALTODAY")))
      value->SetVisibility(viNothing);
}

void TfmMain::LoadReferenceTables(bool& select) {
  TfmBaseMain::LoadReferenceTables(select);
  const QString exchanges = QStringLiteral("EXCHANGES");
  if (ServesCurrency() && Ulso() && Ulso()->FindTable(exchanges))
    Ulso()->LoadTable(exchanges, nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
}

// Decides the auction commands from the role, the firm kind, the market and the connection, then
// passes the same arguments to the base.
void TfmMain::GrantActionPermissions(const QString& role, TRvsMarketTypes markets,
                                     uint32_t orderMethods) {
  TAccessManager& access = AccessManager();
  // Without a role (before a logon, after the session) nobody may start an auction; the
  // access manager's groups need a role to be asked.
  const bool operatorUser = !role.isEmpty() && !access.UserRoleSafe().isEmpty() &&
                            ((access.HasGroup(QStringLiteral("DAOperators")) &&
                              access.MemberOf(QStringLiteral("DAOperators"))) ||
                             access.FirmKind() == fkCentralBank);
  const bool online = ConnectionState() == mcsConnected;
  // An operator on the currency market who is disconnected has the commands only in offline mode;
  // outside the currency market they are off in either case.
  const bool present = HasMarket(markets, mktCurrency) && operatorUser && (online || OfflineMode());
  for (const char* code : {"AdminStartDA", "AdminConfirmDA"})
    if (TRvsContextAction* action = FindContextAction(QLatin1String(code)))
      access.UpdateAccessible(action, present);
  TfmBaseMain::GrantActionPermissions(role, markets, orderMethods);
}

void TfmMain::SetupOptions() {
  TfmBaseMain::SetupOptions();
  const TGVProfile* profile = CurrentProfile();
  // Without a profile the separate-windows option counts as off. The three answers come from one
  // call, so the deal windows are switched as a consistent set.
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

// Only failed jobs are offered to the response manager, and a true result from it ends the
// handling. All others, a null job included, go to the base.
void TfmMain::JobFailed(TTarvoJob* job) {
  // An over-the-counter follow-up answers its own failure.
  if (job && !job->Success() && fOtctResponses && fOtctResponses->Handle(job))
    return;
  TfmBaseMain::JobFailed(job);
}

// An open netting dialog belongs to the session that is ending, so it is cancelled with the base's
// dialogs.
void TfmMain::CloseSessionDialogs() {
  TfmBaseMain::CloseSessionDialogs();
  if (fLiquidationNetting)
    fLiquidationNetting->Cancel();
}

void TfmMain::SetOtctResponseManager(std::shared_ptr<IOtctResponseManager> manager) {
  fOtctResponses = std::move(manager);
}

void TfmMain::SetLiquidationNetting(std::shared_ptr<ILiquidationNetting> dialog) {
  fLiquidationNetting = std::move(dialog);
}

// The handler is attached to the current session's validator, so each new session needs a new
// call. Passing false sets an empty event, which takes the handler off; with no session nothing
// happens.
void TfmMain::InstallQuantityWarning(bool install) {
  if (TValidationManager* validator = Ulso() ? Ulso()->Validator() : nullptr)
    validator->SetOnWarning(install ? TValidationWarningEvent(&CurrencyQuantityWarning)
                                    : TValidationWarningEvent());
}

// The flag makes this a one-time step for the process, and a text already present under the key is
// kept. A replacement must keep both placeholders in order: first the amount, then the face unit.
void RegisterQuantityWarningText() {
  static bool registered = false;
  if (registered)
    return;
  registered = true;
  TConsts& consts = TConsts::Instance();
  if (consts.Default(u"ValidationQuantityError").isEmpty())
    consts.SetValue(QStringLiteral("ValidationQuantityError"),
                    QStringLiteral("You enter REGULAR order with quantity %s %s\r\r"
                                   "Are you sure to enter order?"));
}

// Returning 0 means the question was not handled here. That happens for parameters other than the
// two quantity names, for a missing security row or table, and for a security with no face unit.
int CurrencyQuantityWarning(TValidationManager* sender, PValidationWarningInfo info) {
  if (!info || !info->SecRow || !info->SecRow->Table() ||
      (info->ParamName != QLatin1String("QTY") && info->ParamName != QLatin1String("QUANTITY")))
    return 0;
  auto* securities = static_cast<TRvsTable*>(info->SecRow->Table());
  const QString faceUnit = TextOf(info->SecRow, "FACEUNIT").trimmed();
  if (faceUnit.isEmpty())
    return 0;
  // The quantity is in lots; the trader thinks of the amount in the face unit.
  const TSecuritiesTable lots(sender ? sender->Store() : nullptr, securities, true);
  // With a quantity of 5 and a lot size of 1000, the question names an amount of 5000 in the face
  // unit.
  const TFixed amount = info->ParamValue * lots.LotSize(info->SecRow);
  RegisterQuantityWarningText();
  TTaskDialogRequest request;
  request.PopupParent = sender ? sender->PopupParent() : nullptr;
  request.Caption = info->Transaction;
  request.MainInstruction = info->Reason;
  request.Text = Format(ConstValue(u"ValidationQuantityError"), amount.ToString(), faceUnit);
  request.Kind = zoWarning;
  request.Buttons = info->Buttons;
  // The refusing button is the default, so confirming without reading does not send the order.
  request.DefaultButton = mrNo;
  // The check box is offered only when the caller supplied a place for its answer. That answer is
  // written back whichever button was pressed.
  request.CheckBox = info->pDontShowAgain != nullptr;
  const TTaskDialogAnswer answer = TaskDialogService().Ask(request);
  if (info->pDontShowAgain)
    *info->pDontShowAgain = answer.Checked;
  // A closed question is a refusal, never a "let the manager ask".
  const int32_t result = ButtonResult(answer.ModalResult);
  return result == mrNone ? int(mrNo) : int(result);
}

// Turns the profile's switches into the list SetupSignals works from. The action name in each
// entry leads to both the menu action and the table to watch.
std::vector<TCurrencySignal> CurrencySignals(const TSignalItemList& items) {
  const auto enabled = [&](const char* item) {
    const TSignalItemSettings* found = items.Find(QLatin1String(item));
    return found && found->Enabled;
  };
  std::vector<TCurrencySignal> list;
  const auto add = [&](int kind, const char* action, const char* item) {
    if (enabled(item))
      list.push_back({kind, QLatin1String(action), QLatin1String(item)});
  };
  add(100, "ReceivedNegdeals", "SignalNegdeals");
  // Trades get at most one entry, and system trades take precedence. With every item enabled the
  // list holds kinds 100 and 120; kind 130 appears only when system trades are off.
  if (enabled("SignalSystemTrades"))
    add(120, "Trades", "SignalSystemTrades");
  else
    add(130, "Trades", "SignalNegdealTrades");
  return list;
}

// Decides by the row's values alone, so the observer can ask again on every insert or update.
bool CurrencyRowSignals(const TCurrencySignal& signal, TRvsRecord* row) {
  if (!row || !row->Table())
    return false;
  switch (signal.Kind) {
  case 100:
    // Every status but O raises the signal, and so does a blank one or a table without the column,
    // since both read as empty text.
    return TextOf(row, "STATUS").trimmed() != QLatin1String("O");
  case 120:
    // Here the letter must match, so a blank or absent trade type raises nothing, unlike the
    // status test above.
    return TextOf(row, "TRADETYPE").trimmed() == QLatin1String("N");
  case 130:
    return TextOf(row, "TRADETYPE").trimmed() == QLatin1String("T");
  default:
    return false;
  }
}

namespace {

// Raises its signal for each row of its table that has been inserted or changed, once the
// change is committed.
class TSignalObserver : public IRvsObserver {
 public:
  TSignalObserver(TCurrencySignal signal, TCurrencySignalEvent raise)
      : fSignal(std::move(signal)), fRaise(std::move(raise)) {}

  void RecordEvent(TRvsTable* table, const TNotification& event) override {
    // Only events of the data itself matter; changes to other parts of the table are ignored.
    if (event.Sender->Sphere() != spData)
      return;
    TRvsRecord* row = nullptr;
    // The two events carry the row in different places. An insert comes from the record list with
    // the row as its target, while an update comes from the row itself, whose owner is the list.
    // These checks are what make the casts valid.
    if (event.Action == acConfirmInsert && event.Sender == table->Records())
      row = static_cast<TRvsRecord*>(event.Target);
    else if (event.Action == acConfirmUpdate && event.Sender->Owner() == table->Records())
      row = static_cast<TRvsRecord*>(event.Sender);
    if (row && fRaise && CurrencyRowSignals(fSignal, row))
      fRaise(fSignal, row);
  }

 private:
  TCurrencySignal fSignal;
  TCurrencySignalEvent fRaise;
};

} // namespace

// Takes the observers off their tables, so the watched tables must still be alive at this point.
TCurrencySignalWatch::~TCurrencySignalWatch() {
  Clear();
}

// A null table is accepted and ignored, as SetupSignals passes on whatever ActionTable finds. The
// observer is kept with its table so that Clear can remove exactly that one.
void TCurrencySignalWatch::Watch(const TCurrencySignal& signal, TRvsTable* table,
                                 TCurrencySignalEvent raise) {
  if (!table)
    return;
  InterfacePtr<IRvsObserver> observer(MakeInterface<TSignalObserver>(signal, std::move(raise)));
  table->AppendObserver(observer);
  fEntries.push_back({table, std::move(observer)});
}

void TCurrencySignalWatch::Clear() {
  // The observers are removed before the list is emptied, because the list is what says which
  // observer sits on which table. A second call finds no entries and does nothing.
  for (TEntry& entry : fEntries)
    entry.Table->RemoveObserver(entry.Observer);
  fEntries.clear();
}

// Builds the menu entries and the table observers anew from the profile, and may be run
// repeatedly.
void TfmMain::SetupSignals() {
  TfmBaseMain::SetupSignals();
  // Comes before the early return: a repeated run would otherwise put a second observer on a table
  // and raise each signal twice, and a run without a profile would leave the old ones working.
  fSignalWatch.Clear();
  TGVProfile* profile = CurrentProfile();
  if (!profile || !MainStore())
    return;
  const TSignalItemList& items = profile->Signals().Signals();
  TSignalManager* signalMenu = SignalManager();
  const auto actionOf = [this](const QString& name) {
    TBaseMainFormActions* catalogue = ActionCatalogue();
    return catalogue ? dynamic_cast<TRvsContextAction*>(catalogue->FindAction(name)) : nullptr;
  };
  // Each kind is the entry's place in the signals menu; set anew, as the items may have
  // changed which kind the trades signal.
  if (signalMenu)
    for (const char* name : {"ReceivedNegdeals", "Trades"})
      signalMenu->DeleteEvent(actionOf(QLatin1String(name)));
  for (const TCurrencySignal& signal : CurrencySignals(items)) {
    TRvsContextAction* action = actionOf(signal.Action);
    if (signalMenu && action)
      signalMenu->AppendEvent(action, csBothActiveTotal, items.Find(signal.Item), signal.Kind,
                              spNone, true);
    // The watch is set even if the menu or the action is missing, as OnSignal is still to be
    // raised. The manager is fetched anew at each signal instead of being captured, so its absence
    // at that moment only skips the menu's part.
    fSignalWatch.Watch(signal, ActionTable(signal.Action),
                       [this, action](const TCurrencySignal& raised, TRvsRecord* row) {
                         if (TSignalManager* manager = SignalManager(); manager && action)
                           manager->SignalEvent(action, row, false);
                         if (OnSignal)
                           OnSignal(raised, row);
                       });
  }
}

void TfmMain::SetBrokerJoin(std::shared_ptr<IUserFirmJunction> junction) {
  fBrokerJoin = std::move(junction);
}

// Null unless the stored junction is of the currency type. Code that needs only the interface,
// such as CalculateOrderPacketProvision, uses the field directly.
TUserFirmJunction* TfmMain::BrokerJoin() const {
  return dynamic_cast<TCurrencyBrokerJoin*>(fBrokerJoin.get());
}

// The leading scope operator selects the free function; without it the name would find this
// method, which takes other arguments. The junction passed on may be null.
void TfmMain::EnsureUserFirmID(const TRvsParams& params) {
  ::EnsureUserFirmID(BrokerJoin(), IsAdministrator(), params);
}

void TfmMain::AdjustUserFirmID(TRvsParams& params) {
  ::AdjustUserFirmID(BrokerJoin(), IsAdministrator(), params);
}

void TfmMain::SetPlannedOpsCalculator(std::shared_ptr<IPlannedOpsCalculator> calculator) {
  fPlannedOps = std::move(calculator);
}

// The first of two steps: it notes what the calculation needs and requests the trading accounts.
// The job's callback then finishes the work.
void TfmMain::CalculateOrderPacketProvision(TRvsRecord* packet) {
  if (!packet || !packet->Table() || !Ulso())
    return;
  TPendingProvision pending;
  pending.Packet = packet;
  const QString user = TextOf(packet, "USERFIRMID").trimmed();
  // The firm of the user named in the packet comes first. If the packet names no user, there is no
  // junction or it knows no firm for the user, the logged-on user's own firm is taken.
  if (!user.isEmpty() && fBrokerJoin)
    pending.FirmId = fBrokerJoin->FirmOfUser(user).trimmed();
  if (pending.FirmId.isEmpty())
    pending.FirmId = Ulso()->Principal()->FirmId();
  pending.Account = TextOf(packet, "ACCOUNT").trimmed();
  // An account the bank-account filter holds is the one the user works with.
  if (fBankAccGlobalFilter)
    pending.BankAccId = fBankAccGlobalFilter->Value();
  // Stored before the load is requested, because the callback does nothing without a pending
  // request. There is one slot, so a new request replaces an unanswered one.
  fPendingProvision = pending;
  Ulso()->LoadTable(QStringLiteral("TRDACC"), nullptr, false,
                    TTarvoJobDoneEvent(this, &TfmMain::ReadyToCalculateOrderPacketProvision),
                    tltLoad, 0);
}

void TfmMain::ReadyToCalculateOrderPacketProvision(TTarvoJob* job) {
  if (!fPendingProvision)
    return;
  // A failed load drops the request, so no later callback can act on it, and goes straight to the
  // base's failure handling.
  if (job && !job->Success()) {
    fPendingProvision.reset();
    TfmBaseMain::JobFailed(job);
    return;
  }
  // The request is taken out of its slot before the modal dialog opens, so another callback
  // arriving meanwhile finds nothing to repeat.
  const TPendingProvision pending = *std::exchange(fPendingProvision, std::nullopt);
  TRvsParams params;
  params.Add(QStringLiteral("FIRMID"), pending.FirmId);
  if (!pending.BankAccId.isEmpty())
    params.Add(QStringLiteral("BANKACCID"), pending.BankAccId);
  // Else the firm's trading account names its bank account.
  else if (TRvsTable* accounts =
               MainStore() ? MainStore()->FindTable(QStringLiteral("TRDACC")) : nullptr)
    for (int i = 0; i < accounts->Records()->Count(); ++i) {
      // The first row matching both firm and account supplies the bank account. If none matches,
      // BANKACCID is left out and the dialog gets the firm alone.
      TRvsRecord* row = accounts->Records()->Records(i);
      if (TextOf(row, "FIRMID").trimmed() == pending.FirmId &&
          TextOf(row, "TRDACCID").trimmed() == pending.Account) {
        params.Add(QStringLiteral("BANKACCID"), TextOf(row, "BANKACCID").trimmed());
        break;
      }
    }
  if (fPlannedOps)
    fPlannedOps->ShowModal(params, pending.Packet);
}

void TfmMain::NarrowSessionMarkets() {
  TUlsoManager* ulso = Ulso();
  if (!ulso || !ulso->Principal()->Market())
    return;
  // The trading system's own markets bound the session's: a market type is never widened
  // (the client refuses that), and the connection has already checked that the two meet.
  TRvsMarketTypes markets = SupportedMarkets();
  try {
    // Only the common bits remain: edition markets 6 and session markets 3 give 2. If the
    // session's call throws, the assignment never happens and the edition's set is intact.
    markets &= ulso->MarketType();
  } catch (const EJxtError&) {
    // No market reported yet: the edition's markets alone.
  }
  // An empty intersection is not set, so the session then keeps the type it had.
  if (markets != 0)
    ulso->SetMarketType(markets);
}

// Looks up once what is read often. The pointers belong to this session's store, so
// ForgetSessionTables must drop them when it ends.
void TfmMain::RememberSessionTables() {
  fFirmRelations = ActionTable(QStringLiteral("FirmRelations"));
  // Cleared before the lookup, so that a store without the securities table does not leave the
  // previous session's columns in use.
  fSecurityColumns = {};
  TRvsTable* securities =
      MainStore() ? MainStore()->FindTable(QStringLiteral("SECURITIES")) : nullptr;
  if (!securities)
    return;
  TRvsTableColumnList* columns = securities->Columns();
  fSecurityColumns.FaceUnit = columns->FindColumn(QStringLiteral("FACEUNIT"));
  fSecurityColumns.PairCode = columns->FindColumn(QStringLiteral("PAIR_CODE"));
  fSecurityColumns.PairSuffix = columns->FindColumn(QStringLiteral("PAIR_SUFFIX"));
}

void TfmMain::ForgetSessionTables() {
  fFirmRelations = nullptr;
  fSecurityColumns = {};
  // The next session asks for each firm's trading accounts again.
  ResetDefaultAccounts();
}

// Requests the tables needed from the start of the session; the loads finish later through their
// callbacks. It also sets the caption of the all-trades action for the user's role.
void TfmMain::LoadSessionStartTables() {
  TUlsoManager* ulso = Ulso();
  if (!ulso)
    return;
  const auto load = [&](const QString& table, const TRvsParams* params,
                        const TTarvoJobDoneEvent& done) {
    // Tables this interface lacks are passed over silently.
    if (ulso->FindTable(table))
      ulso->LoadTable(table, params, false, done, tltLoad, 0);
  };
  // The accounts the trade dialogs and the account resolver read.
  load(QStringLiteral("BANKACC"), nullptr, TTarvoJobDoneEvent(this, &TfmMain::JobFailed));
  load(QStringLiteral("TRDACC"), nullptr, TTarvoJobDoneEvent());

  TAccessManager& access = AccessManager();
  const bool hasRole = !access.UserRoleSafe().isEmpty();
  // On the currency market a user whose role has no window of the firms' client codes reads
  // the own firm's codes. The role decides: the actions' switches are not set for this
  // session yet.
  const QString clientCodes = QStringLiteral("CLIENTCODES");
  const QString firmCodes = QStringLiteral("FirmClientCodes");
  // The window must be both listed and allowed for the role. A role that lists it but may not open
  // it still has the codes loaded below.
  const bool hasFirmCodes = hasRole && access.IsListed(firmCodes) &&
                            access.ListedActionAllows(firmCodes, access.UserRole());
  if (ServesCurrency() && !hasFirmCodes && ulso->FindTable(clientCodes))
    ulso->LoadTableAndRefresh(clientCodes, nullptr, false, nullptr);

  // Investors see every trade of the market as their trades.
  if (TRvsContextAction* allTrades = FindContextAction(QStringLiteral("AllTrades"))) {
    // The caption is saved only the first time, before any change. Saving it at each session would
    // store the replaced caption after an investor's logon, and the next user would not get the
    // original back.
    if (!fSavedAllTradesCaption)
      fSavedAllTradesCaption = allTrades->Caption();
    TRvsContextAction* trades = FindContextAction(QStringLiteral("Trades"));
    allTrades->SetCaption(hasRole && trades && access.AmI(QStringLiteral("Investor"))
                              ? trades->Caption()
                              : *fSavedAllTradesCaption);
  }

  // A technical centre filters by the firms related to it only.
  if (hasRole && access.AmI(QStringLiteral("TechCenter")))
    if (TRvsBrowseAction* relations = BrowseAction(QStringLiteral("FirmRelations")))
      load(relations->Table(), relations->Params(),
           TTarvoJobDoneEvent(this, &TfmMain::FirmRelationsLoaded));
}

// The firm filter is refreshed only once the related firms have arrived. A failed load is reported
// and leaves the filter as it was.
void TfmMain::FirmRelationsLoaded(TTarvoJob* job) {
  if (job && !job->Success()) {
    JobFailed(job);
    return;
  }
  FirmFilterChanged();
}
