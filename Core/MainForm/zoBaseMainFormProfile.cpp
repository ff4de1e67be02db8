/*
 * Moves the main window's state between the session user's profile, the desktops and the live
 * objects: snapping, key map, security marks, colour schemes and dialog positions. LoadProfile
 * collects the startup choices and passes them to LoadProfileSettings, which reads the profile
 * root and then has the desktop file open the startup desktop; SaveProfile goes the other way
 * through SaveProfileSettings. The desktop file calls back into the window through the hooks set
 * in DesktopFile(). fProfileUser ties the two directions together: it is set only after a load
 * that ran to its end, and without it SaveProfile writes nothing.
 */
#include "Core/MainForm/zoBaseMainFormProfile.h"

#include "Base/zoAccessManager.h"
#include "Base/zoDialogPositions.h"
#include "Base/zoSettings.h"
#include "Base/zoUtils.h"
#include "Core/Desktop/zoActionsList.h"
#include "Core/Desktop/zoMDIDesktopFile.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormValueSetCommands.h"
#include "Core/MainForm/zoKeyMaps.h"
#include "Core/MainForm/zoMainColorSchemes.h"
#include "Core/MainForm/zoShader.h"
#include "Core/Session/zoBroadcastManager.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Core/Shell/zoToolbarManager.h"
#include "Core/ValueSets/zoSecurityProperties.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/TarvoControls/Source/MDIModel.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>

namespace {

const QString kSnapping = QStringLiteral("Snapping");

void SaveSize(TXmlNode node, const TLocation& size) {
  node.SetIntAttribute(QStringLiteral("X"), size.X());
  node.SetIntAttribute(QStringLiteral("Y"), size.Y());
}

// A size the snapping arithmetic can work with, or the current one.
void LoadSize(const TXmlNode& node, TLocation& size) {
  if (!node)
    return;
  const auto valid = [](int value) { return value >= 1 && value <= kMaxSnapSize; };
  // A missing attribute falls back to the current value, so it passes through the range test below
  // unchanged.
  const int x = node.IntAttribute(QStringLiteral("X"), size.X());
  const int y = node.IntAttribute(QStringLiteral("Y"), size.Y());
  // Each coordinate is judged on its own: with a current size of 4 by 4, a stored X of 0 and Y of
  // 12 give 4 by 12.
  size.SetAsPoint({valid(x) ? x : size.X(), valid(y) ? y : size.Y()});
}

} // namespace

// The order of the entries is the order of registration, and SheetsToolbar comes before
// SignalsToolbar, which names it as its dock. An edition with ibNoChartsToolbar and without
// ibSecFinderToolbar gets five entries: status, standard, sheets, signals and firm filter.
std::vector<TMainToolbarEntry> MainToolbarRegistrations(const TMainEditionConfig& edition) {
  std::vector<TMainToolbarEntry> entries = {
      {QStringLiteral("StatusToolbar"), QString(), true, true},
      {QStringLiteral("StandardToolbar"), QString(), true, true},
      {QStringLiteral("SheetsToolbar"), QString(), false, true},
      {QStringLiteral("SignalsToolbar"), QStringLiteral("SheetsToolbar"), false, true},
  };
  if (!edition.Has(ibNoChartsToolbar))
    entries.push_back({QStringLiteral("ChartsToolbar"), QString(), false, false});
  entries.push_back({QStringLiteral("FirmFilterToolbar"), QString(), false, true});
  if (edition.Has(ibSecFinderToolbar))
    entries.push_back({QStringLiteral("SecFinderToolbar"), QString(), false, true});
  return entries;
}

void SaveSnapping(TXmlNode profile, const TSnapping& snapping) {
  // The old element goes first; appending alone would leave two "Snapping" children after a second
  // save into the same profile.
  if (TXmlNode old = profile.Child(kSnapping))
    profile.RemoveChild(old);
  TXmlNode node = profile.AppendChild(kSnapping);
  node.SetBoolAttribute(QStringLiteral("SnapToGrid"), snapping.SnapToGrid);
  node.SetBoolAttribute(QStringLiteral("KeepInside"), snapping.KeepInside);
  node.SetBoolAttribute(QStringLiteral("ParentSnap"), snapping.ParentSnap);
  node.SetBoolAttribute(QStringLiteral("FriendSnap"), snapping.FriendSnap);
  SaveSize(node.AppendChild(QStringLiteral("GridSize")), snapping.GridSize());
  SaveSize(node.AppendChild(QStringLiteral("SnapSize")), snapping.SnapSize());
}

