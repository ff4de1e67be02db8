#include "Currency/fqMainForm.h"

#include "Base/zoAccessManager.h"
#include "Core/Shell/zoToolbarManager.h"
#include "Currency/fqBrokerJoin.h"
#include "Currency/fqMainFormActions.h"
#include "Currency/fqRvsHelpers.h"
#include "Currency/fqSettings.h"
#include "Currency/fqTrdAccResolver.h"
#include "Currency/fqWindowHandlers.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

namespace {

// A colour of a table action's entry `name` (the entry is added when the form has none);
// only the given value is set, the other stays as the form has it.
void SetEntryColor(TBaseMainFormActions& catalogue, const char* action, const QString& name,
                   TTarvoColorValue value, TAlphaColor color) {
  auto* styled =
      dynamic_cast<TRvsStyledAction*>(catalogue.FindContextAction(QLatin1String(action)));
  if (!styled)
    return;
  TTarvoCustomColors& entry = styled->Colors()->FindOrAdd(name);
  entry.SetAvailable(TTarvoColorValues(entry.Available() | Bit(value)));
  entry.SetValue(value, color);
}

// The edition's colours of negative amounts, index moves and the turbo order book.
void SetCurrencyColorEntries(TBaseMainFormActions& catalogue) {
  const QString negative = QStringLiteral("Negative");
  for (const char* action :
       {"Positions",       "FirmPositions", "Provision",     "FirmProvision",  "UserCash",
        "PosByLimits",     "PosByAssets",   "PosBySecs",     "PosBySwap",      "FirmPosByLimits",
        "FirmPosByAssets", "FirmPosBySecs", "FirmPosBySwap", "RmHold",         "FirmRmHold",
        "RmPosn",          "FirmRmPosn",    "RmHoldDetl",    "FirmRmHoldDetl", "CbAuctLimits"})
    SetEntryColor(catalogue, action, negative, tcvForeColor, TfmMain::kNegativeForeColor);
  const QString up = QStringLiteral("Up");
  const QString down = QStringLiteral("Down");
  SetEntryColor(catalogue, "Indexes", up, tcvBackColor, 0xFF00FB9Eu);
  SetEntryColor(catalogue, "Indexes", up, tcvForeColor, 0xFF000000u);
  SetEntryColor(catalogue, "Indexes", down, tcvBackColor, 0xFFFF2B05u);
  SetEntryColor(catalogue, "Indexes", down, tcvForeColor, 0xFFFFFFFFu);
  SetEntryColor(catalogue, "Orderbook", QStringLiteral("TurboMode"), tcvBackColor, 0xFFFFFFFFu);
}

// A signal of the logged-on user's edition profile; null while the edition's settings manager
// is not the process's.
TSignalItemSettings* ProfileSignal(const QString& name) {
  try {
    return GVProfile()->Signals().Signals().Find(name);
  } catch (const Exception&) {
    return nullptr;
  }
}

// The place of the statistics' two signals in the signals menu.
constexpr int kMMStatsSignalPosition = 110;

TCurrencyStartup& StartupValues() {
  static TCurrencyStartup startup = CurrencyStartupValues();
  return startup;
}

} // namespace

TfmMain::TfmMain(IMainWindowUi& ui, TConnectEnvironment environment, QString libraryFolder,
                 QObject* parent)
    : TfmBaseMain(ui, CurrencyEditionConfig(StartupValues()), std::move(environment),
                  std::move(libraryFolder), parent) {
  // The storage hears the window's broadcasts from its first: its helpers follow the
  // session's store.
  fStorage = new TGVStorage(this);
  fStorage->initialize();
  fStorage->SetFacadeSource([this] { return Ulso(); });
  AddModule(fStorage);
  // One junction per process: a second window (tests) works without one.
  if (!TUserFirmJunction::Instance())
    SetBrokerJoin(std::make_shared<TCurrencyBrokerJoin>());
  LoadOwnFirmTrdAccs = true;
  ShowClearingBankAcc = true;
  // The firm's only bank account (or the one the bank-account filter holds) gives the
  // account.
  DefaultTrdAccProvider = [this](const QString&, const QString& firm, QString& account) {
    TRvsStore* store = MainStore();
    if (!store)
      return;
    std::optional<QString> filter;
    if (fBankAccGlobalFilter && !fBankAccGlobalFilter->Value().isEmpty())
      filter = fBankAccGlobalFilter->Value();
    account =
        ResolveDefaultTradingAccount(store->FindTable(QStringLiteral("BANKACC")),
                                     store->FindTable(QStringLiteral("TRDACC")), firm, filter);
  };
}

