/*
 * Binds five widgets to a page object that holds the state and decides the rules. A user's edit
 * goes from a widget signal to a setter of fPage, which calls OnChanged, and ShowPage then copies
 * the whole page state back into the widgets. Loading refreshes the widgets the same way, while
 * saving reads the page and no widget.
 */
#include "Core/Connection/zoValidataForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QSignalBlocker>

TfrmValidata::TfrmValidata(QWidget* parent)
    : TfrBase(parent), fUseValidata(new QCheckBox(
                           QStringLiteral("Authorize connection, \"Validata\" profile:"), this)),
      fProfile(new QComboBox(this)),
      fLdap(new QCheckBox(QStringLiteral("Use LDAP certificate stores"), this)),
      fNoCrlUpdate(new QCheckBox(QStringLiteral("Do not update CRL automatically"), this)),
      fSecure(new QCheckBox(QStringLiteral("Secure connection"), this)) {
  fUseValidata->setObjectName(QStringLiteral("cbUseValidata"));
  fProfile->setObjectName(QStringLiteral("lbProfile"));
  fLdap->setObjectName(QStringLiteral("cbLdap"));
  fNoCrlUpdate->setObjectName(QStringLiteral("cbNoCRLUpdate"));
  fSecure->setObjectName(QStringLiteral("cbSecure"));
  // Filled before the signals are connected: adding items to an empty combo box selects the first
  // one, and that must not reach the page as an edit. Page and combo box share one list, so an
  // index means the same profile in both.
  fProfile->addItems(fPage.Profiles());
  fProfile->setMinimumWidth(160);

  auto* layout = new QGridLayout(this);
  layout->addWidget(fUseValidata, 0, 0);
  layout->addWidget(fProfile, 0, 1);
  layout->addWidget(fLdap, 1, 0, 1, 2);
  layout->addWidget(fNoCrlUpdate, 2, 0, 1, 2);
  layout->addWidget(fSecure, 3, 0, 1, 2);
  layout->setColumnStretch(1, 1);
  layout->setRowStretch(4, 1);

  connect(fUseValidata, &QCheckBox::toggled, this, [this](bool on) { fPage.SetUseValidata(on); });
  connect(fProfile, &QComboBox::currentIndexChanged, this,
          [this](int index) { fPage.SetProfileIndex(index); });
  connect(fLdap, &QCheckBox::toggled, this, [this](bool on) { fPage.SetLdap(on); });
  connect(fNoCrlUpdate, &QCheckBox::toggled, this, [this](bool on) { fPage.SetNoCrlUpdate(on); });
  connect(fSecure, &QCheckBox::toggled, this, [this](bool on) { fPage.SetSecure(on); });
  // Must be set before the LoadFrom below, whose change notice is what first fills the widgets.
  fPage.OnChanged = [this] { ShowPage(); };
  // A new page shows a configuration of defaults until the editor fills it.
  fPage.LoadFrom(TValidataConfig());
}

void TfrmValidata::LoadFrom(const TCryptoConfig& config) {
  fPage.LoadFrom(config);
}

void TfrmValidata::SaveTo(TCryptoConfig& config) const {
  fPage.SaveTo(config);
}

void TfrmValidata::ShowPage() {
  if (fShowing)
    return;
  fShowing = true;
  // While the state is copied, the blockers keep the widgets' signals from coming back to the page
  // as edits. They end with the function.
  const QSignalBlocker blockUse(fUseValidata);
  const QSignalBlocker blockProfile(fProfile);
  const QSignalBlocker blockLdap(fLdap);
  const QSignalBlocker blockCrl(fNoCrlUpdate);
  const QSignalBlocker blockSecure(fSecure);
  fUseValidata->setEnabled(fPage.UseValidataEnabled());
  fUseValidata->setChecked(fPage.UseValidata());
  fProfile->setEnabled(fPage.ProfileEnabled());
  fProfile->setCurrentIndex(fPage.ProfileIndex());
  fLdap->setEnabled(fPage.LdapEnabled());
  fLdap->setChecked(fPage.Ldap());
  fNoCrlUpdate->setEnabled(fPage.NoCrlUpdateEnabled());
  fNoCrlUpdate->setChecked(fPage.NoCrlUpdate());
  fSecure->setEnabled(fPage.SecureEnabled());
  fSecure->setChecked(fPage.Secure());
  fShowing = false;
}

// The function object starts out empty, and calling it then would throw, so test it first.
TCryptoPageClass& CryptoPageClass() {
  static TCryptoPageClass pageClass;
  return pageClass;
}

void RegisterValidataPage() {
  RegisterValidataConfig();
  // A page made with a null parent has no Qt owner, and the caller must delete it.
  CryptoPageClass() = [](QWidget* parent) -> TfrBase* { return new TfrmValidata(parent); };
}
