#pragma once
// TfrmConnectionInfo: the one-line frame that tells the state of one session's connection:
// the server it is connected to (or that the session is unavailable), whether the channel is
// secure and signed, and for a bridge connection a button to its certificates. It refreshes
// itself on every action-update pass while it exists.

#include "Base/zoBaseFrame.h"
#include "Core/ConnDialogs/zoConnInfoRules.h"
#include "Platform/Ui/ActionUpdater.h"

#include <QStringList>

class QLabel;
class QPushButton;
class TJxtClient;

class TfrmConnectionInfo : public TfrBase, public IActionUpdates {
  Q_OBJECT

 public:
  explicit TfrmConnectionInfo(QWidget* parent = nullptr);
  ~TfrmConnectionInfo() override;

  // Binds the frame to the session (not owned; it must outlive the frame or a later Init)
  // and shows its state at once.
  void Init(TJxtClient* client);
  TJxtClient* Client() const { return fTradeEngine; }

  // The action-update step: the certificates button and the status line again.
  void UpdateActions() override;
  void UpdateInfo();

  TConnectionStatus SecureConnect() const { return fView.Status; }
  const TConnInfoView& View() const { return fView; }
  QLabel* ServerName() const { return fServerName; }
  QLabel* SecureHint() const { return fSecureHint; }
  QLabel* SecureIcon() const { return fSecureIcon; }
  QPushButton* ShowCerts() const { return fShowCerts; }

  // The two 32 x 32 lock pictures: 0 open, 1 closed.
  static QPixmap SecureImage(int index);

 private:
  void ShowCertsClick();
  void UpdateIcon();

  TJxtClient* fTradeEngine = nullptr;
  TConnInfoView fView;
  bool fShown = false;
  TConnInfoTexts fTexts;
  bool fPromptsRead = false;
  QLabel* fSecureIcon;
  QLabel* fServerName;
  QLabel* fSecureHint;
  QPushButton* fShowCerts;
  QLabel* fSecondaryNotConfigured;
  QLabel* fUsingDigitalSignature;
};
