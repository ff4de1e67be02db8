/*
 * Edits one connection profile through a single set of edits that all session tabs share. Load
 * fills them from the settings of the current tab's session, and Save writes them back to the
 * session of fShownTab. A tab change therefore saves under the old tab, moves fShownTab and loads
 * the new one. fConnection is the attached profile, which this frame does not delete; while it is
 * null, tab changes store nothing. Typed characters pass through eventFilter, and copy and paste
 * both save the edits first so that they work on the current state.
 */
#include "Core/Logon/zoConnectionFrame.h"

#include "Base/TaskDialogs.h"
#include "Base/zoWindowUtils.h"
#include "Core/Connection/zoValidataForm.h"
#include "Core/Logon/zoConnectionText.h"
#include "Core/Logon/zoPasteConnectionDialog.h"
#include "Core/Logon/zoTabControlHelper.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

namespace {

QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setMaxLength(maxLength);
  return edit;
}

} // namespace

// Returns a reference so that the action can be replaced for all frames at once. An empty function
// silences it, which is why the callers test it before the call.
std::function<void()>& TfrmConnection::Beep() {
  static std::function<void()> beep = [] { QApplication::beep(); };
  return beep;
}

// Members are initialised in the order of their declaration, so a panel has to be declared before
// the edits and boxes that take it as parent.
TfrmConnection::TfrmConnection(QWidget* parent)
    : TfrBase(parent), fNamePanel(new QWidget(this)), fName(MakeEdit(fNamePanel, "edName", 30)),
      fDllKind(new QGroupBox(QStringLiteral(" Connection type "), this)),
      fDirect(new QRadioButton(QStringLiteral("Direct connection"), fDllKind)),
      fBridge(new QRadioButton(QStringLiteral("Bridged connection"), fDllKind)),
      fTabs(new QTabBar(this)), fContent(new QWidget(this)),
      fConnectEnabledPanel(new QWidget(fContent)),
      fConnectEnabled(new QCheckBox(QStringLiteral("Connect enabled"), fConnectEnabledPanel)),
      fDirectPanel(new QWidget(fContent)),
      fDirectServer(MakeEdit(fDirectPanel, "edDirectServer", 32)),
      fDirectService(MakeEdit(fDirectPanel, "edDirectService", 32)),
      fDirectBroadcast(MakeEdit(fDirectPanel, "edDirectBroadcast", 1024)),
      fDirectPrefBcast(MakeEdit(fDirectPanel, "edDirectPrefBcast", 255)),
      fBridgePanel(new QWidget(fContent)),
      fBridgeHosts(MakeEdit(fBridgePanel, "edBridgeHosts", 1024)),
      fBridgeServer(MakeEdit(fBridgePanel, "edBridgeServer", 32)),
      fConfirmConnection(
          new QCheckBox(QStringLiteral("Request connection confirmation"), fContent)),
      fCopy(new QToolButton(this)), fPaste(new QToolButton(this)),
      fPasteError(
          new QLabel(QStringLiteral("There is no connection settings in the clipboard"), this)) {
  setObjectName(QStringLiteral("frmConnection"));
  fNamePanel->setObjectName(QStringLiteral("paName"));
  fDllKind->setObjectName(QStringLiteral("DllKind"));
  fDirect->setObjectName(QStringLiteral("rbtnDirect"));
  fBridge->setObjectName(QStringLiteral("rbtnBridge"));
  fTabs->setObjectName(QStringLiteral("Sessions"));
  fContent->setObjectName(QStringLiteral("pnContent"));
  fConnectEnabledPanel->setObjectName(QStringLiteral("pnConnectEnabled"));
  fConnectEnabled->setObjectName(QStringLiteral("ConnectEnabled"));
  fDirectPanel->setObjectName(QStringLiteral("gbDirect"));
  fBridgePanel->setObjectName(QStringLiteral("gbBridge"));
  fConfirmConnection->setObjectName(QStringLiteral("ConfirmConnection"));
  fCopy->setObjectName(QStringLiteral("CopyConfig"));
  fPaste->setObjectName(QStringLiteral("PasteConfig"));
  fPasteError->setObjectName(QStringLiteral("PasteError"));
  // The label stays hidden here; PasteFromClipboard takes its text for the error message.
  fPasteError->hide();

  auto* nameRow = new QHBoxLayout(fNamePanel);
  nameRow->setContentsMargins(0, 0, 0, 0);
  auto* profileLabel = new QLabel(QStringLiteral("Profile name:"), fNamePanel);
  profileLabel->setObjectName(QStringLiteral("Profile"));
  profileLabel->setBuddy(fName);
  nameRow->addWidget(profileLabel);
  nameRow->addWidget(fName, 1);

  auto* kindRow = new QHBoxLayout(fDllKind);
  kindRow->addWidget(fDirect);
  kindRow->addWidget(fBridge);
  kindRow->addStretch(1);
  // Checked before the signals are connected, so SetDllKind does not run; the bridged panel is
  // hidden by hand below to match.
  fDirect->setChecked(true);

  const auto labelled = [](QFormLayout* form, const char* name, const QString& text,
                           QLineEdit* edit) {
    // The label gets the edit's own panel as parent, so hiding or disabling that panel takes both
    // along.
    auto* label = new QLabel(text, edit->parentWidget());
    label->setObjectName(QLatin1String(name));
    label->setBuddy(edit);
    form->addRow(label, edit);
  };
  auto* direct = new QFormLayout(fDirectPanel);
  direct->setContentsMargins(0, 0, 0, 0);
  labelled(direct, "DirectServer", QStringLiteral("Server:"), fDirectServer);
  labelled(direct, "DirectService", QStringLiteral("Service:"), fDirectService);
  labelled(direct, "DirectBroadcast", QStringLiteral("Broadcast:"), fDirectBroadcast);
  labelled(direct, "DirectPrefBcast", QStringLiteral("Preferred gateway (network) address:"),
           fDirectPrefBcast);
  auto* bridge = new QFormLayout(fBridgePanel);
  bridge->setContentsMargins(0, 0, 0, 0);
  labelled(bridge, "BridgeHosts", QStringLiteral("Host list:"), fBridgeHosts);
  labelled(bridge, "BridgeServer", QStringLiteral("Server ID:"), fBridgeServer);
  fBridgePanel->hide();

  auto* enabledRow = new QHBoxLayout(fConnectEnabledPanel);
  enabledRow->setContentsMargins(0, 0, 0, 0);
  enabledRow->addWidget(fConnectEnabled);
  fConnectEnabledPanel->hide();

  // The security pages sit under the endpoints of the kinds the provider serves.
  if (const TCryptoPageClass& page = CryptoPageClass()) {
    // The kinds are a bit mask: 1 asks for a page in the direct panel, 2 for one in the bridged
    // panel, and 3 for both. A page that is not made leaves its pointer null, which Load and Save
    // skip.
    if ((CryptoConfigKinds() & 1) != 0) {
      fLoktCrypto = page(fDirectPanel);
      fLoktCrypto->setObjectName(QStringLiteral("LoktCryptoConfig"));
      direct->addRow(fLoktCrypto);
    }
    if ((CryptoConfigKinds() & 2) != 0) {
      fBridgeCrypto = page(fBridgePanel);
      fBridgeCrypto->setObjectName(QStringLiteral("BridgeCryptoConfig"));
      bridge->addRow(fBridgeCrypto);
    }
  }

  auto* content = new QVBoxLayout(fContent);
  content->addWidget(fConnectEnabledPanel);
  content->addWidget(fDirectPanel);
  content->addWidget(fBridgePanel);
  content->addWidget(fConfirmConnection);
  // Takes up the space that hidden panels leave, so the visible ones stay at the top.
  content->addStretch(1);

  fCopy->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  fCopy->setToolTip(QStringLiteral("Copy connection settings to the clipboard"));
  fCopy->setAutoRaise(true);
  fPaste->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  fPaste->setToolTip(QStringLiteral("Paste connection settings from the clipboard"));
  fPaste->setAutoRaise(true);
  auto* tabRow = new QHBoxLayout;
  tabRow->addWidget(fTabs, 1);
  tabRow->addWidget(fCopy);
  tabRow->addWidget(fPaste);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fNamePanel);
  layout->addWidget(fDllKind);
  layout->addLayout(tabRow);
  layout->addWidget(fContent, 1);

  // Only the endpoint edits are filtered; the profile name takes any character.
  for (QLineEdit* edit : {fDirectServer, fDirectService, fDirectBroadcast, fDirectPrefBcast,
                          fBridgeHosts, fBridgeServer})
    edit->installEventFilter(this);
  // Switching the kind toggles both buttons, one off and one on. Acting only on the one that goes
  // on runs SetDllKind once per switch.
  connect(fDirect, &QRadioButton::toggled, this, [this](bool on) {
    if (on)
      SetDllKind(dllLocal);
  });
  connect(fBridge, &QRadioButton::toggled, this, [this](bool on) {
    if (on)
      SetDllKind(dllBridge);
  });
  connect(fConnectEnabled, &QCheckBox::toggled, this, [this] { EnableEdits(); });
  connect(fTabs, &QTabBar::currentChanged, this, [this](int index) { SessionsChange(index); });
  connect(fCopy, &QToolButton::clicked, this, [this] { CopyToClipboard(); });
  connect(fPaste, &QToolButton::clicked, this, [this] { PasteFromClipboard(); });
  // Comes last because it fills the tab bar, and the widgets must exist by then.
  Loaded();
}

