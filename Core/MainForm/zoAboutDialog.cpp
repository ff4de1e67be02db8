/*
 * Shows the about box modally: Display builds the dialog on the stack, has Fill compose the text
 * and fetch the logo, and returns when the dialog ends. The logo is painted directly on the
 * dialog, above an info panel of fixed height, and Fill sizes the window to hold both. The
 * composed text is kept in fComposed because the inherited localization puts the plain name back
 * into the label, after which Localize has to restore it.
 */
#include "Core/MainForm/zoAboutDialog.h"

#include "Core/MainForm/zoMainFormDialogs.h"
#include "Core/MainForm/zoSplashForm.h"
#include "libraries/TarvoControls/Source/FileSysInfo.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A version item in the translator's locale, else in the default one.
QString VersionItem(TVerInfoData item) {
  // Version information that cannot be read gives an empty text, so the box still opens, with that
  // line blank.
  try {
    const QString localized =
        AppStringFileInfo(item, QString(), QString::fromLatin1(Translator().LocaleId()));
    return localized.isEmpty() ? AppStringFileInfo(item) : localized;
  } catch (const EFileVersionInfoError&) {
    return QString();
  }
}

} // namespace

TdlgAbout::TdlgAbout(QWidget* popupParent)
    : TdlgBase(popupParent), fInfoPanel(new QWidget(this)), fAppName(new QLabel(fInfoPanel)),
      fVersion(new QLabel(tr("Version"), fInfoPanel)),
      fRegisteredUser(new QLabel(tr("not registered"), fInfoPanel)),
      fSupport(new QPushButton(tr("Support"), fInfoPanel)),
      fClose(new QPushButton(tr("Close"), fInfoPanel)) {
  setObjectName(QStringLiteral("dlgAbout"));
  setWindowTitle(tr("About"));
  fInfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  fAppName->setObjectName(QStringLiteral("AppName"));
  fAppName->setText(tr("Trading terminal for the currency market"));
  fVersion->setObjectName(QStringLiteral("Version"));
  // Its text goes into the second line of AppName.
  fVersion->hide();
  fRegisteredUser->setObjectName(QStringLiteral("RegisteredUser"));
  fSupport->setObjectName(QStringLiteral("Support"));
  fClose->setObjectName(QStringLiteral("Close"));
  fClose->setDefault(true);
  fInfoPanel->setFixedHeight(140);
  auto* info = new QVBoxLayout(fInfoPanel);
  info->setContentsMargins(12, 8, 12, 8);
  info->addWidget(fAppName);
  info->addWidget(fRegisteredUser);
  info->addStretch(1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(fSupport);
  buttons->addWidget(fClose);
  info->addLayout(buttons);
  // "Support" has nothing to open.
  connect(fClose, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TdlgAbout::Display(QWidget* owner, const QString& version, const QString& userId) {
  TdlgAbout dialog(owner);
  dialog.Fill(version, userId);
  dialog.ShowModal();
}

void ShowAboutDialog(QWidget* owner, const QString& version, const QString& userId) {
  TdlgAbout::Display(owner, version, userId);
}

void TdlgAbout::Localize() {
  TdlgBase::Localize();
  if (!fComposed.isEmpty())
    fAppName->setText(fComposed);
}

void TdlgAbout::Fill(const QString& version, const QString& userId) {
  // Cleared first so that Localize leaves the plain name in fAppName, which becomes the last line
  // below. Otherwise a second Fill would nest the whole earlier text in the new one.
  fComposed.clear();
  Localize();
  // With the label "Version" and version 1.2 the second line reads "Version 1.2 (64-bit)". The
  // single arg call replaces all markers in one pass, so a percent sign in a value is not taken
  // for a marker.
  fComposed = QStringLiteral("%1\n%2 %3\n%4\n%5")
                  .arg(VersionItem(viFileDescription), fVersion->text(),
                       version + QStringLiteral(" (64-bit)"), VersionItem(viLegalCopyright),
                       fAppName->text());
  fAppName->setText(fComposed);
  fUserId = userId;
  fBmp = MainFormImage(QStringLiteral("SplashImage"));
  // A logo of 500 by 300 puts the panel at y = 300 and makes the window 500 by 440; without a logo
  // the panel starts at the top and the window is 420 by 140.
  const int width = fBmp.isNull() ? 420 : fBmp.width();
  const int height = fBmp.isNull() ? 0 : fBmp.height();
  fInfoPanel->setGeometry(0, height, width, fInfoPanel->height());
  setFixedSize(width, height + fInfoPanel->height());
}

void TdlgAbout::showEvent(QShowEvent* event) {
  TdlgBase::showEvent(event);
  if (!fUserId.isEmpty())
    fRegisteredUser->setText(fUserId);
}

void TdlgAbout::paintEvent(QPaintEvent* event) {
  TdlgBase::paintEvent(event);
  if (SuppressLogo() || fBmp.isNull())
    return;
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), fBmp);
}
