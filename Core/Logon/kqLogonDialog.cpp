/*
 * Runs the trading engine's logon form: a user ID with its stored profiles, a password, logging
 * and the offline session. ProcessCommandLine() fills the form from the switches and returns true
 * only when they gave both a usable user and a password; otherwise the form has to ask, and
 * showEvent() empties the password first. The user list mirrors the folders below
 * ProfilesFolder(), so LoadUsers() runs again after a profile change or a deletion.
 * UpdateActions() keeps the delete button and the offline link in step with the user field.
 */
#include "Core/Logon/kqLogonDialog.h"

#include "Base/zoKQSettings.h"
#include "Core/Logon/kqLogonRules.h"
#include "Core/Logon/zoLogonCredentials.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/TarvoControls/Source/TarvoPasswordEdit.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

QString ConstText(const char16_t* key, const QString& english) {
  return Translator().Translate(u"Consts", QStringView(key), english);
}

void WarnOnStandardError(const QString& text) {
  const TPasswordSources sources = DefaultPasswordSources();
  sources.Warn(text);
}

} // namespace

TdlgKQLogon* LogonDialog(bool create) {
  TdlgBaseLogon* dialog = GetLogonDialog(create);
  // Null passes through as "no dialog"; a dialog of another class raises here, which is what makes
  // the static cast below valid.
  if (dialog && !dynamic_cast<TdlgKQLogon*>(dialog))
    throw EAssertionFailed(QStringLiteral("The logon dialog is not a trading-engine logon"));
  return static_cast<TdlgKQLogon*>(dialog);
}

void RegisterKQLogonDialog() {
  SetLogonDialogClass([](QWidget* owner) -> TdlgBaseLogon* { return new TdlgKQLogon(owner); });
}

TdlgKQLogon::TdlgKQLogon(QWidget* owner)
    : TdlgBaseLogon(owner), fUserId(new QLabel(QStringLiteral("&User ID:"), this)),
      fUser(new QComboBox(this)), fDeleteUser(new QToolButton(this)),
      fPasswordLabel(new QLabel(QStringLiteral("&Password:"), this)),
      fPassword(new TTarvoPasswordEdit(this)),
      fTurnOnLogging(new QCheckBox(QStringLiteral(" Turn on lo&gging"), OptionsPanel())),
      fLoadOffline(new QLabel(QStringLiteral("Load Offline Session"), OptionsPanel())) {
  setObjectName(QStringLiteral("dlgKQLogon"));
  fUserId->setObjectName(QStringLiteral("UserId"));
  fUserId->setBuddy(fUser);
  fUser->setObjectName(QStringLiteral("cbUser"));
  fUser->setEditable(true);
  // Enter must not add the typed ID to the list, which shows stored profiles.
  fUser->setInsertPolicy(QComboBox::NoInsert);
  fUser->setMaxVisibleItems(30);
  fUser->lineEdit()->setMaxLength(12);
  // Key presses go to the combo box's inner line edit, so the filter has to sit there and not on
  // the combo box.
  fUser->lineEdit()->installEventFilter(this);
  fDeleteUser->setObjectName(QStringLiteral("DeleteUser"));
  fDeleteUser->setToolTip(QStringLiteral("Delete user profile"));
  fDeleteUser->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  fPasswordLabel->setObjectName(QStringLiteral("Password"));
  fPasswordLabel->setBuddy(fPassword);
  fPassword->setObjectName(QStringLiteral("edPassword"));
  fTurnOnLogging->setObjectName(QStringLiteral("TurnOnLogging"));
  fLoadOffline->setObjectName(QStringLiteral("LoadOffline"));
  fLoadOffline->setCursor(Qt::PointingHandCursor);

  auto* userRow = new QHBoxLayout;
  userRow->addWidget(fUser, 1);
  userRow->addWidget(fDeleteUser);
  FieldsLayout()->addWidget(fUserId);
  FieldsLayout()->addLayout(userRow);
  FieldsLayout()->addWidget(fPasswordLabel);
  FieldsLayout()->addWidget(fPassword);
  OptionsLayout()->addWidget(fTurnOnLogging);
  OptionsLayout()->addWidget(fLoadOffline);
  setTabOrder(fDeleteUser, fPassword);

  connect(fDeleteUser, &QToolButton::clicked, this, [this] { DeleteUserClick(); });
  connect(fUser, &QComboBox::currentTextChanged, this, [this] { UpdateActions(); });
  // A label has no clicked signal; eventFilter() treats its mouse release as the click.
  fLoadOffline->installEventFilter(this);
}

void TdlgKQLogon::FormCreate() {
  TdlgBaseLogon::FormCreate();
  // Hidden by itself, not by the hidden options panel.
  if (!fLoadOffline->isHidden()) {
    QPalette palette = fLoadOffline->palette();
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    fLoadOffline->setPalette(palette);
    QFont font = fLoadOffline->font();
    font.setUnderline(true);
    fLoadOffline->setFont(font);
  }
  const TLogonHost& host = LogonHost();
  const bool limit = host.LimitPasswordLength && host.LimitPasswordLength();
  // A host without the callback counts as having no limit, which gives 10 characters.
  fPassword->setMaxLength(limit ? 8 : 10);
  adjustSize();
}