// Fits the existing tabs to the session list instead of clearing them: tabs are renamed, missing
// ones added and surplus ones deleted from the end. With three tabs and two sessions, tabs 0 and 1
// are renamed and tab 2 goes.
void TfrmConnection::Loaded() {
  fSessions = GetSessions();
  // Adding or deleting tabs can change the current index. Without the blocker SessionsChange would
  // run in the middle of the rebuild and save the edits while tabs and sessions do not match yet.
  const QSignalBlocker blocker(fTabs);
  for (int i = 0; i < int(fSessions.size()); ++i) {
    if (i < TabsCount(*fTabs)) {
      SetTabText(*fTabs, i, fSessions[size_t(i)].Name);
      SetTabObject(*fTabs, i, i);
    } else {
      AddTab(*fTabs, fSessions[size_t(i)].Name, i);
    }
  }
  while (TabsCount(*fTabs) > int(fSessions.size()))
    DeleteTab(*fTabs, TabsCount(*fTabs) - 1);
  // Becomes -1 when there are no sessions; Save then falls back to the profile's Ulso settings.
  fShownTab = fTabs->currentIndex();
}

// Null when no tab is current. The pointer leads into fSessions and is good only until Loaded
// replaces that list.
const TConnectionSession* TfrmConnection::CurrentSession() const {
  const int index = fTabs->currentIndex();
  return index >= 0 && index < int(fSessions.size()) ? &fSessions[size_t(index)] : nullptr;
}

