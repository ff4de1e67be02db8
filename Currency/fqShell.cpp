#include "Currency/fqShell.h"

#include "Currency/fqBrowseNegdealbookFrame.h"
#include "Currency/fqDualBaseDialogView.h"
#include "Currency/fqDualNegdealDialog.h"
#include "Currency/fqDualNegdealSwapDialog.h"
#include "Currency/fqDualOrderDialog.h"
#include "Currency/fqDualOrderSwapDialog.h"
#include "Currency/fqInfoDialogsPort.h"
#include "Currency/fqNegdealDialog.h"
#include "Currency/fqOrderDialog.h"
#include "Currency/fqOrderSwapDialog.h"
#include "Currency/fqRiskTransferDialog.h"
#include "Currency/fqSetupDialogForm.h"
#include "Currency/fqTransferActions.h"
#include "Currency/fqTransferComplexDialog.h"
#include "Currency/fqTransferDialog.h"
#include "Currency/fqWdNegdealsDialog.h"
#include "Currency/fqWdOrdersDialog.h"
#include "Currency/zoTransferInfoDialog.h"

#include "Base/TaskDialogForm.h"
#include "Base/zoAnalyticsSettings.h"
#include "Base/zoBaseForm.h"
#include "Base/zoKQSettings.h"
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Browse/zoBrowseSetupDialog.h"
#include "Core/Browse/zoFoundSecuritiesFrame.h"
#include "Core/Connection/zoValidataForm.h"
#include "Core/Desktop/zoBaseChildFrameView.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/Filters/zoFilterDialogs.h"
#include "Core/Logon/kqLogonDialog.h"
#include "Core/Logon/kqLogonRules.h"
#include "Core/Logon/zoUserPwdDialog.h"
#include "Core/MainForm/Lang/zoCoreLanguagePacks.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoMainColorSchemes.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Plugins/zoPlugins.h"
#include "Core/Quotes/zoBrowseOrderbookFrame.h"
#include "Core/Quotes/zoBrowseQuotesFrame.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Renderers/zoAlgoFormat.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Core/ValueSets/zoValueSetsForm.h"
#include "Currency/Lang/fqLanguagePacks.h"
#include "Currency/fqAcceptPacketDialog.h"
#include "Currency/fqAuctionPacketDialog.h"
#include "Currency/fqCatalogues.h"
#include "Currency/fqChildWindows.h"
#include "Currency/fqConsts.h"
#include "Currency/fqImporters.h"
#include "Currency/fqLibrary.h"
#include "Currency/fqMainFormSessionView.h"
#include "Currency/fqMainFormView.h"
#include "Currency/fqMainRules.h"
#include "Currency/fqOrderPacketFrame.h"
#include "Currency/fqOrderPackets.h"
#include "Currency/fqOtctResponseManager.h"
#include "Currency/fqPlugins.h"
#include "Currency/fqSettings.h"
#include "Currency/fqTransConfirmDialog.h"
#include "Currency/fqTransValidator.h"
#include "Currency/fqWindowHandlers.h"
#include "Currency/zoLiquidationNettingDialog.h"
#include "Currency/zoMMStatsModule.h"
#include "Currency/zoVersion.h"
#include "Platform/Rtl/Screens.h"
#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/Actions.h"
#include "Platform/Ui/Application.h"
#include "Platform/Ui/ExceptionReport.h"
#include "Repository/TransElem/zoTransElemFramesView.h"
#include "Repository/TransElem/zoTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemViews.h"
#include "Repository/TransElem/zoTransLookupComboView.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Grid/RvsStylers.h"
#include "libraries/TarvoControls/Source/FileSysInfo.h"
#include "libraries/TarvoControls/Source/VornAnalyticsComponent.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoBaseUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

