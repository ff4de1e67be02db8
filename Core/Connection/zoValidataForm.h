#pragma once
// TfrmValidata: the Validata page of the connection-profile editor, a thin view of
// TValidataPage (zoValidataFrame.h): the use box with the profile list beside it, the LDAP
// and revocation-list options and the secure-connection box.

#include "Base/zoBaseFrame.h"
#include "Core/Connection/zoValidataFrame.h"

#include <functional>

class QCheckBox;
class QComboBox;

class TfrmValidata : public TfrBase, public ICryptoConfig {
  Q_OBJECT

 public:
  // Lists the profiles of the provider's settings file.
  explicit TfrmValidata(QWidget* parent = nullptr);

  void LoadFrom(const TCryptoConfig& config) override;
  void SaveTo(TCryptoConfig& config) const override;

  const TValidataPage& Page() const { return fPage; }

 private:
  void ShowPage();

  TValidataPage fPage;
  QCheckBox* fUseValidata;
  QComboBox* fProfile;
  QCheckBox* fLdap;
  QCheckBox* fNoCrlUpdate;
  QCheckBox* fSecure;
  bool fShowing = false;
};

// The security page the connection-profile editor embeds for the registered kinds, made
// over its parent; none until a provider registers one.
using TCryptoPageClass = std::function<TfrBase*(QWidget* parent)>;
TCryptoPageClass& CryptoPageClass();

// Start-up: the Validata configuration class, its page, and bridge connections as the
// kinds that show it.
void RegisterValidataPage();