void TfrmConnection::SetNameVisible(bool visible) {
  fNamePanel->setVisible(visible);
}

QString TfrmConnection::GetProfileName() const {
  return fName->text();
}

void TfrmConnection::SetProfileName(const QString& name) {
  fName->setText(name);
}

void TfrmConnection::SetDllKind(TJxtSrlDllType kind) {
  // Any kind other than dllBridge is shown as direct.
  const bool bridged = kind == dllBridge;
  {
    // The buttons' toggled handlers call this method, so their signals are held back while it sets
    // them.
    const QSignalBlocker direct(fDirect);
    const QSignalBlocker bridge(fBridge);
    // Qt does not uncheck the checked button of an exclusive group directly; it goes off when its
    // partner is checked. Setting both reaches the right state from either side.
    fDirect->setChecked(!bridged);
    fBridge->setChecked(bridged);
  }
  fDirectPanel->setVisible(!bridged);
  fBridgePanel->setVisible(bridged);
}

void TfrmConnection::EnableEdits() {
  const TConnectionSession* session = CurrentSession();
  // Only an optional session can be switched off. With no session, or one that is not optional,
  // the edits stay enabled whatever the box says.
  const bool enabled = !session || !IsOptionalSession(*session) || fConnectEnabled->isChecked();
  fDirectPanel->setEnabled(enabled);
  fBridgePanel->setEnabled(enabled);
}

