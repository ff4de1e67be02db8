/*
 * Keeps the one logon dialog of the process and runs its profile choice. GetLogonDialog builds it
 * in two steps, constructor and then FormCreate, where the command line may settle the result
 * before anything is shown. The profile box and the settings stay in step both ways: LoadProfiles
 * fills the box from the settings, and a user's choice becomes the active connection at once.
 * While the dialog is visible, a timer refreshes the OK button through CanLogon.
 */
#include "Core/Logon/zoBaseLogonDialog.h"

#include "Base/zoKQSettings.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// A function-local static is built on first use, so registration works even during the start-up of
// other static objects.
TLogonDialogClass& RegisteredClass() {
  static TLogonDialogClass dialogClass;
  return dialogClass;
}

// QPointer turns null by itself when the dialog is deleted elsewhere, for instance by its owner.
QPointer<TdlgBaseLogon>& Instance() {
  static QPointer<TdlgBaseLogon> instance;
  return instance;
}

} // namespace

TKQSettingsManager* LogonSettings() {
  // Null both when no manager is installed and when the installed one is of another class; callers
  // test for it.
  return dynamic_cast<TKQSettingsManager*>(InstalledSettingsManager());
}

namespace {

TKQConnections* Connections() {
  TKQSettingsManager* settings = LogonSettings();
  return settings ? &settings->Globals()->Connections() : nullptr;
}

} // namespace

void SetLogonDialogClass(TLogonDialogClass dialogClass) {
  if (dialogClass)
    RegisteredClass() = std::move(dialogClass);
}

TdlgBaseLogon* GetLogonDialog(bool create) {
  // Checked even with `create` false, so a class must be registered before any call.
  if (!RegisteredClass())
    throw EAssertionFailed(QStringLiteral("Logoin dialog class must be init"));
  if (!Instance() && create) {
    const TLogonHost& host = LogonHost();
    TdlgBaseLogon* dialog = RegisteredClass()(host.MainForm ? host.MainForm() : nullptr);
    // Called after construction because virtual calls inside a base constructor would not reach
    // the descendant's ProcessCommandLine. The constructor has already set Instance(), so code run
    // from here finds this dialog instead of making a second one.
    dialog->FormCreate();
  }
  return Instance();
}

void FreeLogonDialog() {
  TdlgBaseLogon* dialog = Instance();
  // Cleared before the delete, so code running during destruction sees no dialog. Deleting null
  // does nothing.
  Instance() = nullptr;
  delete dialog;
}

// Members are initialized in the order the class declares them; the footnote pane has to precede
// its icon and text, which take it as parent.
TdlgBaseLogon::TdlgBaseLogon(QWidget* owner)
    : TdlgBaseMoreOptions(owner), fImage(new QLabel(this)),
      fConnectTo(new QLabel(QStringLiteral("&Connect to:"), this)), fProfile(new QComboBox(this)),
      fConnectToName(new QLabel(this)), fSetupConn(new QToolButton(this)),
      fNoCache(new QCheckBox(QStringLiteral(" Do not &load cached tables"), OptionsPanel())),
      fNoLayout(new QCheckBox(QStringLiteral(" Do not restore last used &desktop settings"),
                              OptionsPanel())),
      fFootnotePane(new QWidget(this)), fFootnoteIcon(new QLabel(fFootnotePane)),
      fFootnoteText(new QLabel(fFootnotePane)), fFields(new QVBoxLayout),
      fUpdater(new QTimer(this)) {
  Instance() = this;
  setObjectName(QStringLiteral("dlgBaseLogon"));
  setWindowTitle(QStringLiteral("Login"));
  fImage->setObjectName(QStringLiteral("Image"));
  fConnectTo->setObjectName(QStringLiteral("ConnectTo"));
  fConnectTo->setBuddy(fProfile);
  fProfile->setObjectName(QStringLiteral("cbProfile"));
  fProfile->setMaxVisibleItems(30);
  fProfile->setMinimumWidth(180);
  fConnectToName->setObjectName(QStringLiteral("lbConnectTo"));
  QFont bold = fConnectToName->font();
  bold.setBold(true);
  fConnectToName->setFont(bold);
  fSetupConn->setObjectName(QStringLiteral("SetupConn"));
  fSetupConn->setToolTip(QStringLiteral("Setup connection options"));
  fSetupConn->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
  fNoCache->setObjectName(QStringLiteral("NoCache"));
  fNoLayout->setObjectName(QStringLiteral("NoLayout"));
  fFootnotePane->setObjectName(QStringLiteral("FootnotePane"));
  fFootnoteIcon->setObjectName(QStringLiteral("FootnoteIcon"));
  fFootnoteIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(16, 16));
  fFootnoteIcon->setCursor(Qt::PointingHandCursor);
  fFootnoteText->setObjectName(QStringLiteral("FootnoteText"));
  fFootnoteText->setCursor(Qt::PointingHandCursor);

  auto* body = new QHBoxLayout;
  body->addWidget(fImage, 0, Qt::AlignTop);
  auto* profileRow = new QHBoxLayout;
  profileRow->addWidget(fProfile, 1);
  profileRow->addWidget(fConnectToName, 1);
  profileRow->addWidget(fSetupConn);
  fFields->addWidget(fConnectTo);
  fFields->addLayout(profileRow);
  body->addLayout(fFields, 1);
  ContentLayout()->addLayout(body);
  OptionsLayout()->addWidget(fNoCache);
  OptionsLayout()->addWidget(fNoLayout);
  auto* footnote = new QHBoxLayout(fFootnotePane);
  footnote->setContentsMargins(0, 8, 0, 0);
  footnote->addWidget(fFootnoteIcon);
  footnote->addWidget(fFootnoteText, 1);
  // The cast relies on the base having installed a box layout as the dialog's top layout.
  static_cast<QBoxLayout*>(layout())->addWidget(fFootnotePane);
  SetClientWidth(340);

  // activated fires only on a user's choice, so filling the box or setting its index in
  // LoadProfiles does not reach ProfileChange.
  connect(fProfile, &QComboBox::activated, this, [this](int index) { ProfileChange(index); });
  connect(fSetupConn, &QToolButton::clicked, this, [this] { SetupConnClick(); });
  fUpdater->setInterval(100);
  connect(fUpdater, &QTimer::timeout, this, [this] { UpdateActions(); });
}