QString WithSeparator(const QString& folder) {
  return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

// The label of an executed action's analytics event: the store and the table of a table
// action, the store and the transaction of a transaction action.
QString ActionLabel(const TBasicAction& action) {
  if (const auto* browse = dynamic_cast<const TRvsBrowseAction*>(&action))
    return browse->Store() + u':' + browse->Table();
  if (const auto* execute = dynamic_cast<const TRvsExecuteAction*>(&action))
    return execute->Store() + u':' + execute->Transaction();
  return QString();
}

// The window opens where the settings keep it, moved onto the displays there are now. A
// window placed so is not laid over the work area at its first showing.
void PlaceMainWindow(TfmBaseMainView& view, const TMainBounds& saved) {
  const TMainBounds placed = PlaceMainBounds(saved, Screens());
  view.setGeometry(ToQRect(placed.Normal));
  if (placed.Maximized)
    view.setWindowState(view.windowState() | Qt::WindowMaximized);
}

// The caption menus of the windows show the main window's own entries for these actions.
void ShareWindowActions(TfmBaseMainView& view, TfmMain& core) {
  TBaseMainFormActions* catalogue = core.ActionCatalogue();
  const auto shared = [&](const char* name) -> QAction* {
    TCustomAction* action = catalogue ? catalogue->FindAction(QLatin1String(name)) : nullptr;
    return action ? ActionLink::CreateAction(action, &view) : nullptr;
  };
  TfrBaseChild::SetMainWindowActions(shared("CopyWindow"), shared("CloseWindow"),
                                     shared("AlwaysOnTop"));
}

} // namespace

class TCurrencyShell::TView : public TfmBaseMainView {
 public:
  explicit TView(TCurrencyShell& shell) : fShell(shell) {}

  // Whether the window has been on the screen: only then is its place worth keeping.
  bool Shown() const { return fShown; }

  void SessionOpened() override {
    TfmBaseMainView::SessionOpened();
    fOpen = true;
    if (fShell.OnSessionChanged && fShell.fCore)
      fShell.OnSessionChanged(fShell.fCore->Ulso()->Principal()->UserId());
  }
  // The main window asks in the edition's confirmation window too.
  bool ConfirmTransaction(const QString& text, const QString& transaction,
                          const TRvsParams* shownParams, bool forceConfirm, bool doubleConfirm,
                          const QString& detail) override {
    TConfirmFlags flags;
    if (forceConfirm)
      flags |= cfForce;
    if (doubleConfirm)
      flags |= cfConfirm;
    return TdlgTransConfirmationFQ::Confirm(this, text, transaction, shownParams, flags, detail);
  }
  // The title ends with the liquidation netting's state while it is on.
  void UpdateTitle(bool withUser) override {
    TfmBaseMainView::UpdateTitle(withUser);
    if (const QString netting = TLiquidationNetting::StatusMessage(); !netting.isEmpty())
      setWindowTitle(windowTitle() + netting);
  }
  // Closed when the trading engine is down, however it went.
  void ShowConnectionState(TTarvoClientState state) override {
    TfmBaseMainView::ShowConnectionState(state);
    if (state != mcsDisconnected || !fOpen)
      return;
    fOpen = false;
    if (fShell.OnSessionChanged)
      fShell.OnSessionChanged(QString());
  }

 protected:
  void showEvent(QShowEvent* event) override {
    TfmBaseMainView::showEvent(event);
    fShown = true;
  }

 private:
  TCurrencyShell& fShell;
  bool fOpen = false;
  bool fShown = false;
};