// Attaches the profile and shows the current tab's session. Null detaches and leaves the edits as
// they are. The profile must stay alive while attached, since tab changes, copy and paste write
// into it.
void TfrmConnection::Load(TKQConnection* profile) {
  fConnection = profile;
  fShownTab = fTabs->currentIndex();
  if (!profile)
    return;
  fName->setText(profile->Name);
  SetDllKind(profile->Kind);
  const TConnectionSession* session = CurrentSession();
  // Also true for index -1, when there are no tabs. The confirmation box and the security pages
  // show only on the first tab.
  const bool first = fTabs->currentIndex() <= 0;
  fConfirmConnection->setVisible(first);
  TKQSessionConfig* config = session ? SessionConfig(*profile, *session) : &profile->Ulso;
  const bool optional = session && IsOptionalSession(*session);
  fConnectEnabledPanel->setVisible(optional);
  {
    // EnableEdits is called directly below instead, because it must run even when the tick stays
    // the same: the new session may differ in being optional.
    const QSignalBlocker blocker(fConnectEnabled);
    fConnectEnabled->setChecked(config->Enabled);
  }
  EnableEdits();
  fDirectServer->setText(config->LOKT.Server);
  fDirectService->setText(config->LOKT.Service);
  fDirectBroadcast->setText(config->LOKT.Broadcast);
  fDirectPrefBcast->setText(config->LOKT.PrefBroadcast);
  // The pages are held as plain widgets; the cast gives null for a missing page as well as for one
  // that is not an ICryptoConfig.
  if (auto* page = dynamic_cast<ICryptoConfig*>(fLoktCrypto)) {
    fLoktCrypto->setVisible(first);
    page->LoadFrom(config->LOKT.Crypto());
  }
  fBridgeHosts->setText(config->Bridge.Hosts);
  fBridgeServer->setText(config->Bridge.Server);
  fConfirmConnection->setChecked(config->Bridge.ConfirmConnection);
  if (auto* page = dynamic_cast<ICryptoConfig*>(fBridgeCrypto)) {
    fBridgeCrypto->setVisible(first);
    page->LoadFrom(config->Bridge.Crypto());
  }
}

void TfrmConnection::Save(TKQConnection* profile) {
  // Saving detaches the profile, so later tab changes no longer write into it. SaveCurrent is the
  // variant that keeps it attached.
  fConnection = nullptr;
  if (!profile)
    return;
  profile->Name = fName->text();
  profile->Kind = fDirect->isChecked() ? dllLocal : dllBridge;
  // The tab bar cannot be asked here: during a tab change it is already on the new tab. Going from
  // tab 0 to tab 1, currentIndex() gives 1 while the edits still hold tab 0, and fShownTab is
  // still 0.
  const int tab = fShownTab;
  const TConnectionSession* session =
      tab >= 0 && tab < int(fSessions.size()) ? &fSessions[size_t(tab)] : nullptr;
  TKQSessionConfig* config = session ? SessionConfig(*profile, *session) : &profile->Ulso;
  // For other sessions the box is hidden, and their Enabled value is left alone.
  if (session && IsOptionalSession(*session))
    config->Enabled = fConnectEnabled->isChecked();
  config->LOKT.Server = fDirectServer->text();
  config->LOKT.Service = fDirectService->text();
  config->LOKT.Broadcast = fDirectBroadcast->text();
  config->LOKT.PrefBroadcast = fDirectPrefBcast->text();
  if (auto* page = dynamic_cast<ICryptoConfig*>(fLoktCrypto))
    page->SaveTo(config->LOKT.Crypto());
  config->Bridge.Hosts = fBridgeHosts->text();
  config->Bridge.Server = fBridgeServer->text();
  // Written on every tab, also where the box is hidden. Load has set it from the same session's
  // settings, so the value comes back unchanged there.
  config->Bridge.ConfirmConnection = fConfirmConnection->isChecked();
  if (auto* page = dynamic_cast<ICryptoConfig*>(fBridgeCrypto))
    page->SaveTo(config->Bridge.Crypto());
}