TdlgBaseLogon::~TdlgBaseLogon() {
  // Leaves the pointer alone when it already names another dialog.
  if (Instance() == this)
    Instance() = nullptr;
}

void TdlgBaseLogon::FormCreate() {
  const TLogonHost& host = LogonHost();
  fFootnoteText->setText(host.HelpSupportCaption ? host.HelpSupportCaption() : QString());
  fFootnotePane->setVisible(!fFootnoteText->text().isEmpty());
  // Answered by the command line, the dialog gets its result here and skips the picture and the
  // folding of the options.
  if (ProcessCommandLine()) {
    setResult(mrOk);
  } else {
    SetOptionsHidden(true);
    fImage->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
  }
}

void TdlgBaseLogon::SetOptionsHidden(bool hidden) {
  // Tested before the base call below, while OptionsHidden() still tells the old state. Folded,
  // the profile shows as a plain name; unfolded, as the box with the setup button.
  if (hidden != OptionsHidden()) {
    fProfile->setVisible(!hidden);
    fSetupConn->setVisible(!hidden);
    fConnectToName->setVisible(hidden);
  }
  TdlgBaseMoreOptions::SetOptionsHidden(hidden);
}

void TdlgBaseLogon::LoadProfiles() {
  fProfile->clear();
  TKQConnections* connections = Connections();
  if (connections) {
    QStringList names;
    for (int i = 0; i < connections->Count(); ++i)
      names << connections->Item(i)->Name;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A stable sort keeps names that compare equal in the order of the settings.
    std::stable_sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
      return collator.compare(a, b) < 0;
    });
    fProfile->addItems(names);
    // The sorted box has other positions than the settings: with profiles "Live", "Demo" and
    // active index 0, "Live" sits at position 1. The name, not the index, links the two.
    if (connections->ActiveIndex() >= 0)
      fProfile->setCurrentIndex(fProfile->findText(connections->Current()->Name));
  }
  UpdateProfileInfo();
}

TKQConnection* TdlgBaseLogon::SelectedProfile() const {
  TKQConnections* connections = Connections();
  if (!connections || fProfile->currentIndex() < 0)
    return nullptr;
  // Looked up by name for the same reason; a name that is not found gives null.
  return static_cast<TKQConnection*>(connections->Find(fProfile->currentText()));
}

void TdlgBaseLogon::ProfileChange(int index) {
  if (index < 0)
    return;
  // Sets the active connection immediately, so cancelling the dialog later does not undo the
  // choice.
  if (TKQConnection* profile = SelectedProfile())
    Connections()->SetActiveIndex(Connections()->IndexOf(profile));
  UpdateProfileInfo();
}

void TdlgBaseLogon::UpdateProfileInfo() {
  TKQConnections* connections = Connections();
  fConnectToName->setText(
      connections && connections->ActiveIndex() >= 0 ? connections->Current()->Name : QString());
}

void TdlgBaseLogon::UpdateActions() {
  Ok()->setEnabled(CanLogon());
}

void TdlgBaseLogon::SetupConnClick() {
  const TLogonHost& host = LogonHost();
  if (host.Preferences)
    host.Preferences(QStringLiteral("GeneralPage"));
  // Profiles may have been added, renamed or removed in the preferences, so the box is rebuilt
  // before anything reads it.
  LoadProfiles();
  // A language chosen there needs a new start: the logon goes, as cancelled.
  TKQSettingsManager* settings = LogonSettings();
  // An empty language setting means no choice, and the dialog stays; letter case makes no
  // difference.
  if (settings && !settings->Globals()->Language.isEmpty() &&
      settings->Globals()->Language.compare(Translator().Language(), Qt::CaseInsensitive) != 0)
    done(mrCancel);
}

void TdlgBaseLogon::showEvent(QShowEvent* event) {
  // Run once directly so the OK button is right when the dialog appears, not only after the first
  // 100 ms tick.
  UpdateActions();
  fUpdater->start();
  TdlgBaseMoreOptions::showEvent(event);
}

void TdlgBaseLogon::hideEvent(QHideEvent* event) {
  // No updates run while the dialog is hidden; the next show starts them again.
  fUpdater->stop();
  TdlgBaseMoreOptions::hideEvent(event);
}
