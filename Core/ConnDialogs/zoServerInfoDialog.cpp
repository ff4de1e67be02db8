/*
 * Shows a session's connection details in one of two forms: a modal question before connecting, or
 * a shared modeless window that refreshes its figures every second. ConfirmConnectError and
 * ShowInstance both go through Display, which sets the session and the options before showing,
 * because showEvent picks the visible controls from them. The shared window is made on demand and
 * given up in done, while the state of its details panel outlives it.
 */
#include "Core/ConnDialogs/zoServerInfoDialog.h"

#include "Base/zoAccessManager.h"
#include "Base/zoKQSettings.h"
#include "Core/ConnDialogs/zoConnInfoFrame.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/Exception.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The QPointer turns null when the window is destroyed by whatever route, so Instance can't return
// a dangling pointer.
QPointer<TdlgServerInfo>& SharedInstance() {
  static QPointer<TdlgServerInfo> instance;
  return instance;
}

// Empty until SetSetupConnection stores a handler, hence the test before the button calls it.
std::function<void(TJxtClient*)>& SetupConnection() {
  static std::function<void(TJxtClient*)> handler;
  return handler;
}

// Caption and Value are the object names of a row's two labels, and CaptionText is the text shown.
struct TDetailRow {
  const char* Caption;
  const char* CaptionText;
  const char* Value;
};
// Rows appear in this order. The Value names are the ones UpdateStatistics and showEvent pass to
// Detail; renaming one here alone would make Detail return null there.
constexpr TDetailRow kDetailRows[] = {
    {"ServerIp", "Server address:", "lbServerIp"},
    {"BytesSent", "Bytes sent:", "lbBytesSent"},
    {"BytesRead", "Bytes received:", "lbBytesRead"},
    {"Reconnects", "Reconnect count:", "lbReconnects"},
    {"ConnectionTime", "Connection time:", "lbConnectionTime"},
    {"UserID", "User ID:", "lbUserID"},
    {"DllVersion", "jxtsrl.dll:", "lbDllVersion"},
};

// The profile's bridge part that the session connects through.
TTarvoBridgeConfig* BridgeConfig(TKQConnection* connection, const TJxtClient* client) {
  if (!connection)
    return nullptr;
  // Every session other than "KQ" uses the bridge settings of the Risk part. The pointer leads
  // into the profile itself, so changes made through it are what Save stores.
  return client->ID() == u"KQ" ? &connection->Ulso.Bridge : &connection->Risk.Bridge;
}

// Gives null when the settings raise an Exception, have no globals, or the session names no
// profile; BridgeConfig passes that null on, and the connection question then works without a
// stored preference.
TKQConnection* ProfileOf(const TJxtClient* client) {
  TKQSettingsManager* settings = nullptr;
  try {
    settings = KQSettings();
  } catch (const Exception&) {
    return nullptr;
  }
  if (!settings || !settings->Globals() || client->ProfileName().isEmpty())
    return nullptr;
  return static_cast<TKQConnection*>(
      settings->Globals()->Connections().Find(client->ProfileName()));
}

} // namespace

// Static because the shared window is deleted at each close: done writes the value and the next
// window's showEvent reads it.
bool& TdlgServerInfo::LastDetailsShown() {
  static bool shown = false;
  return shown;
}

