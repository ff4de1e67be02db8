#pragma once
// TdlgKQLogon: the trading engine's logon dialog: the user ID (the user folders of the chosen
// profile offered), the password, logging and a saved session to work offline with, and the
// command-line switches (kqLogonRules.h) that can answer the dialog without showing it.
//
// The password never stays in the dialog longer than the logon needs it: the edit is emptied
// whenever the dialog is shown and when the main window has taken it.

#include "Core/Logon/zoBaseLogonDialog.h"

class QComboBox;
class QLabel;
class TTarvoPasswordEdit;

class TdlgKQLogon : public TdlgBaseLogon {
  Q_OBJECT

 public:
  explicit TdlgKQLogon(QWidget* owner);

  void FormCreate() override;
  void SetOptionsHidden(bool hidden) override;
  void UpdateProfileInfo() override;
  bool ProcessCommandLine() override;
  bool CanLogon() override;
  void UpdateActions() override;

  void LoadUsers();
  // The folder of the per-user profiles, with a trailing separator.
  static QString ProfilesFolder();

  QComboBox* User() const { return fUser; }
  QToolButton* DeleteUser() const { return fDeleteUser; }
  TTarvoPasswordEdit* Password() const { return fPassword; }
  QCheckBox* TurnOnLogging() const { return fTurnOnLogging; }
  QLabel* LoadOffline() const { return fLoadOffline; }
  const QString& OfflinePath() const { return fOfflinePath; }
  void SetOfflinePath(const QString& path) { fOfflinePath = path; }
  // Empties the password edit, overwriting its text.
  void ClearPassword();
  // What the command line could not give (a password source that failed, a refused user ID);
  // empty when all was well. Taking it empties it.
  QString TakeCommandLineError();

  // The interface names of the command line ("interface", "riskiface"); empty when none.
  static QString InterfaceID();
  static QString RiskIfaceID();

  void DeleteUserClick();
  void LoadOfflineClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Removes the user's settings folder and lists the users again.
  void DeleteUserProfile(const QString& user);

  QLabel* fUserId;
  QComboBox* fUser;
  QToolButton* fDeleteUser;
  QLabel* fPasswordLabel;
  TTarvoPasswordEdit* fPassword;
  QCheckBox* fTurnOnLogging;
  QLabel* fLoadOffline;
  QString fOfflinePath;
  QString fCommandLineError;
};

// The trading engine's logon dialog as the main window's connect command asks for it; with
// `create` made when there is none. TdlgKQLogon is the class registered (RegisterKQLogonDialog).
TdlgKQLogon* LogonDialog(bool create);
void RegisterKQLogonDialog();