void StartCurrencyEdition() {
  static bool started = false;
  if (started)
    return;
  started = true;
  // The translator reads the compiled-in packs; they are registered before its first use,
  // which collects the pack names once.
  ConfigureFormsTranslator();
  RegisterCoreLanguagePacks();
  RegisterCurrencyLanguagePacks();
  RegisterCurrencyConsts();
  QCoreApplication::setApplicationName(QStringLiteral("tradeterm"));
  ApplyVersionInfo();
  RegisterActionStylers();
  // The connection profiles the settings read make their security configuration of this class.
  RegisterValidataPage();
  InitializeCurrencySettings();
  InstallCurrencyValidationManager();
  RegisterCurrencyValidators();
  RegisterCurrencyLibrary();
  // The renderers the catalogues name must exist before a session store is built; the found
  // securities' renderers come after the others.
  RegisterKqRenderers();
  RegisterAlgoRenderers();
  RegisterFoundSecuritiesRenderers();
  // A logged transaction reads as the confirmation describes it; the transaction dialogs ask
  // in the confirmation window, which also shows a logged transaction's details.
  RegisterTransactionDescriber();
  RegisterTransConfirmDialog();
  // The edition's confirmation words the complex transactions' accounts by their side.
  RegisterCurrencyTransConfirmDialog();
  SetBrowserRowFocus(FocusBrowseRow);
  // The interface catalogues: the core's own first, then the edition's.
  RegisterCoreConfiguration();
  RegisterCurrencyCatalogues();
  // The dialogs the commands open by class name; the transaction dialogs' windows.
  InstallTransDialogViews();
  // The element frames' windows and their lookup combos.
  InstallTransElemViews();
  AddTransLookupComboWidgets();
  AddTransCodeComboWidgets();
  // A board or security combo of the transaction dialogs that lists a single row is disabled.
  SetSingleSecurityLookupEnabled(false);
  RegisterTransDialogClass(UserPwdDialogClass());
  // The edition's trade dialogs the commands open by class name.
  RegisterTransDialogClass(WdOrdersDialogClass());
  // The transfer dialogs and the viewer of a transfer's information.
  RegisterTransDialogClass(TransferDialogClass());
  RegisterTransDialogClass(TransferComplexDialogClass());
  SetTransferInfoViewer([](TRvsRecord* record) { ShowTransferInfo(nullptr, record); });
  // The negotiated-deal dialogs the deal commands open by class name and mode.
  RegisterNegdealDialogs();
  // The deals' withdrawal and rejection by condition and the risk transfer.
  RegisterTransDialogClass(WdNegdealsDialogClass());
  RegisterTransDialogClass(RejectNegdealsDialogClass());
  RegisterTransDialogClass(RiskTransferDialogClass());
  // The price-limit and order-information dialogs of the query commands.
  RegisterInfoDialogs();
  RegisterTransDialogClass(OrderDialogClass());
  // The swap order dialog the swap order commands open.
  RegisterTransDialogClass(OrderSwapDialogClass());
  // The dual entry dialogs the order and deal commands open under DualOrderDialogs, and their
  // boxes' widgets.
  RegisterTransDialogClass(DualOrderDialogClass());
  RegisterTransDialogClass(DualOrderSwapDialogClass());
  RegisterDualNegdealDialogs();
  RegisterDualNegdealSwapDialogs();
  InstallDualDialogViews();
  // The transaction dialogs that open without modality (none of the main window's is built).
  RegisterNonModalDialogs({});
  RegisterValueSetsDialogs();
  RegisterFilterDialogs();
  // The packet windows of the packet commands, with the edition's packet kinds and the
  // edition's page frames those kinds use.
  RegisterOrderPacketFrames();
  InstallOrderPacketDialogs(CurrencyEditionPackets());
  // The edition's accept packet dialog, which its negotiated-deal kinds name for accepting.
  RegisterAcceptPacketDialog();
  // The central bank's auction packet dialog of the auction packet command, over the same
  // packet kinds.
  RegisterAuctionPacketDialog([](TfmBaseMain& form, TOrderPacketManager& registry) {
    FillOrderPackets(form, registry, CurrencyEditionPackets());
  });
  // The properties dialog of the table and quotes windows ("Properties...", "Setup Quotes..."),
  // whose colours edit over the main window's table scheme; the windows' grids show their
  // colours over the same scheme.
  const auto tableScheme = []() -> TTarvoGridScheme* {
    TfmBaseMain* main = TfmBaseMain::MainForm();
    return main != nullptr ? main->ColorSchemes().BrowseScheme() : nullptr;
  };
  TdlgBrowseSetup::Register(tableScheme);
  TfrBaseBrowse::SetColorSchemeSource(tableScheme);
  // The table windows a desktop names by kind.
  RegisterFactory(TfrBaseBrowse::ClassInfo());
  RegisterFactory(TfrBrowseQuotes::ClassInfo());
  RegisterFactory(TfrBrowseOrderbook::ClassInfo());
  // The negotiated-deal books: the common one and the edition's.
  RegisterFactory(TfrBrowseNegdealbook::ClassInfo());
  RegisterFactory(TfrBrowseNegdealbookGV::ClassInfo());
  RegisterCurrencyChildWindows();
  // A window whose layout cannot be read is reported like any other fault, and loading goes on.
  SetLayoutErrorHandler([](const std::exception&) {
    ReportCurrentException(nullptr, QStringLiteral("window layout"));
  });
  TfmMain::UnitInitialization();
  // The logon dialog the Connect command obtains.
  RegisterKQLogonDialog();
  // The liquidation-netting dialog the LiqNetting command opens by class name.
  RegisterLiquidationNettingDialog();
  // The importers of the JDQ-compatible order and negotiated-deal files, by class name.
  RegisterCurrencyImporters();
  // No display name for the application: the window system would add it to every title, and
  // the main window's title carries the product's name already.
}