void LoadSnapping(const TXmlNode& profile, TSnapping& snapping) {
  // A null profile and a profile without the element end the same way, in the early return below.
  const TXmlNode node = profile ? profile.Child(kSnapping) : TXmlNode();
  if (!node)
    return;
  // Each live value serves as its own default, so a partly filled element changes only what it
  // holds.
  snapping.SnapToGrid = node.BoolAttribute(QStringLiteral("SnapToGrid"), snapping.SnapToGrid);
  snapping.KeepInside = node.BoolAttribute(QStringLiteral("KeepInside"), snapping.KeepInside);
  snapping.ParentSnap = node.BoolAttribute(QStringLiteral("ParentSnap"), snapping.ParentSnap);
  snapping.FriendSnap = node.BoolAttribute(QStringLiteral("FriendSnap"), snapping.FriendSnap);
  LoadSize(node.Child(QStringLiteral("GridSize")), snapping.GridSize());
  LoadSize(node.Child(QStringLiteral("SnapSize")), snapping.SnapSize());
}

// ---- The window's hooks

TDesktopFile& TfmBaseMain::DesktopFile() {
  // Callers must have the desktop manager in place, as it is dereferenced below;
  // LoadProfileSettings and SaveProfileSettings test for it before they come here.
  check(fMDIManager != nullptr, "The desktop file needs the desktop manager");
  if (!fDesktopFile) {
    fDesktopFile = std::make_shared<TDesktopFile>(*fMDIManager);
    // The hooks are set once, when the desktop file is first asked for. Most of them capture the
    // window itself, so they must not run after the window is gone, even if someone else still
    // holds the shared desktop file.
    TDesktopHooks& hooks = fDesktopFile->Hooks;
    hooks.ResetAppearance = [this] { ResetAppearance(); };
    hooks.LoadEmptyDesktop = [this] { LoadDefaultDesktop(); };
    hooks.SaveSecurities = [this](TXmlNode element) { SaveSecurityMarks(element); };
    hooks.LoadSecurities = [this](const TXmlNode& element) { LoadSecurityMarks(element); };
    // The marks just read show in the securities table at once.
    hooks.ApplySecurityMarks = [this] {
      // Store and table are looked up at each call instead of being captured, so a store that
      // arrives later is used; without one the table passed is null.
      ApplySecurityMarks(fSecurityConfig.get(),
                         fStore ? fStore->FindTable(QStringLiteral("SECURITIES")) : nullptr);
    };
    // The dialog positions: "Dialogs" of the desktop element is their store. The window
    // port, which sees the open dialogs, stores the places of those still open first.
    hooks.SaveDialogs = [this](TXmlNode element) { fUi.SaveDialogPositions(element); };
    hooks.DesktopRead = [this] { fUi.DesktopRead(); };
    hooks.SetFormColor = [this](uint32_t color) { fUi.SetFormColor(color); };
    // Both scheme hooks go through ColorSchemes(), which needs the action catalogue to be there if
    // the schemes have not been created yet.
    hooks.SaveSchemes = [this](TXmlNode desktop) { ColorSchemes().Save(desktop); };
    hooks.LoadSchemes = [this](const TXmlNode& desktop) { ColorSchemes().Load(desktop); };
    hooks.LoadDialogs = [](const TXmlNode& dialogs) {
      // The hook is handed the dialogs element itself, while the position store reads from the
      // element that contains it, hence the step up to the parent.
      DialogPositions().Load(dialogs ? dialogs.Parent() : TXmlNode());
    };
  }
  return *fDesktopFile;
}

