#pragma once
// TfrmConnection: the frame that edits one connection profile: its name, the connection kind
// (direct to the message router, or bridged) and, on one tab per session, that session's
// endpoints; the optional security page of the kinds a crypto provider serves; and copying
// the profile to the clipboard as text and pasting it back (zoConnectionText.h).
//
// The edits of a tab are kept in the profile when another tab is chosen. Load shows a
// profile; Save writes the edits of the shown tab into one (the setup dialog embeds the frame
// and calls both itself).

#include "Base/zoBaseFrame.h"
#include "Core/Logon/zoBaseConnectionFrame.h"
#include "Core/Logon/zoConnectionProfile.h"

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabBar;
class QToolButton;
class QWidget;
class QGroupBox;

class TfrmConnection : public TfrBase, public IBaseConnectionFrame {
  Q_OBJECT

 public:
  explicit TfrmConnection(QWidget* parent = nullptr);

  // Builds the tabs again from the sessions the main window offers.
  void Loaded();

  TKQConnection* Connection() const { return fConnection; }
  void SetConnection(TKQConnection* profile) { fConnection = profile; }
  void SetNameVisible(bool visible);

  // IBaseConnectionFrame
  QString GetProfileName() const override;
  void SetProfileName(const QString& name) override;
  void Load(TKQConnection* profile) override;
  void Save(TKQConnection* profile) override;

  // Saves the edits into the attached profile and keeps it attached.
  void SaveCurrent();
  void CopyToClipboard();
  void PasteFromClipboard();

  // The sessions of the tabs, in order.
  const std::vector<TConnectionSession>& Sessions() const { return fSessions; }
  QTabBar* SessionTabs() const { return fTabs; }
  QLineEdit* NameEdit() const { return fName; }
  QRadioButton* DirectButton() const { return fDirect; }
  QRadioButton* BridgeButton() const { return fBridge; }
  QCheckBox* ConnectEnabled() const { return fConnectEnabled; }
  QWidget* ConnectEnabledPanel() const { return fConnectEnabledPanel; }
  QWidget* DirectPanel() const { return fDirectPanel; }
  QWidget* BridgePanel() const { return fBridgePanel; }
  QLineEdit* DirectServer() const { return fDirectServer; }
  QLineEdit* DirectService() const { return fDirectService; }
  QLineEdit* DirectBroadcast() const { return fDirectBroadcast; }
  QLineEdit* DirectPrefBcast() const { return fDirectPrefBcast; }
  QLineEdit* BridgeHosts() const { return fBridgeHosts; }
  QLineEdit* BridgeServer() const { return fBridgeServer; }
  QCheckBox* ConfirmConnection() const { return fConfirmConnection; }
  QToolButton* CopyConfig() const { return fCopy; }
  QToolButton* PasteConfig() const { return fPaste; }
  // The security pages of the direct and the bridged layout, null without one.
  QWidget* LoktCryptoConfig() const { return fLoktCrypto; }
  QWidget* BridgeCryptoConfig() const { return fBridgeCrypto; }

  // The refusal of a typed character or of a copy; the default beeps.
  static std::function<void()>& Beep();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const TConnectionSession* CurrentSession() const;
  void SetDllKind(TJxtSrlDllType kind);
  void EnableEdits();
  void SessionsChange(int index);

  TKQConnection* fConnection = nullptr;
  std::vector<TConnectionSession> fSessions;
  // The tab whose settings the edits show.
  int fShownTab = -1;
  QWidget* fNamePanel;
  QLineEdit* fName;
  QGroupBox* fDllKind;
  QRadioButton* fDirect;
  QRadioButton* fBridge;
  QTabBar* fTabs;
  QWidget* fContent;
  QWidget* fConnectEnabledPanel;
  QCheckBox* fConnectEnabled;
  QWidget* fDirectPanel;
  QLineEdit* fDirectServer;
  QLineEdit* fDirectService;
  QLineEdit* fDirectBroadcast;
  QLineEdit* fDirectPrefBcast;
  QWidget* fBridgePanel;
  QLineEdit* fBridgeHosts;
  QLineEdit* fBridgeServer;
  QCheckBox* fConfirmConnection;
  QWidget* fLoktCrypto = nullptr;
  QWidget* fBridgeCrypto = nullptr;
  QToolButton* fCopy;
  QToolButton* fPaste;
  QLabel* fPasteError;
};