void TdlgKQLogon::SetOptionsHidden(bool hidden) {
  if (hidden != OptionsHidden()) {
    fDeleteUser->setVisible(!hidden);
    fUser->lineEdit()->deselect();
  }
  TdlgBaseLogon::SetOptionsHidden(hidden);
}

void TdlgKQLogon::UpdateProfileInfo() {
  TdlgBaseLogon::UpdateProfileInfo();
  LoadUsers();
}

QString TdlgKQLogon::ProfilesFolder() {
  TKQSettingsManager* settings = LogonSettings();
  if (!settings)
    return QString();
  // The folder of one user's profile, one level up.
  const QString userFolder = settings->UserPath(settings->BasePath(), QStringLiteral("_"));
  // UserPath() needs some user, so "_" stands in for one and is stripped again: a path ending in
  // "Users/_" becomes "Users/".
  return QDir::cleanPath(userFolder + QStringLiteral("/..")) + u'/';
}

void TdlgKQLogon::LoadUsers() {
  // Kept because clear() below would lose what the user has typed.
  const QString kept = fUser->currentText();
  {
    // Holds back currentTextChanged while the list is half filled; UpdateActions() runs once at
    // the end instead.
    const QSignalBlocker blocker(fUser);
    fUser->clear();
    TKQSettingsManager* settings = LogonSettings();
    TKQConnections* connections = settings ? &settings->Globals()->Connections() : nullptr;
    const TKQConnection* profile =
        connections && connections->ActiveIndex() >= 0 ? connections->Current() : nullptr;
    fUser->addItems(UserFolders(ProfilesFolder(), profile));
    fUser->setCurrentIndex(fUser->findText(kept));
    // Comes after the index: an ID that is not in the list gives index -1, which can empty the
    // edit, and this puts the text back.
    fUser->setEditText(kept);
  }
  UpdateActions();
}

bool TdlgKQLogon::ProcessCommandLine() {
  LoadProfiles();
  TLogonCommandLine& state = LogonCommandLineState();
  const QStringList arguments = state.Arguments;
  bool userGiven = false;
  bool passwordGiven = false;
  // Value switches count on the first call only. Later calls leave both flags false, so they
  // return false and the dialog asks; the presence switches below are applied each time.
  if (state.Applied == 0) {
    TLogonValueSwitches switches = ReadValueSwitches(arguments);
    if (switches.UserGiven) {
      const QString user = ValidUserID(switches.User);
      // A refused ID leaves userGiven false, so the last user is filled in below and the dialog is
      // shown.
      if (user.isEmpty()) {
        fCommandLineError = QStringLiteral("The user ID of the command line is refused: it may "
                                           "hold 1 to 12 letters, digits and \"_\"");
        WarnOnStandardError(QStringLiteral("tradeterm: ") + fCommandLineError);
      } else {
        fUser->setEditText(user);
        userGiven = true;
      }
    }
    if (switches.PasswordGiven) {
      try {
        QString password = ResolvePassword(switches, DefaultPasswordSources());
        fPassword->setText(password);
        WipeSecret(password);
        passwordGiven = true;
      } catch (const Exception& e) {
        // Not fatal: the dialog will ask for the password. This message replaces a refused user
        // ID's, which has already been given as a warning.
        fCommandLineError = e.Message();
        WarnOnStandardError(QStringLiteral("tradeterm: ") + e.Message());
      }
    }
    WipeSecret(switches.Password);
    state.InterfaceID = switches.InterfaceID;
    state.RiskIfaceID = switches.RiskIfaceID;
    if (switches.ConfigGiven) {
      // MatchFixedString ignores case, and an unknown name leaves the current profile selected.
      const int index = Profiles()->findText(switches.Config, Qt::MatchFixedString);
      if (index >= 0) {
        Profiles()->setCurrentIndex(index);
        // Setting the index from code does not emit activated, so it is emitted here for the
        // handlers that wait for a user's choice.
        emit Profiles()->activated(index);
      }
    }
  }
  ++state.Applied;
  const bool maxOrders = HasPresenceSwitch(arguments, u"maxorders");
  NoCache()->setChecked(maxOrders || HasPresenceSwitch(arguments, u"noloadcache"));
  // "maxorders" implies no cache, so the box is checked and locked; "noloadcache" alone leaves it
  // free to change.
  NoCache()->setEnabled(!maxOrders);
  fTurnOnLogging->setChecked(HasPresenceSwitch(arguments, u"logging"));
  const bool snapshots = HasPresenceSwitch(arguments, u"allowsnapshot");
  fLoadOffline->setVisible(snapshots);
  if (!userGiven) {
    TKQSettingsManager* settings = LogonSettings();
    // The stored user passes the same check as one from the command line; a name that fails it
    // leaves the field empty.
    const QString last = settings ? ValidUserID(settings->Globals()->LastUser) : QString();
    fUser->setEditText(last);
  }
  if (userGiven && passwordGiven)
    return true;
  // The dialog will ask, and its showing empties the password: none is kept meanwhile.
  ClearPassword();
  fUser->setCurrentIndex(fUser->findText(fUser->currentText()));
  SetOptionsHidden(true);
  return false;
}