void TfmBaseMain::RegisterToolbars(
    const std::function<const IToolbar*(const QString& name)>& named) {
  if (!fToolbarManager || !named)
    return;
  // The edition decides which names are asked for, and a name for which the callback returns null
  // is skipped, so a window may lack some of the toolbars.
  for (const TMainToolbarEntry& entry : MainToolbarRegistrations(fEdition))
    if (const IToolbar* toolbar = named(entry.Name))
      fToolbarManager->Register(toolbar, toolbar->ToolbarCaption(), entry.Customizable,
                                entry.Visible);
}

void TfmBaseMain::ResetAppearance() {
  if (fToolbarManager)
    fToolbarManager->ResetToDefault();
  // The test keeps ColorSchemes() from failing its check when the appearance is reset before a
  // catalogue exists.
  if (fActionCatalogue)
    ColorSchemes().Reset();
  fUi.SetFormColor(kResetDesktopColor);
  if (fMDIManager)
    fMDIManager->SetColor(kResetDesktopColor);
}

// Creates the schemes on first use from those of the action catalogue and registers them in the
// same step, so callers get them with "Browse" and "Entry" already bound.
TMainColorSchemes& TfmBaseMain::ColorSchemes() {
  if (!fColorSchemes) {
    check(fActionCatalogue != nullptr, "The colour schemes need the window's catalogue");
    fColorSchemes = std::make_shared<TMainColorSchemes>(fActionCatalogue->Schemes());
    RegisterSchemes(*fColorSchemes);
  }
  return *fColorSchemes;
}

void TfmBaseMain::RegisterSchemes(TMainColorSchemes& schemes) {
  schemes.Register(QStringLiteral("Browse"), schemes.Scheme(QStringLiteral("BrowseScheme")));
  schemes.Register(QStringLiteral("Entry"), schemes.Scheme(QStringLiteral("EntryScheme")));
}

void TfmBaseMain::ClearGlobalSettings(TXmlNode documentElement) {
  if (documentElement)
    XmlClearNode(documentElement);
}

// The order matters: the profile's marks are read before the startup desktop, whose LoadSecurities
// hook loads into the same list afterwards. Steps whose manager is absent are skipped one by one,
// and the rest still run.
void TfmBaseMain::LoadProfileSettings(const TXmlNode& profile, const TStartupDesktop& startup) {
  LoadLinkedValueSetTables(*this);
  if (fMDIManager)
    LoadSnapping(profile, fMDIManager->Snapping());
  LoadSecurityMarks(profile);
  // Load is called even when the profile has no "KeyMap"; the manager then gets a null node.
  if (fKeyMapManager)
    fKeyMapManager->Load(profile ? profile.Child(QStringLiteral("KeyMap")) : TXmlNode());
  // The broadcast wants a pointer to a node that is not const, so it gets a local copy; receivers
  // may use that pointer only while Broadcast runs.
  TXmlNode element = profile;
  TOperateProfileValuesBroadcast values(&element, pvLoad);
  Broadcast(values);
  if (fMDIManager)
    DesktopFile().LoadStartupDesktop(startup);
  // The shader life time comes from the profile of the installed settings manager, not from the
  // node passed in, and is left alone when either is missing.
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  if (TTarvoProfile* stored = settings ? settings->Profile() : nullptr; stored && fShaderManager)
    fShaderManager->SetLifeTime(stored->Shaders().LifeTime);
}

void TfmBaseMain::SaveProfileSettings(TXmlNode profile, TTarvoLayouts* layouts,
                                      TXmlNode* dataSets) {
  // The session desktop is stored before fSecurityConfig is dropped below, because
  // SaveSecurityMarks, its hook for the marks, writes nothing without that list. A session meant
  // to be offline leaves the stored desktop as it is.
  if (!fWantOffline && layouts && fMDIManager)
    DesktopFile().SaveSessionDesktop(*layouts);
  // Everything under the profile node goes here. What the steps below or the receivers of the
  // broadcast do not write again is lost from the profile, so a new section needs a writer after
  // this line.
  XmlClearNode(profile);
  if (dataSets && fValueSets)
    fValueSets->Save(*dataSets);
  if (fMDIManager)
    SaveSnapping(profile, fMDIManager->Snapping());
  if (fKeyMapManager)
    fKeyMapManager->Save(profile.NeedChild(QStringLiteral("KeyMap")));
  // The marks belong to the session that ends; the next LoadSecurityMarks starts a new list
  // instead of adding to this one.
  fSecurityConfig.reset();
  TOperateProfileValuesBroadcast values(&profile, pvSave);
  Broadcast(values);
}

