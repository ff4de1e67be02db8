#include "Currency/fqShell.h"

#include "Base/TaskDialogForm.h"
#include "Base/zoBaseForm.h"
#include "Base/zoKQSettings.h"
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Browse/zoBrowseSetupDialog.h"
#include "Core/Browse/zoFoundSecuritiesFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/Filters/zoFilterDialogs.h"
#include "Core/MainForm/Lang/zoCoreLanguagePacks.h"
#include "Core/Quotes/zoBrowseOrderbookFrame.h"
#include "Core/Quotes/zoBrowseQuotesFrame.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Renderers/zoAlgoFormat.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Core/ValueSets/zoValueSetsForm.h"
#include "Currency/Lang/fqLanguagePacks.h"
#include "Currency/fqCatalogues.h"
#include "Currency/fqChildWindows.h"
#include "Currency/fqLibrary.h"
#include "Currency/fqMainFormSessionView.h"
#include "Currency/fqMainFormView.h"
#include "Currency/fqMainRules.h"
#include "Currency/fqSettings.h"
#include "Currency/fqTransValidator.h"
#include "Currency/fqWindowHandlers.h"
#include "Platform/Ui/Application.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Grid/RvsStylers.h"
#include "libraries/TarvoControls/Source/FileSysInfo.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

namespace {

QString WithSeparator(const QString& folder) {
  return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

class TCurrencyShell::TView : public TfmBaseMainView {
 public:
  explicit TView(TCurrencyShell& shell) : fShell(shell) {}

  void SessionOpened() override {
    TfmBaseMainView::SessionOpened();
    fOpen = true;
    if (fShell.OnSessionChanged && fShell.fCore)
      fShell.OnSessionChanged(fShell.fCore->Ulso()->Principal()->UserId());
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

 private:
  TCurrencyShell& fShell;
  bool fOpen = false;
};

void StartCurrencyEdition() {
  // The translator reads the compiled-in packs; they are registered before its first use,
  // which collects the pack names once.
  ConfigureFormsTranslator();
  RegisterCoreLanguagePacks();
  RegisterCurrencyLanguagePacks();
  QCoreApplication::setApplicationName(QStringLiteral("tradeterm"));
  QCoreApplication::setApplicationVersion(AppStringFileInfo(viProductVersion));
  RegisterActionStylers();
  InitializeCurrencySettings();
  InstallCurrencyValidationManager();
  RegisterCurrencyValidators();
  RegisterCurrencyLibrary();
  // The renderers the catalogues name must exist before a session store is built; the found
  // securities' renderers come after the others.
  RegisterKqRenderers();
  RegisterAlgoRenderers();
  RegisterFoundSecuritiesRenderers();
  SetBrowserRowFocus(FocusBrowseRow);
  // The interface catalogues: the core's own first, then the edition's.
  RegisterCoreConfiguration();
  RegisterCurrencyCatalogues();
  // The dialogs the commands open by class name.
  RegisterValueSetsDialogs();
  RegisterFilterDialogs();
  // The properties dialog of the table and quotes windows ("Properties...", "Setup Quotes...").
  TdlgBrowseSetup::Register();
  // The table windows a desktop names by kind.
  RegisterFactory(TfrBaseBrowse::ClassInfo());
  RegisterFactory(TfrBrowseQuotes::ClassInfo());
  RegisterFactory(TfrBrowseOrderbook::ClassInfo());
  RegisterCurrencyChildWindows();
  TfmMain::UnitInitialization();
  // No display name for the application: the window system would add it to every title, and
  // the main window's title carries the product's name already.
}

TCurrencyShell::TCurrencyShell(const QString& libraryFolder, const QString& layoutsFolder)
    : fLayoutsFolder(layoutsFolder) {
  // The clearing engine is served whenever the edition names its interface; the profiles
  // then read and write their clearing endpoints.
  const bool clearing = !TfmMain::Startup().RiskInterfaceName.isEmpty();
  KQClearingInUse() = clearing;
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
  TMainWindowSettings& windowSettings = fCore->Settings();
  windowSettings.AutoLogon = globals.AutoLogon;
  windowSettings.ConfirmQuit = globals.ConfirmQuit;
  fCore->SetConnection(globals.Connections().Current());
  // The session's profile loads the start-up desktop; a first start offers these.
  fCore->SetDefaultLayoutsFolder(fLayoutsFolder);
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
  MountBankAccFilterBar(*fView, *fCore);
  FollowSessionChrome(*fView, *fCore);
  // The table actions find the session's tables by the store's name.
  RvsStores()->Add(fCore->Store());
}

TCurrencyShell::~TCurrencyShell() {
  // The view leaves the core's objects before they go.
  fView->hide();
  TKQSettingsManager* settings = GVSettings();
  settings->Globals()->ConfirmQuit = fCore->Settings().ConfirmQuit;
  fCore->SetConnection(nullptr);
  TfrBaseBrowse::SetUseValueSetsQuery(nullptr);
  fCore.reset();
  fView.reset();
  settings->Globals()->Save();
}

int RunMainWindow(int argc, char* argv[]) {
  // The application object puts the window system's services in place (screens, cursor,
  // clipboard, short cuts) for as long as it lives.
  TApplication app(argc, argv);
  // The questions and notices as dialogs over their windows, for as long as the loop runs.
  std::unique_ptr<ITaskDialogService> previousDialogs = InstallTaskDialogForms();
  StartCurrencyEdition();
  const QString folder = QCoreApplication::applicationDirPath();
  TCurrencyShell shell(folder, folder + QStringLiteral("/Layouts"));
  shell.OnSessionChanged = [](const QString& user) {
    const QByteArray line = user.isEmpty() ? QByteArray("tradeterm: offline\n")
                                           : "tradeterm: " + user.toUtf8() + " online\n";
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
  };
  shell.View().show();
  const int result = QApplication::exec();
  SetTaskDialogService(std::move(previousDialogs));
  return result;
}
