#pragma once
// TdlgServerInfo: one form for two purposes. The connection information: a shared window,
// not modal, with each session's status line and, in its details panel, the server's address,
// the traffic, reconnects, connection time, the library's version and the user. The
// connection confirmation: a modal question before a bridge connection proceeds, when the
// profile asks to confirm that server or the channel is not as secure as required.

#include "Core/ConnDialogs/zoServerInfoRules.h"
#include "Core/Logon/zoBaseMoreOptionsDialog.h"

#include <QTimer>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabBar;
class TfrmConnectionInfo;
class TJxtClient;
class TUlsoManager;

enum TServerInfoOption : uint8_t { sioConfirmMode, sioMultipleConnections, sioDontAskEnabled };
using TServerInfoOptions = uint8_t; // one bit per TServerInfoOption
constexpr TServerInfoOptions ServerInfoOption(TServerInfoOption option) {
  return TServerInfoOptions(1u << option);
}

class TdlgServerInfo : public TdlgBaseMoreOptions {
  Q_OBJECT

 public:
  // A tab per session of the facade (not owned); without the clearing engine in use its tab
  // is left out.
  TdlgServerInfo(TUlsoManager* manager, QWidget* popupParent = nullptr);
  ~TdlgServerInfo() override;

  // The shared information window for the session, made when there is none.
  static void ShowInstance(TUlsoManager* manager, TJxtClient* client);
  static TdlgServerInfo* Instance();
  // Whether the session's connection may proceed: a bridge connection whose profile asks to
  // confirm the server, or whose channel is not trusted, is asked first.
  static bool ConfirmConnectError(TUlsoManager* manager, TJxtClient* client);
  // "Setup Connection..." runs this with the session (the main window opens its setup there).
  static void SetSetupConnection(std::function<void(TJxtClient*)> handler);

  // The modal result in confirmation mode, 0 otherwise.
  int Display(TJxtClient* client, TServerInfoOptions options);

  bool KeepsPosition() const override;
  bool CanWorkOffline() const override { return true; }

  TJxtClient* Client() const { return fTradeEngine; }
  TServerInfoOptions Options() const { return fOptions; }
  // The details are the options; statistics are read while they show.
  void SetOptionsHidden(bool hidden) override;
  void UpdateStatistics();

  QTabBar* Sessions() const { return fSessions; }
  QWidget* SessionPanel() const { return fSessionPanel; }
  TfrmConnectionInfo* ConnInfo() const { return fConnInfo; }
  QCheckBox* DontAsk() const { return fDontAsk; }
  QPushButton* ConnSetup() const { return fConnSetup; }
  QPushButton* ShowLog() const { return fShowLog; }
  // The details' value labels: address, sent, received, reconnects, time, user, library.
  QLabel* Detail(const char* name) const;

  // Whether the details were open when the shared window last closed.
  static bool& LastDetailsShown();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void SetTradeEngine(TJxtClient* client);
  void SetOptions(TServerInfoOptions options);
  void SessionsChange();
  bool Modal() const { return (fOptions & ServerInfoOption(sioConfirmMode)) != 0; }

  TUlsoManager* fManager;
  TJxtClient* fTradeEngine = nullptr;
  TServerInfoOptions fOptions = ServerInfoOption(sioMultipleConnections);
  QString fCaptions;
  QTimer fTimer;
  QWidget* fSessionPanel;
  QTabBar* fSessions;
  QLabel* fWarningMsg;
  QLabel* fBridgeMsg;
  QLabel* fLoktMsg;
  TfrmConnectionInfo* fConnInfo;
  QPushButton* fConnSetup;
  QLabel* fReconnectsCaption;
  QLabel* fTrafficHint;
  QCheckBox* fDontAsk;
  QPushButton* fClose;
  QPushButton* fShowLog;
};