namespace {

// The settings manager whose user is `user`, the session's; null otherwise (another user's
// profile is neither read nor written).
TTarvoSettingsManager* SessionSettings(const QString& user) {
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  // An empty user is refused before the comparison, so it cannot match a manager whose own user is
  // empty too. SaveProfile relies on this when no profile was loaded.
  if (!settings || user.isEmpty() || settings->UserID() != user)
    return nullptr;
  return settings;
}

QString ErrorText(const std::exception& error) {
  // The run-time library's Exception carries its message as a QString; the text of other
  // exceptions is taken to be in the local 8-bit encoding.
  const auto* known = dynamic_cast<const Exception*>(&error);
  return known ? known->Message() : QString::fromLocal8Bit(error.what());
}

} // namespace

void TfmBaseMain::LoadProfile() {
  // Cleared first, so that an early return or a failed load leaves no user behind and the next
  // SaveProfile does nothing.
  fProfileUser.clear();
  // Without fUlso the user is empty and the function returns below, which is why fUlso can be used
  // further down without another test.
  const QString user = fUlso ? fUlso->Principal()->UserId() : QString();
  TTarvoSettingsManager* settings = SessionSettings(user);
  TTarvoProfile* profile = settings ? settings->Profile() : nullptr;
  if (!profile)
    return;
  TRvsTable* securities = fStore ? fStore->FindTable(QStringLiteral("SECURITIES")) : nullptr;
  try {
    TStartupDesktop startup;
    startup.Offline = fWantOffline;
    startup.OfflineFolder = fOfflinePath;
    startup.LastUsedLayout = !fLogon.NoLayout;
    startup.LayoutSwitch = fLayoutSwitch;
    startup.Layouts = settings->Layouts();
    startup.LayoutsFolder = fDefaultLayoutsFolder;
    startup.PreferredRole = PreferredLayoutRole();
    startup.UserRole = AccessManager().UserRoleSafe();
    EnumUserRoles(startup.RoleNames);
    // The callback captures the window, while startup itself lives only for the duration of this
    // load.
    startup.Import = [this](const QString& folder) { return fUi.ImportDefaultLayout(folder); };
    LoadProfileSettings(profile->Root(), startup);
    // The profile's marks show even when no desktop brought any.
    ApplySecurityMarks(fSecurityConfig.get(), securities);
  } catch (const std::exception& error) {
    // The session goes on with what was loaded; the stored desktop is not saved over.
    qWarning().noquote() << "The profile of" << user << "is not loaded:" << ErrorText(error);
    fUi.ShowError(ErrorText(error));
    return;
  }
  fProfileUser = user;
  // Securities received from now on take their marks as they come.
  if (!fSecurityMarksFeed)
    fSecurityMarksFeed = std::make_shared<TSecurityMarksFeed>();
  // The feed object is kept from one load to the next and only pointed at the current list and
  // table.
  fSecurityMarksFeed->Reset(fSecurityConfig, securities);
  // The handler shares ownership of the feed and does not capture the window, so the feed exists
  // for as long as the handler is installed.
  if (TTarvoIface* market = fUlso->Principal()->Market())
    market->OnSecurityRowDecoded = [feed = fSecurityMarksFeed](TRvsRecord* row) {
      feed->RowDecoded(row);
    };
}