TCurrencyShell::TCurrencyShell(const QString& libraryFolder, const QString& layoutsFolder,
                               const QStringList& arguments)
    : fLayoutsFolder(layoutsFolder) {
  // The clearing engine is served whenever the edition names its interface; the profiles
  // then read and write their clearing endpoints.
  const bool clearing = !TfmMain::Startup().RiskInterfaceName.isEmpty();
  KQClearingInUse() = clearing;
  // The logon dialog reads its switches from the program's command line.
  SetLogonCommandLine(arguments);
  TKQSettingsManager* settings = GVSettings();
  fSettingsFolder = settings->GetAppDataFolder();
  settings->SetFolder(fSettingsFolder);
  TKQGlobals& globals = *settings->Globals();

  TConnectEnvironment environment;
  environment.Market = mktCurrency;
  environment.ClearingEnabled = clearing;
  environment.ExeFolder = QCoreApplication::applicationDirPath();
  environment.AppDataFolder = fSettingsFolder;
  environment.UserLogFolder = fSettingsFolder + QStringLiteral("Logs/");
  environment.Language = globals.Language;
  fView = std::make_unique<TView>(*this);
  // The logged-on user before the product's title.
  fView->SetTitleParts({{QStringLiteral("UserId"), true}}, CurrencyProductTitle());
  fCore = std::make_unique<TfmMain>(*fView, environment, WithSeparator(libraryFolder));
  // The program's action modules, made before the window announces itself: the market
  // makers' statistics (the window owns it once bound).
  {
    auto* mmStats = new TmdlMMStats();
    mmStats->initialize();
    fCore->SetMMStatsModule(mmStats);
  }
  TMainWindowSettings& windowSettings = fCore->Settings();
  windowSettings.AutoLogon = globals.AutoLogon;
  windowSettings.ConfirmQuit = globals.ConfirmQuit;
  windowSettings.SkipSplash = SkipSplash() || FindCmdLineSwitch(arguments, QStringLiteral("nss"));
  windowSettings.NoSelectBoardsSwitch =
      FindCmdLineSwitch(arguments, QStringLiteral("noselectboards"));
  windowSettings.Bounds = globals.Bounds;
  fCore->SetConnection(globals.Connections().Current());
  // The session's profile loads the start-up desktop; a first start offers these.
  fCore->SetDefaultLayoutsFolder(fLayoutsFolder);
  fCore->SetLayoutSwitch(CommandLineSwitchValue(arguments, u"layout"));
  // The plug-in packages beside the executable, loaded as the window is made; the plug-ins
  // that sign on to outside services take their credentials from the installation's file.
  fCore->SetPluginManagerFactory([credentials = PluginCredentialsFile(fSettingsFolder),
                                  arguments](TComponent* owner) -> std::unique_ptr<TPluginManager> {
    return TPluginManager::Create<TGvPluginManager>(owner, QCoreApplication::applicationDirPath(),
                                                    credentials, arguments, IsTestVersion());
  });
  // The table windows filter by the securities value set only when the profile applies value
  // sets and the user has one; without one every security is a member and the windows show
  // the whole market. Asked as each window opens (the start-up desktop's too), so that a list
  // made or the sets switched later hold for the windows opened after.
  TfrBaseBrowse::SetUseValueSetsQuery([this] {
    const TKQProfile* profile = GVSettings()->Profile();
    return fCore && (!profile || profile->UseValueSets) &&
           SecuritiesValueSetRestricts(fCore->ValueSets());
  });
  fView->Attach(*fCore);
  if (const std::optional<TMainBounds>& saved = fCore->LoadedBounds())
    PlaceMainWindow(*fView, *saved);
  ShareWindowActions(*fView, *fCore);
  // Usage analytics as the settings give it; the privacy question is answered by the user's
  // setting, and every executed action is an event.
  fAnalytics = std::make_unique<TVornAnalytics>();
  fAnalytics->OnPrivacyMessage = [] { return GVSettings()->Globals()->AnalyticsEnabled; };
  fAnalytics->Configure(TTarvoAnalyticsSettings(*settings));
  SetActionExecutedHook([analytics = fAnalytics.get()](TBasicAction& action) {
    if (!action.Name().isEmpty() && analytics->Enabled())
      analytics->TrackEvent(QStringLiteral("Action"), action.Name(), ActionLabel(action));
  });
  // The preferences command opens the edition's setup dialog over the window.
  fCore->SetSetupDialogClass(
      [this, arguments](bool userOptions, const std::function<void(TdlgBaseSetup*)>& created) {
        TdlgSetupGV dialog(SetupEnvironmentOf(*fCore, arguments), CurrencySetupFactsOf(*fCore),
                           fView.get());
        dialog.SetShowUserOptions(userOptions);
        created(&dialog);
        return dialog.exec() == QDialog::Accepted;
      });
  MountBankAccFilterBar(*fView, *fCore);
  // A closed session switches liquidation netting off.
  fCore->SetLiquidationNetting(LiquidationNettingHold());
  // The over-the-counter follow-ups look at this window's session; the manager outlives it.
  fOtctSession = MainWindowOtctSession(*fCore);
  OtctResponseManager().SetSession(fOtctSession.get());
  fCore->SetOtctResponseManager(
      std::shared_ptr<IOtctResponseManager>(&OtctResponseManager(), [](IOtctResponseManager*) {}));
  FollowSessionChrome(*fView, *fCore);
  // The table actions find the session's tables by the store's name.
  RvsStores()->Add(fCore->Store());
}