TfmMain::~TfmMain() {
  DefaultTrdAccProvider = nullptr;
}

void TfmMain::SetMMStatsModule(TmdlMMStats* module) {
  fMMStats = module;
  if (!module)
    return;
  module->Configure(this, kMMStatsSignalPosition);
  module->SetBrowsers({module->MMStats(), module->MMStatsExt()});
  AddModule(module);
}

TSignalItemSettings* TfmMain::GetSignalMMStats() {
  return ProfileSignal(QStringLiteral("SignalMMStats"));
}

TSignalItemSettings* TfmMain::GetSignalMMStatsExt() {
  return ProfileSignal(QStringLiteral("SignalMMStatsExt"));
}

TfmMain* TfmMain::MainForm() {
  return dynamic_cast<TfmMain*>(TfmBaseMain::MainForm());
}

void TfmMain::UnitInitialization() {
  TCurrencyStartup& startup = StartupValues();
  startup = CurrencyStartupValues(startup.InterfaceName);
  SetSupportedMarkets(startup.SupportedMarkets);
  // The edition's markets are the ones it may be given access to.
  SetEditionMarkets(startup.AccessMarkets);
  // Every logon reads the role file with the rows of the edition's actions.
  SetUserRolesSource(&CurrencyUserRolesXml);
}

const TCurrencyStartup& TfmMain::Startup() {
  return StartupValues();
}

QString TfmMain::GetOrderDialogClass(QChar instrType, bool dual) const {
  return CurrencyOrderDialogClass(instrType, dual);
}

QString TfmMain::GetNegdealDialogClass(QChar instrType, uint32_t orderMethods, bool dual) const {
  return CurrencyNegdealDialogClass(instrType, orderMethods, dual);
}

void TfmMain::EnumOrderTypes(QStringList& list, uint32_t orderMethods, QChar instrType,
                             const TActionPasses& filter) {
  list << CurrencyOrderTypes(orderMethods, instrType, IsAdministrator(), filter);
}

std::vector<TOrderPacketKind> TfmMain::GetOrderPackets(uint32_t interfaceFlags,
                                                       const TActionAccessible& accessible) {
  return CurrencyOrderPackets(IsAdministrator(), interfaceFlags, accessible);
}

int TfmMain::SystemNotice(const QString& sender, const QString& text) {
  return CurrencySystemNoticeKind(sender, text);
}

bool TfmMain::IsAdministrator() {
  return AccessManager().MemberOf(QStringLiteral("Admins"));
}

bool TfmMain::FirmAcceptedForFilter(TRvsRecord* record) {
  if (!TfmBaseMain::FirmAcceptedForFilter(record))
    return false;
  if (!AccessManager().AmI(QStringLiteral("TechCenter")))
    return true;
  return FirmHasRelation(fFirmRelations, record);
}

const std::vector<int>& TfmMain::PageImages() {
  static const std::vector<int> kImages = {
      132, 133, 134, 141, 136, 137, 138, 139, 46,  140, 142, 143, 144, 149, 151, 152, 160, 161,
      162, 163, 194, 164, 146, 156, 145, 189, 190, 191, 192, 193, 194, 195, 196, 198, 197};
  return kImages;
}

void TfmMain::StoreCreated(TRvsStore* store) {
  NarrowSessionMarkets();
  BindRiskTables();
  TfmBaseMain::StoreCreated(store);
  ShapeSessionColumns();
  RememberSessionTables();
  AttachAmountHandlers();
  InstallQuantityWarning(true);
}

void TfmMain::StoreDestroyed() {
  // The observers go before the store's tables do.
  InstallQuantityWarning(false);
  fSignalWatch.Clear();
  fAmountHandlers.Detach();
  fTableHandlers.Columns = {};
  ForgetSessionTables();
  TfmBaseMain::StoreDestroyed();
}