void TfmBaseMain::SaveProfile() {
  // The row handler is detached first, and even when no profile was loaded, so that no row is
  // marked while the list is being saved and dropped.
  if (fUlso)
    if (TTarvoIface* market = fUlso->Principal()->Market())
      market->OnSecurityRowDecoded = nullptr;
  // The user is taken and cleared at once: a second call without a new LoadProfile finds an empty
  // name and writes nothing.
  const QString user = fProfileUser;
  fProfileUser.clear();
  TTarvoSettingsManager* settings = SessionSettings(user);
  TTarvoProfile* profile = settings ? settings->Profile() : nullptr;
  if (!profile)
    return;
  try {
    TTarvoLayouts* layouts = settings->Layouts();
    // The value sets are the session's to write (SaveSessionValueSets): only when changed,
    // so that the lists of boards this session did not know stay in the file.
    SaveProfileSettings(profile->Root(), layouts, nullptr);
    // The tree is filled before it is stored, and the layouts follow the profile; an exception
    // from the profile's Save therefore skips the layouts too. Failures are logged here without a
    // message to the user, unlike in LoadProfile.
    profile->Save();
    if (layouts)
      layouts->Save();
  } catch (const std::exception& error) {
    qWarning().noquote() << "The profile of" << user << "is not saved:" << ErrorText(error);
  }
}

void TfmBaseMain::LoadDesktop(const TXmlNode& node) {
  DesktopFile().LoadDesktop(node);
}

void TfmBaseMain::SaveDesktop(TXmlNode node) {
  DesktopFile().SaveDesktop(node);
}

// Serves as the desktop file's LoadEmptyDesktop hook. Without a desktop manager nothing happens,
// not even the reset of the appearance.
void TfmBaseMain::LoadDefaultDesktop() {
  if (!fMDIManager)
    return;
  // As the desktop file does without this hook: nothing open, the appearance reset, one
  // empty sheet.
  fMDIManager->Clear();
  ResetAppearance();
  fMDIManager->SetColor(kResetDesktopColor);
  fUi.DesktopRead();
  fMDIManager->Empty();
}

void TfmBaseMain::LoadSecurityMarks(const TXmlNode& node) {
  // Profile and desktops load into this one list, created when the first of them is read.
  if (!fSecurityConfig)
    fSecurityConfig = std::make_shared<TSecurityPropertyList>();
  fSecurityConfig->Load(node);
}

void TfmBaseMain::SaveSecurityMarks(TXmlNode node) {
  if (!fSecurityConfig)
    return;
  fSecurityConfig->Save(node, fStore ? fStore->FindTable(QStringLiteral("SECURITIES")) : nullptr);
}

bool TfmBaseMain::MakeActionsListExecute(const QString& folder) {
  std::vector<TActionList*> lists;
  if (fActionCatalogue && fActionCatalogue->Actions())
    lists.push_back(fActionCatalogue->Actions());
  // Null lists and repeats are dropped and the catalogue's list stays first: a catalogue list A
  // with window lists A, null, B, B gives A, B.
  for (TActionList* list : fActionLists)
    if (list && std::find(lists.begin(), lists.end(), list) == lists.end())
      lists.push_back(list);
  return SaveActionsList(QCoreApplication::applicationName(), lists,
                         folder.isEmpty() ? ApplicationFolder() : folder);
}

void TfmBaseMain::ShowAutoLogonDialog() {
  StartAutoLogon();
}

void TfmBaseMain::DesktopLoadExecute(bool saveMode) {
  fUi.ShowDesktopName(saveMode);
}

void IMainWindowUi::SaveDialogPositions(TXmlNode element) {
  DialogPositions().Save(element);
}

void BindProfileCommands(TfmBaseMain& form, TMainFormHandlers& handlers) {
  // One handler serves both desktop commands; the sender tells which.
  handlers.Execute.insert(QStringLiteral("DesktopLoadExecute"),
                          [&form](TBasicAction* sender, const InterfacePtr<IRvsContext>&) {
                            // A sender that is null, no component or named otherwise counts as a
                            // load; only "DesktopSave" turns the save mode on. The handlers hold
                            // the form by reference, so it must outlive them.
                            const auto* component = dynamic_cast<TComponent*>(sender);
                            form.DesktopLoadExecute(component &&
                                                    component->Name() == u"DesktopSave");
                          });
  handlers.Execute.insert(
      QStringLiteral("MakeActionsListExecute"),
      [&form](TBasicAction*, const InterfacePtr<IRvsContext>&) { form.MakeActionsListExecute(); });
}