TCurrencyShell::~TCurrencyShell() {
  TKQSettingsManager* settings = GVSettings();
  // The place the trader left the window in, kept while the window still has it.
  if (static_cast<const TView&>(*fView).Shown())
    settings->Globals()->Bounds = MainBoundsText(
        {FromQRect(fView->normalGeometry()), fView->windowState().testFlag(Qt::WindowMaximized)});
  // The view leaves the core's objects before they go.
  fView->hide();
  SetActionExecutedHook(nullptr);
  TfrBaseChild::SetMainWindowActions(nullptr, nullptr, nullptr);
  settings->Globals()->ConfirmQuit = fCore->Settings().ConfirmQuit;
  fCore->SetConnection(nullptr);
  TfrBaseBrowse::SetUseValueSetsQuery(nullptr);
  OtctResponseManager().SetSession(nullptr);
  fCore.reset();
  fView.reset();
  settings->Globals()->Save();
}

int RunCurrencyEdition(const QString& libraryFolder, const QString& layoutsFolder,
                       const QStringList& arguments,
                       const std::function<void(TCurrencyShell&)>& shown) {
  // The questions and notices as dialogs over their windows, for as long as the loop runs.
  std::unique_ptr<ITaskDialogService> previousDialogs = InstallTaskDialogForms();
  InitializeBaseUtils(arguments);
  StartCurrencyEdition();
  int result = 0;
  {
    // Before the shell: its end may still report a session closing.
    bool reported = false;
    TCurrencyShell shell(libraryFolder, layoutsFolder, arguments);
    const auto report = [&reported](const QString& user) {
      reported = true;
      const QByteArray line = user.isEmpty() ? QByteArray("tradeterm: offline\n")
                                             : "tradeterm: " + user.toUtf8() + " online\n";
      std::fputs(line.constData(), stderr);
      std::fflush(stderr);
    };
    shell.OnSessionChanged = report;
    shell.View().show();
    // Once the message loop runs with the window shown, the state it starts in: no session,
    // unless one was already reported.
    QTimer::singleShot(0, &shell.View(), [&reported, report] {
      if (!reported)
        report(QString());
    });
    if (shown)
      shown(shell);
    result = QApplication::exec();
  }
  SetTaskDialogService(std::move(previousDialogs));
  return result;
}

int RunMainWindow(int argc, char* argv[]) {
  // The application object puts the window system's services in place (screens, cursor,
  // clipboard, short cuts) for as long as it lives.
  TApplication app(argc, argv);
  const QString folder = QCoreApplication::applicationDirPath();
  return RunCurrencyEdition(folder, folder + QStringLiteral("/Layouts"),
                            QCoreApplication::arguments());
}