bool TfmMain::OpenDialogClass(const QString& dialogClass, const TRvsParams& params) {
  TExecuteRequest request;
  request.Options = TRvsExecuteOptions{eoDialog};
  request.Transaction = dialogClass;
  request.Params = &params;
  try {
    return ExecuteRequest(request);
  } catch (const Exception& error) {
    Ui().ShowError(error.Message());
  } catch (const std::exception& error) {
    Ui().ShowError(QString::fromUtf8(error.what()));
  }
  return false;
}

void TfmMain::WndProc(TMessage& message) {
  if (message.Msg == kDiscreteAuctionCancelledMessage) {
    TaskMessageDlg(DiscreteAuctionCancelledText(), zoInformation, {mrOk});
    return;
  }
  TfmBaseMain::WndProc(message);
}

void TfmMain::PrepareDrawing() {
  TfmBaseMain::PrepareDrawing();
  fTableHandlers.Columns = TTableColumns::Resolve(Store());
  fTableHandlers.User = TSessionUser(LastLogon().User);
  fTableHandlers.TrdAccOrderTypes = TrdAccOrderTypes;
}

void TfmMain::ClearSessionData() {
  if (TUserFirmJunction* join = BrokerJoin())
    DisconnectBrokerJoin(*join);
  // A closed session's rows are no longer filled; the next session attaches anew.
  fSignalWatch.Clear();
  fPendingProvision.reset();
  fAmountHandlers.Detach();
  fTableHandlers.Columns = {};
  FreeBankAccFilter();
  ShowSessionChrome(false);
  TfmBaseMain::ClearSessionData();
}

void TfmMain::UpdateOrderMethods(TJxtClient* client) {
  TfmBaseMain::UpdateOrderMethods(client);
  LoadSessionStartTables();
  SetWithdrawByConditionOwner();
  // The session's tables exist once it is open; those missing at the store's creation are
  // attached now.
  AttachAmountHandlers();
}

void TfmMain::AttachAmountHandlers() {
  fAmountHandlers.Attach(
      MainStore(), TAmountHandlers::TableNames((SupportedMarkets() & (1u << mktCurrency)) != 0));
}

void TfmMain::RegisterToolbars(const std::function<const IToolbar*(const QString& name)>& named) {
  struct TEntry {
    const char* Name;
    bool Visible;
  };
  static constexpr TEntry kEditionBars[] = {
      {"ActionsToolbar", true},      {"ExchangeTablesToolbar", true}, {"FirmTablesToolbar", true},
      {"AdminActionsToolbar", true}, {"BankAccFilterToolbar", false},
  };
  if (ToolbarManager() && named)
    for (const TEntry& entry : kEditionBars)
      if (const IToolbar* toolbar = named(QString::fromLatin1(entry.Name)))
        ToolbarManager()->Register(toolbar, toolbar->ToolbarCaption(), true, entry.Visible);
  TfmBaseMain::RegisterToolbars(named);
}

bool TfmMain::ToolbarToggleVisible(const QString& toolbar, bool barEnabled,
                                   bool sheetsShown) const {
  if (toolbar == u"ActionsToolbar" || toolbar == u"ExchangeTablesToolbar" ||
      toolbar == u"FirmTablesToolbar")
    return sheetsShown;
  if (toolbar == u"AdminActionsToolbar" || toolbar == u"BankAccFilterToolbar")
    return sheetsShown && barEnabled;
  return TfmBaseMain::ToolbarToggleVisible(toolbar, barEnabled, sheetsShown);
}

std::unique_ptr<TBaseMainFormActions> TfmMain::CreateActionCatalogue() {
  // The edition's catalogue in place of the base's, which is never built.
  auto catalogue = std::make_unique<TCurrencyMainFormActions>();
  BindCurrencyHandlers(*catalogue, CurrencyMainFormHandlers(*this));
  SetCurrencyColorEntries(*catalogue);
  // The statistics windows' menu items and their context actions.
  if (fMMStats) {
    catalogue->AttachModule(fMMStats->Name(), fMMStats->Actions());
    fMMStats->SetContextActions(catalogue->FindGroup(QStringLiteral("ctxMMStats")));
  }
  // Liquidation netting is prepared without a connection as well.
  if (TCustomAction* liqNetting = catalogue->FindAction(QStringLiteral("LiqNetting")))
    OfflineActions().push_back(liqNetting);
  return catalogue;
}