void TfrmConnection::SaveCurrent() {
  TKQConnection* profile = fConnection;
  Save(profile);
  fConnection = profile;
}

void TfrmConnection::SessionsChange(int index) {
  // The edits shown belong to the tab left; they go into the profile before the new tab's
  // settings are shown.
  if (fConnection) {
    // The order matters: SaveCurrent relies on fShownTab still naming the old tab, and Load then
    // overwrites the edits.
    SaveCurrent();
    fShownTab = index;
    Load(fConnection);
  } else {
    fShownTab = index;
  }
}

// Returning true swallows the key; handing it to the base lets the edit process it as usual.
// Combinations with Ctrl are not filtered.
bool TfrmConnection::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress)
    return TfrBase::eventFilter(watched, event);
  auto* edit = qobject_cast<QLineEdit*>(watched);
  auto* key = static_cast<QKeyEvent*>(event);
  const QString text = key->text();
  // Only characters are filtered; keys without one (arrows, Enter, Tab) go on as they are.
  if (!edit || text.size() != 1 || (text[0] < u' ' && text[0] != QChar(8)) ||
      key->modifiers().testFlag(Qt::ControlModifier))
    return TfrBase::eventFilter(watched, event);
  // The server and service edits take a limited set of characters, and the two broadcast edits
  // turn a question mark into a comma. The bridge edits have neither rule, only the general one
  // that makes a space an underscore.
  const bool strict = edit == fDirectServer || edit == fDirectService;
  const bool comma = edit == fDirectBroadcast || edit == fDirectPrefBcast;
  QChar typed = FilterKeyChar(text[0], strict, comma);
  if (typed.isNull()) {
    if (const std::function<void()>& beep = Beep())
      beep();
    return true;
  }
  if (edit == fDirectServer)
    typed = typed.toUpper();
  else if (edit == fDirectService)
    typed = typed.toLower();
  // An unchanged character goes on to the edit as a normal key press. A changed one is inserted
  // here and the original dropped: "a" typed in the server edit arrives as "A", while a typed "A"
  // simply passes.
  if (typed == text[0])
    return TfrBase::eventFilter(watched, event);
  // insert() replaces the selection and keeps to the maximum length, as typing would.
  edit->insert(QString(typed));
  return true;
}

void TfrmConnection::CopyToClipboard() {
  // Brings the shown tab's edits into the profile, from which the text is made. Without a profile
  // it does nothing, and the beep follows.
  SaveCurrent();
  if (!fConnection) {
    if (const std::function<void()>& beep = Beep())
      beep();
    return;
  }
  SetClipboardText(ConnectionText(*fConnection, fSessions));
}

void TfrmConnection::PasteFromClipboard() {
  // Load at the end refills the edits from the profile, so whatever the pasted text does not
  // replace has to be stored there first.
  SaveCurrent();
  QString text;
  TParsedConnectionText parsed;
  if (fConnection && GetClipboardText(text))
    parsed = ParseConnectionText(text, FindProviderSession);
  if (!parsed.Valid) {
    ShowTaskDialog(this, fPasteError->text(), zoError, {mrOk});
    return;
  }
  bool pasteName = false;
  QStringList engines = parsed.Engines;
  // isVisibleTo asks whether the panel is hidden within this frame, so the answer also holds while
  // the frame itself is not on screen.
  const bool allowName = fNamePanel->isVisibleTo(this) && parsed.HasName;
  // When the dialog is declined, the profile keeps just what SaveCurrent stored.
  if (!TdlgPasteConnection::Execute(this, allowName, pasteName, engines))
    return;
  ApplyConnectionText(*fConnection, parsed, pasteName, engines, FindProviderSession);
  Load(fConnection);
}
