/*
 * Lets the positions module load its default sheet onto the main window's desktop without being a
 * module of that window. The page owns a private host that forwards the module's questions to the
 * main window, and binds the module to it with a form-create broadcast. Load serves the user's
 * command and LoadAtLogon the start of a session; both go through the same module and first check
 * that a desktop exists.
 */
#include "Currency/fqDefaultLayoutPage.h"

#include "Core/Connection/zoResourceFiles.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/Modules/zoKQBaseActions.h"
#include "Core/Session/zoBroadcastManager.h"
#include "Currency/fqMainForm.h"

const QString TDefaultLayoutPage::kResourceName = QStringLiteral("Pelnor_default_layout");
const QString TDefaultLayoutPage::kModuleName = QStringLiteral("Positions");

// The main window as the page's module sees its host: the module's own rules go to the main
// window, its default sheet to the main window's desktop.
class TDefaultLayoutPage::THost : public TComponent,
                                  public IActionsModuleHost,
                                  public IKQModuleHost {
 public:
  explicit THost(TfmMain& form) : fForm(form) {}

  // IActionsModuleHost
  void ActionsUpdate(TBasicAction* action, const TActionEnabledFunc& enabledFunc,
                     bool& handled) override {
    fForm.ActionsUpdate(action, enabledFunc, handled);
  }
  bool IsAdministrator() override { return fForm.IsAdministrator(); }
  void RvsExecuteActionUpdate(TBasicAction* sender) override {
    fForm.RvsExecuteActionUpdate(sender);
  }
  bool ActionAccessible(TRvsContextAction* action) override {
    return fForm.ActionAccessible(action);
  }
  IRvsBrowser* GetActiveBrowser() override { return fForm.GetActiveBrowser(); }
  ISignalManager* GetSignalManager() override { return fForm.GetSignalManager(); }
  IShaderManager* GetShaderManager() override { return fForm.GetShaderManager(); }
  IBroadcastManager* GetBroadcastManager() override { return fForm.GetBroadcastManager(); }
  TRvsStore* GetMainStore() override { return fForm.GetMainStore(); }
  void UpdateStatusText(const QString& text) override { fForm.UpdateStatusText(text); }
  void SignalManagerBeginUpdate() override { fForm.SignalManagerBeginUpdate(); }
  void NotifySettingsChanged() override { fForm.NotifySettingsChanged(); }

  // IKQModuleHost
  TUlsoManager* GetUlsoManager() override { return fForm.Ulso(); }
  void FirmPositionsUpdate(TBasicAction*) override {}
  // The page brings no images of its own.
  int AppendMainImages(const TImageList&) override { return 0; }
  // The wrapper is made anew at every call and replaces the former one, so a reference from an
  // earlier call is dead after the next. The manager is dereferenced unchecked: Load and
  // LoadAtLogon return before reaching the module when it is null.
  IDefaultSheetDesktop& GetDesktop() override {
    fDesktop = std::make_unique<TMDIManagerSheets>(*fForm.MDIManager());
    return *fDesktop;
  }

 private:
  TfmMain& fForm;
  std::unique_ptr<TMDIManagerSheets> fDesktop;
};

TDefaultLayoutPage::TDefaultLayoutPage(TfmMain& form)
    : fForm(form), fHost(std::make_unique<THost>(form)) {
  fModule = new TmdlKQBaseActions;
  fModule->initialize();
  // Bound like an action module: its host becomes its owner.
  TFormCreateBroadcast created(fHost.get());
  // Until this broadcast is handled nothing owns the module; afterwards the host deletes it, and
  // fModule is only a view.
  fModule->HandleBroadcast(created);
}

TDefaultLayoutPage::~TDefaultLayoutPage() = default;

void TDefaultLayoutPage::Load() {
  if (!fForm.MDIManager())
    return;
  fModule->LoadDefaultLayoutSheet(kResourceName, kModuleName, true);
}

void TDefaultLayoutPage::LoadAtLogon(int32_t& state) {
  if (state >= 2 || !fForm.MDIManager() || FindResourceFile(kResourceName).isEmpty())
    return;
  // State 0 takes the loading branch and any other value below 2 the updating one. Either way the
  // state ends as 2, so the next logon returns at the first test; an exception from the module
  // leaves it unchanged.
  if (state == 0)
    fModule->LoadDefaultLayoutSheet(kResourceName, kModuleName, false);
  else
    fModule->UpdateDefaultLayoutSheet(kResourceName);
  state = 2;
}