TdlgServerInfo::TdlgServerInfo(TUlsoManager* manager, QWidget* popupParent)
    : TdlgBaseMoreOptions(popupParent), fManager(manager) {
  setObjectName(QStringLiteral("dlgServerInfo"));
  // The title of the question, then that of the information window; showEvent splits them at the
  // bar.
  fCaptions = QStringLiteral("Connection Confirmation|Connection Information");
  Ok()->setText(QStringLiteral("Connect"));

  fSessionPanel = new QWidget(this);
  fSessionPanel->setObjectName(QStringLiteral("pnSession"));
  fSessions = new QTabBar(fSessionPanel);
  fSessions->setObjectName(QStringLiteral("Sessions"));
  auto* sessionRow = new QVBoxLayout(fSessionPanel);
  sessionRow->setContentsMargins(0, 0, 0, 0);
  sessionRow->addWidget(fSessions);
  // The first two sessions reuse these tabs and further ones add their own. Without a manager both
  // keep these captions and carry no session.
  fSessions->addTab(QStringLiteral("Trading system"));
  fSessions->addTab(QStringLiteral("Clearing system"));
  if (fManager) {
    const std::vector<TJxtClient*> sessions = fManager->Sessions();
    for (size_t i = 0; i < sessions.size(); ++i) {
      if (int(i) >= fSessions->count())
        fSessions->addTab(QString());
      fSessions->setTabText(int(i), sessions[i]->Name());
      // The tab carries its session as a void pointer made from TJxtClient*; SessionsChange casts
      // it back to that same type and SetTradeEngine compares against it.
      fSessions->setTabData(int(i), QVariant::fromValue(static_cast<void*>(sessions[i])));
    }
    // Without the clearing engine one session has no tab: the clearing engine's, or the
    // trading engine's when the application runs for the clearing market.
    if (!fManager->ClearingEnabled() && fSessions->count() > 1)
      fSessions->removeTab(HasMarket(SupportedMarkets(), mktClearing) ? 0 : 1);
  }
  // Connected after the tabs are built, since adding the first tab already changes the current one
  // and SessionsChange would then use controls that don't exist yet.
  connect(fSessions, &QTabBar::currentChanged, this, [this] { SessionsChange(); });

  fWarningMsg = new QLabel(
      QStringLiteral("You're about to connect through public network. The connection can be not "
                     "safe. Are you sure to start session on the specified server?"),
      this);
  fWarningMsg->setObjectName(QStringLiteral("WarningMsg"));
  fBridgeMsg = new QLabel(
      QStringLiteral("Connection through public network established with the server:"), this);
  fBridgeMsg->setObjectName(QStringLiteral("BridgeMsg"));
  fLoktMsg = new QLabel(
      QStringLiteral("Connection through private network established with the server:"), this);
  fLoktMsg->setObjectName(QStringLiteral("LoktMsg"));
  for (QLabel* label : {fWarningMsg, fBridgeMsg, fLoktMsg})
    label->setWordWrap(true);
  fConnInfo = new TfrmConnectionInfo(this);
  fConnSetup = new QPushButton(QStringLiteral("Setup Connection..."), this);
  fConnSetup->setObjectName(QStringLiteral("btnConnSetup"));
  // The session is read at the click, so the button acts on the tab chosen at that moment.
  connect(fConnSetup, &QPushButton::clicked, this, [this] {
    if (fTradeEngine && SetupConnection())
      SetupConnection()(fTradeEngine);
  });

  // The details are the options panel's.
  QWidget* panel = OptionsPanel();
  auto* details = new QFormLayout;
  details->setContentsMargins(4, 0, 4, 0);
  for (const TDetailRow& row : kDetailRows) {
    auto* caption = new QLabel(QString::fromLatin1(row.CaptionText), panel);
    caption->setObjectName(QString::fromLatin1(row.Caption));
    auto* value = new QLabel(QStringLiteral("-"), panel);
    value->setObjectName(QString::fromLatin1(row.Value));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->addRow(caption, value);
    // Compared as string_view because == on two char pointers would compare addresses. The caption
    // is kept so that showEvent can hide it together with its value.
    if (std::string_view(row.Caption) == "Reconnects")
      fReconnectsCaption = caption;
  }
  fTrafficHint = new QLabel(QStringLiteral("* Orvane-traffic is estimated"), panel);
  fTrafficHint->setObjectName(QStringLiteral("TrafficHint"));
  details->addRow(fTrafficHint);
  OptionsLayout()->addLayout(details);

  // Beside the options button at the bottom: the log, the question's check box, and Close in
  // the place of Cancel (the information window has no OK and Cancel).
  fDontAsk = new QCheckBox(QStringLiteral("Don't ask anymore for this server"), this);
  fDontAsk->setObjectName(QStringLiteral("DontAsk"));
  fClose = new QPushButton(QStringLiteral("Close"), this);
  fClose->setObjectName(QStringLiteral("Close"));
  connect(fClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
  fShowLog = new QPushButton(QStringLiteral("Show Log..."), this);
  fShowLog->setObjectName(QStringLiteral("ShowLog"));
  // Keeps Enter from opening the log when this button has the focus, as an auto-default button in
  // a dialog would.
  fShowLog->setAutoDefault(false);
  connect(fShowLog, &QPushButton::clicked, this, [this] {
    if (fManager)
      fManager->OpenLoggingFolder(this, true);
  });

  QBoxLayout* column = ContentLayout();
  column->addWidget(fSessionPanel);
  column->addWidget(fWarningMsg);
  column->addWidget(fBridgeMsg);
  column->addWidget(fLoktMsg);
  column->addWidget(fConnInfo);
  auto* setupRow = new QHBoxLayout;
  setupRow->addStretch(1);
  setupRow->addWidget(fConnSetup);
  column->addLayout(setupRow);
  SetClientWidth(440);

  // Only the interval is set here; showEvent starts the timer, and not for the question.
  fTimer.setInterval(1000);
  connect(&fTimer, &QTimer::timeout, this, [this] { UpdateStatistics(); });
}

TdlgServerInfo::~TdlgServerInfo() {
  fTimer.stop();
}

TdlgServerInfo* TdlgServerInfo::Instance() {
  return SharedInstance().data();
}

void TdlgServerInfo::SetSetupConnection(std::function<void(TJxtClient*)> handler) {
  SetupConnection() = std::move(handler);
}

bool TdlgServerInfo::KeepsPosition() const {
  return SharedInstance() != nullptr;
}

// Searches by object name below the options panel and gives null for an unknown name; callers use
// the result unchecked, so they must pass names from kDetailRows.
QLabel* TdlgServerInfo::Detail(const char* name) const {
  return OptionsPanel()->findChild<QLabel*>(QString::fromLatin1(name));
}

void TdlgServerInfo::ShowInstance(TUlsoManager* manager, TJxtClient* client) {
  if (!SharedInstance()) {
    SharedInstance() = new TdlgServerInfo(manager);
  }
  // The session tabs are left out only for the principal session of a manager that isn't
  // multi-connected; without a manager they are shown.
  const TServerInfoOptions options =
      manager && !manager->MultiConnected() && client == manager->Principal()
          ? TServerInfoOptions(0)
          : ServerInfoOption(sioMultipleConnections);
  SharedInstance()->Display(client, options);
}

// Returns whether to go on connecting. ConfirmConnectAsk weighs the connection kind, the profile's
// ConfirmConnection flag and the channel's state; with ccaNone the answer is true and no window
// appears. The question uses a local dialog, apart from the shared window, and its check box is
// read after it has closed but while the object still exists.
bool TdlgServerInfo::ConfirmConnectError(TUlsoManager* manager, TJxtClient* client) {
  const bool problem =
      ChannelNotTrusted(!client->ConnectParamValue(QStringLiteral("Encrypt")).trimmed().isEmpty(),
                        client->ChannelStatus());
  const TTarvoBridgeConfig* bridge = BridgeConfig(ProfileOf(client), client);
  const TConfirmConnectAsk ask =
      ConfirmConnectAsk(client->DllKind(), bridge && bridge->ConfirmConnection, problem);
  if (ask == ccaNone)
    return true;
  TdlgServerInfo dialog(manager);
  TServerInfoOptions options = ServerInfoOption(sioConfirmMode);
  if (ask == ccaAskDontAsk)
    options |= ServerInfoOption(sioDontAskEnabled);
  const bool connect = dialog.Display(client, options) == mrOk;
  // The profile is looked up again: the question's own loop may have changed the list.
  if (TTarvoBridgeConfig* after = BridgeConfig(ProfileOf(client), client)) {
    const bool confirm = ConfirmConnectionAfter(after->ConfirmConnection, ask, connect,
                                                dialog.fDontAsk->isChecked());
    // The settings are saved only when the answer really changes the flag.
    if (confirm != after->ConfirmConnection) {
      after->ConfirmConnection = confirm;
      KQSettings()->Globals()->Save();
    }
  }
  return connect;
}

// Gives the dialog's result for the question and 0 for the modeless window, which returns at once.
// That window may already be open behind others, so it is also raised and activated.
int TdlgServerInfo::Display(TJxtClient* client, TServerInfoOptions options) {
  SetTradeEngine(client);
  SetOptions(options);
  if (Modal())
    return ShowModal();
  show();
  raise();
  activateWindow();
  return 0;
}

// Reached from Display and from a tab change alike; an unchanged session returns early and leaves
// the connection frame as it is.
void TdlgServerInfo::SetTradeEngine(TJxtClient* client) {
  if (client == fTradeEngine)
    return;
  fTradeEngine = client;
  for (int i = 0; i < fSessions->count(); ++i)
    if (fSessions->tabData(i).value<void*>() == client) {
      // Without the blocker, moving the tab would call SessionsChange and come back into this
      // method before fConnInfo has been set up.
      const QSignalBlocker quiet(fSessions);
      fSessions->setCurrentIndex(i);
      break;
    }
  fConnInfo->Init(client);
  UpdateStatistics();
}

// No current tab, or a tab without a session, gives null, and UpdateStatistics then leaves the
// figures untouched.
void TdlgServerInfo::SessionsChange() {
  SetTradeEngine(static_cast<TJxtClient*>(
      fSessions->currentIndex() >= 0 ? fSessions->tabData(fSessions->currentIndex()).value<void*>()
                                     : nullptr));
}

void TdlgServerInfo::SetOptions(TServerInfoOptions options) {
  if (options == fOptions)
    return;
  const bool wasMultiple = (fOptions & ServerInfoOption(sioMultipleConnections)) != 0;
  fOptions = options;
  const bool multiple = (fOptions & ServerInfoOption(sioMultipleConnections)) != 0;
  // Only the tab strip affects the size: with a strip 24 high, a window of 300 grows to 324 and
  // shrinks back by the same amount, so the rest keeps its height.
  if (multiple != wasMultiple) {
    const int panel = fSessionPanel->sizeHint().height();
    fSessionPanel->setVisible(multiple);
    resize(width(), height() + (multiple ? panel : -panel));
  }
}

void TdlgServerInfo::SetOptionsHidden(bool hidden) {
  if (hidden == OptionsHidden())
    return;
  TdlgBaseMoreOptions::SetOptionsHidden(hidden);
  // Figures aren't fetched while the details are hidden, so opened details are filled at once
  // instead of at the next tick.
  UpdateStatistics();
}

// The base class runs first because the row is aligned to its OK button. With the options button
// ending at 90, Show Log starts at 98; if it is visible and 80 wide, the check box starts at 186.
// isVisibleTo also works before the window itself is shown, when isVisible would be false.
void TdlgServerInfo::resizeEvent(QResizeEvent* event) {
  TdlgBaseMoreOptions::resizeEvent(event);
  const QRect ok = Ok()->geometry();
  int left = OptionsButton()->isVisibleTo(this) ? OptionsButton()->geometry().right() + 8 : 8;
  for (QWidget* control : {static_cast<QWidget*>(fShowLog), static_cast<QWidget*>(fDontAsk)}) {
    control->setGeometry(left, ok.y(), control->sizeHint().width(), ok.height());
    if (control->isVisibleTo(this))
      left += control->width() + 8;
  }
  // Close can share Cancel's place because showEvent never shows both.
  fClose->setGeometry(Cancel()->geometry());
}

void TdlgServerInfo::showEvent(QShowEvent* event) {
  TdlgBaseMoreOptions::showEvent(event);
  // The question opens with its details hidden; the information window takes the state left by the
  // last one closed.
  SetOptionsHidden(Modal() || !LastDetailsShown());
  const qsizetype bar = fCaptions.indexOf(u'|');
  setWindowTitle(Modal() ? fCaptions.left(bar) : fCaptions.mid(bar + 1));
  const bool bridge = fTradeEngine && fTradeEngine->DllKind() == dllBridge;
  fSessionPanel->setVisible((fOptions & ServerInfoOption(sioMultipleConnections)) != 0);
  fWarningMsg->setVisible(Modal());
  fBridgeMsg->setVisible(!Modal() && bridge);
  fLoktMsg->setVisible(!Modal() && !bridge);
  Ok()->setVisible(Modal());
  Cancel()->setVisible(Modal());
  fDontAsk->setVisible((fOptions & ServerInfoOption(sioDontAskEnabled)) != 0);
  OptionsButton()->setVisible(!Modal());
  fClose->setVisible(!Modal());
  fShowLog->setVisible(!Modal() && fManager && fManager->LoggingTurnedOn());
  fReconnectsCaption->setVisible(bridge);
  Detail("lbReconnects")->setVisible(bridge);
  fTrafficHint->setVisible(!bridge);
  QPalette grey = fTrafficHint->palette();
  grey.setColor(QPalette::WindowText, QColor::fromRgba(0xFF808080));
  fTrafficHint->setPalette(grey);
  QFont smaller = font();
  // Starts from the dialog's own font, so repeated showings don't shrink the hint further. A font
  // sized in pixels reports -1 points, and the lower bound keeps the size positive.
  smaller.setPointSizeF(std::max(1.0, smaller.pointSizeF() - 1));
  fTrafficHint->setFont(smaller);
  UpdateStatistics();
  if (!Modal())
    fTimer.start();
}

void TdlgServerInfo::UpdateStatistics() {
  // Set before the early return, as the button has to follow the connection state even while the
  // details are hidden.
  fConnSetup->setVisible(fTradeEngine && fTradeEngine->State() != mcsConnected);
  if (!fTradeEngine || OptionsHidden())
    return;
  TJxtConnStats stats{};
  const int32_t result = fTradeEngine->GetConnectionStats(stats, false);
  // When StatisticsShown rejects the result, the labels keep their last values.
  if (!StatisticsShown(result))
    return;
  const TServerInfoRows rows = ServerInfoRows(
      stats, fTradeEngine->DllKind(), fTradeEngine->Statistics().ConnectionDuration(),
      fTradeEngine->DllVersion(), fTradeEngine->MessageSet(), fTradeEngine->UserId(),
      FormatSettings::fromLocale());
  Detail("lbServerIp")->setText(rows.ServerIp);
  Detail("lbBytesSent")->setText(rows.BytesSent);
  Detail("lbBytesRead")->setText(rows.BytesRead);
  if (fTradeEngine->DllKind() == dllBridge)
    Detail("lbReconnects")->setText(rows.Reconnects);
  Detail("lbConnectionTime")->setText(rows.ConnectionTime);
  Detail("lbDllVersion")->setText(rows.DllVersion);
  Detail("lbUserID")->setText(rows.UserID);
}

// The modal question leaves LastDetailsShown alone, since its details were hidden by showEvent and
// not by the user.
void TdlgServerInfo::done(int result) {
  const bool shared = !Modal() && SharedInstance() == this;
  if (!Modal()) {
    LastDetailsShown() = !OptionsHidden();
    fTimer.stop();
  }
  TdlgBaseMoreOptions::done(result);
  // The shared window goes when it closes; the next showing makes a new one.
  if (shared) {
    // Cleared at once, so that a ShowInstance before the deferred deletion makes a new window.
    // deleteLater is needed because this can run inside the window's own button click; the local
    // dialog of ConfirmConnectError must not get here.
    SharedInstance() = nullptr;
    deleteLater();
  }
}