bool TdlgKQLogon::CanLogon() {
  return !fUser->currentText().isEmpty();
}

void TdlgKQLogon::UpdateActions() {
  TdlgBaseLogon::UpdateActions();
  // Typing in the edit does not move the current index. After picking "ANNA" and typing "ANNA1"
  // the index still points at "ANNA", so the texts are compared as well.
  fDeleteUser->setEnabled(fUser->currentIndex() >= 0 &&
                          fUser->itemText(fUser->currentIndex()) == fUser->currentText());
  fLoadOffline->setEnabled(!fUser->currentText().isEmpty());
}

void TdlgKQLogon::ClearPassword() {
  QString text = fPassword->text();
  WipeSecret(text);
  fPassword->clear();
}

QString TdlgKQLogon::TakeCommandLineError() {
  // Hands the message over once; a second call returns an empty string.
  return std::exchange(fCommandLineError, QString());
}

QString TdlgKQLogon::InterfaceID() {
  return LogonCommandLine().InterfaceID;
}

QString TdlgKQLogon::RiskIfaceID() {
  return LogonCommandLine().RiskIfaceID;
}

void TdlgKQLogon::showEvent(QShowEvent* event) {
  // A folder chosen in an earlier showing must not carry over into this one.
  fOfflinePath.clear();
  ClearPassword();
  if (!fUser->currentText().isEmpty())
    fPassword->setFocus();
  TdlgBaseLogon::showEvent(event);
}

bool TdlgKQLogon::eventFilter(QObject* watched, QEvent* event) {
  // An event filter sees the release before the label's own disabled handling, so the enabled
  // state is tested here.
  if (watched == fLoadOffline && event->type() == QEvent::MouseButtonRelease &&
      fLoadOffline->isEnabled()) {
    LoadOfflineClick();
    return true;
  }
  if (watched != fUser->lineEdit() || event->type() != QEvent::KeyPress)
    return TdlgBaseLogon::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const QString text = key->text();
  // Arrows, Backspace and Ctrl shortcuts carry no single printable character and keep their normal
  // handling.
  if (text.size() != 1 || text[0] < u' ' || key->modifiers().testFlag(Qt::ControlModifier))
    return TdlgBaseLogon::eventFilter(watched, event);
  // Typing "john d" gives "JOHN_D".
  const QChar typed = text[0] == u' ' ? QChar(u'_') : text[0].toUpper();
  const bool passes =
      (typed >= u'A' && typed <= u'Z') || (typed >= u'0' && typed <= u'9') || typed == u'_';
  if (passes)
    fUser->lineEdit()->insert(QString(typed));
  // The key is consumed even when refused; passing it on would let the line edit insert the raw
  // character.
  return true;
}

void TdlgKQLogon::DeleteUserClick() {
  const QString user = fUser->currentText();
  const QString question = ConstText(u"ConfirmDeleteUser", QStringLiteral("Delete user profile?"));
  const QString details =
      ConstText(u"DeleteUserDetails",
                QStringLiteral("Warning! All settings for \"%s\" user will be deleted."))
          .replace(QStringLiteral("%s"), user);
  if (ShowTaskDialog(this, question, zoConfirmation, {mrYes, mrNo}, 0, mrNo, nullptr, details) ==
      mrYes)
    DeleteUserProfile(user);
}

void TdlgKQLogon::DeleteUserProfile(const QString& user) {
  if (!DeleteUserFolder(ProfilesFolder(), user))
    ShowTaskDialog(this,
                   QStringLiteral("The settings of \"%1\" could not be deleted wholly").arg(user),
                   zoError, {mrOk});
  // Read again after a failure too, since part of the profile may already be gone.
  LoadUsers();
}

void TdlgKQLogon::LoadOfflineClick() {
  TKQSettingsManager* settings = LogonSettings();
  const QString start = settings ? settings->Globals()->OfflineDir : QString();
  const TLogonHost& host = LogonHost();
  // A host without a folder chooser acts like a cancelled choice: the path is emptied and the
  // dialog stays open.
  const QString chosen =
      host.ChooseFolder
          ? host.ChooseFolder(
                this, ConstText(u"SelectSnapshotPath", QStringLiteral("Saved session folder")),
                start)
          : QString();
  if (chosen.isEmpty()) {
    fOfflinePath.clear();
    return;
  }
  // Set before done(), so the path is in place by the time the dialog reports its result.
  fOfflinePath = chosen;
  done(mrOk);
}
